/*
 * Helpers for HTTP clients: formatting delays for traces, stripping user info, query and fragment
 * from trace URLs, judging secure addresses, and a traced, cancellable retry wait.
 */
#include "core/http/HttpUtils.h"

#include <QHostAddress>

#include "core/async/Cancellation.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpTransport.h"

namespace zt {

QString HttpUtils::durationText(std::chrono::milliseconds delay) {
    // Negative delays clamp to zero; hours are not wrapped. For example, 3723500 ms is 3723500000
    // µs, which gives 1 hour, 2 minutes, 3 seconds and fraction 500000, so "1:02:03.500000".
    const qint64 micros = std::max<qint64>(0, delay.count()) * 1000;
    const qint64 hours = micros / 3'600'000'000LL;
    const qint64 minutes = micros / 60'000'000LL % 60;
    const qint64 seconds = micros / 1'000'000LL % 60;
    const qint64 fraction = micros % 1'000'000LL;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(fraction, 6, 10, QLatin1Char('0'));
}

QString HttpUtils::traceUrl(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool HttpUtils::isSecureAddress(const QUrl& url, bool allowLoopbackHttp) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (!allowLoopbackHttp || url.scheme() != QLatin1String("http")) return false;
    // Only the literal name localhost passes by name; other hosts must parse as a loopback IP
    // address, and any other host name yields a null address and is refused.
    if (url.host() == QLatin1String("localhost")) return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<> HttpUtils::wait(HttpClientTracer& tracer, Clock& clock, QString label,
                              std::chrono::milliseconds delay, std::shared_ptr<Cancellation> cancellation) {
    tracer.trace(QStringLiteral("Retrying in ") + durationText(delay) + QStringLiteral(" seconds - ") + label);
    const bool slept = co_await sleepUnlessCancelled(clock, delay, std::move(cancellation));
    // A wait that did not sleep its full delay raises the transport's own cancellation message, so
    // callers see one cancellation error.
    if (!slept) throw HttpCancelledError(HttpTransport::abortedMessage());
}

}  // namespace zt
