/*
 * Sends every REST call of the exchange through httpRequest, which checks the shared rate-limit
 * block, builds the request, sends it through the HTTP client installed by connect, records any
 * Retry-After, retries a timestamp refusal after re-measuring the clock offset, and turns any
 * other non-200 reply into an exception through validateResponse. Signed requests carry a
 * timestamp derived from the offset held in the shared BinanceServerTime. That object also holds
 * the block deadline, so clients sharing it see each other's measurements and blocks.
 */
#include "services/brokers/binance/BinanceRestApi.h"

#include <QUrl>

#include "core/async/Cancellation.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpTransport.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/brokers/common/OrderOutcome.h"

namespace zt {

const QString BinanceRestApi::unexpectedErrorMessage = QStringLiteral("Unexpected error");
const QString BinanceRestApi::newOrderRejectedMessage = QStringLiteral("New order rejected: ");
const QString BinanceRestApi::tooManyRequestsMessage = QStringLiteral("Too many requests.");
const QString BinanceRestApi::notConnectedMessage = QStringLiteral("Binance is not connected");
const QString BinanceRestApi::malformedReplyMessage = QStringLiteral("Binance answered an unreadable reply");

namespace {

// Codes acted on below: the first makes httpRequest re-measure and retry, and the second makes
// validateResponse report an unknown outcome.
constexpr int clockRefusal = -1021;
constexpr int backendTimeout = -1007;

// The reply's body as JSON; a discarded value when it is not JSON.
Json bodyOf(const HttpResponse& response) {
    // Parsed with exceptions off: a body that is not JSON becomes a discarded value, which codeOf
    // and msgOf treat as carrying nothing.
    return Json::parse(response.body.toStdString(), nullptr, false);
}

// The exchange's error code of a refusal, when the body carries one.
std::optional<int> codeOf(const Json& body) {
    // Only an integer "code" inside an object counts, so comparing the result with clockRefusal is
    // false for any other body.
    if (body.is_object() && body.contains("code") && body["code"].is_number_integer()) return body["code"].get<int>();
    return std::nullopt;
}

std::optional<QString> msgOf(const Json& body) {
    if (body.is_object() && body.contains("msg") && body["msg"].is_string())
        return QString::fromStdString(body["msg"].get<std::string>());
    return std::nullopt;
}

// Listed codes get fixed texts whatever the body says. Any other code uses the body's msg,
// prefixed with newOrderRejectedMessage for -4020, and an absent or empty msg falls back to
// unexpectedErrorMessage. Code -4020 with msg "X" gives "New order rejected: X".
QString messageOfCode(int code, const Json& body) {
    switch (code) {
        case -2002: return QStringLiteral("Internal error, unable to process your request. Please try again.");
        case -2006: return BinanceRestApi::tooManyRequestsMessage;
        case -2030: return QStringLiteral("Too many new orders.");
        case -2222: return QStringLiteral("Precision is over the maximum defined for this asset.");
        case -2224: return QStringLiteral("No orders on book for symbol.");
        case -2242: return QStringLiteral("Invalid symbol.");
        case -4022: return QStringLiteral("Cancel order rejected.");
        case -4026: return QStringLiteral("Order does not exist.");
        default: break;
    }
    const QString msg = msgOf(body).value_or(QString());
    if (code == -4020) return BinanceRestApi::newOrderRejectedMessage + msg;
    return msg.isEmpty() ? BinanceRestApi::unexpectedErrorMessage : msg;
}

// Whole seconds, 0 when the header is absent, unreadable or not positive: " 30" gives 30, while
// "abc" or "-5" gives 0.
qint64 retryAfterSeconds(const HttpResponse& response) {
    bool ok = false;
    const qint64 seconds = response.header("retry-after").value_or(QByteArray()).trimmed().toLongLong(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

}  // namespace

BinanceRestApi::BinanceRestApi(std::shared_ptr<BinanceBrokerSettings> settings, std::shared_ptr<Clock> clock,
                               std::shared_ptr<BinanceServerTime> serverTime)
    : settings_(std::move(settings)), clock_(std::move(clock)), serverTime_(std::move(serverTime)) {}

// Replaces the client and settings, then measures the offset unless one is held. A failed measure
// is only logged, and the connect still completes.
QCoro::Task<> BinanceRestApi::connect(std::shared_ptr<HttpClient> httpClient,
                                      std::shared_ptr<BinanceBrokerSettings> settings) {
    http_ = std::move(httpClient);
    settings_ = std::move(settings);
    co_await syncWithServerTime();
}

QCoro::Task<> BinanceRestApi::disconnect() {
    co_return;
}

QCoro::Task<HttpResponse> BinanceRestApi::httpGet(QString path, Params params, bool sign,
                                                  std::shared_ptr<Cancellation> cancellation) {
    co_return co_await httpRequest("GET", std::move(path), std::move(params), sign, std::move(cancellation));
}

QCoro::Task<HttpResponse> BinanceRestApi::httpPost(QString path, Params params, bool sign) {
    co_return co_await httpRequest("POST", std::move(path), std::move(params), sign);
}

QCoro::Task<HttpResponse> BinanceRestApi::httpDelete(QString path, Params params, bool sign) {
    co_return co_await httpRequest("DELETE", std::move(path), std::move(params), sign);
}

QCoro::Task<HttpResponse> BinanceRestApi::httpPut(Params params) {
    co_return co_await httpRequest("PUT", QString::fromLatin1(userDataStreamPath), std::move(params), false);
}

namespace {

// Signing parameters come first, timestamp then recvWindow, ahead of the caller's parameters in
// their given order. Without a timestamp no secret is passed, so the URL gets no signature; the
// API key header is sent either way.
HttpRequest requestFor(const BinanceBrokerSettings& settings, std::optional<qint64> timestamp, const QByteArray& method,
                       const QString& path, const BinanceRestApi::Params& params) {
    BinanceRestApi::Params all;
    if (timestamp) {
        all.append({QStringLiteral("timestamp"), QString::number(*timestamp)});
        all.append({QStringLiteral("recvWindow"), QString::fromLatin1(BinanceRestApi::recvWindow)});
    }
    all.append(params);
    HttpRequest request;
    request.method = method;
    request.url = BinanceRestApi::signedUrl(settings.restUrl, path, all,
                                            timestamp ? std::optional<QString>(settings.apiSecret) : std::nullopt);
    request.headers = {{"Content-Type", "application/json"}, {"X-MBX-APIKEY", settings.apiKey.toUtf8()}};
    return request;
}

}  // namespace

HttpRequest BinanceRestApi::buildRequest(const QByteArray& method, const QString& path, const Params& params,
                                         bool sign) const {
    if (!sign) return requestFor(*settings_, std::nullopt, method, path, params);
    HttpRequest request = requestFor(*settings_, timestampNow(), method, path, params);
    // A retry of the HTTP client goes out with a timestamp and signature of its own time.
    request.resign = [settings = settings_, clock = clock_, serverTime = serverTime_, method, path, params] {
        HttpRequest again = requestFor(*settings, serverTime->timestampFor(clock->nowMs()), method, path, params);
        return again;
    };
    return request;
}

QUrl BinanceRestApi::signedUrl(const QString& base, const QString& path, const Params& params,
                               const std::optional<QString>& secret) {
    return WebHelper::buildUri(base, path, params, secret, QStringLiteral("signature"));
}

QCoro::Task<HttpResponse> BinanceRestApi::httpRequest(QByteArray method, QString path, Params params, bool sign,
                                                      std::shared_ptr<Cancellation> cancellation) {
    if (!http_) throw ServerException(notConnectedMessage);
    // At most maxClockTries sends. A timestamp refusal before the last try loops back, while any
    // other non-200 reply, or a refusal on the last try, goes to validateResponse, which throws.
    // With 3 tries, refusals on the first two retry and a third throws.
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1) {
            // The exchange refused the timestamp: measure the offset again before the next try.
            const bool slept = co_await sleepUnlessCancelled(*clock_, std::chrono::seconds(1), cancellation);
            // A cancellation during the one-second pause ends the call before the re-measure.
            if (!slept) throw HttpCancelledError(HttpTransport::abortedMessage());
            // Its result is ignored: when it returns false, the retry signs with the old offset.
            co_await syncWithServerTime(true, cancellation);
        }
        // Checked before every try, so a Retry-After noted by an earlier try, or by another client
        // sharing the server time, stops this one with a ServerException before sending.
        checkNotBlocked();
        // Rebuilt on each try so a retry carries a fresh timestamp and signature.
        HttpRequest request = buildRequest(method, path, params, sign);
        request.cancellation = cancellation;
        HttpResponse response = co_await http_->send(std::move(request));
        if (response.statusCode == 200) co_return response;
        // Recorded before the reply is classified, so the block holds whichever exception follows.
        noteRetryAfter(response);
        if (attempt < maxClockTries && codeOf(bodyOf(response)) == clockRefusal) continue;
        validateResponse(response);
        co_return response;
    }
}

qint64 BinanceRestApi::timestampNow() const { return serverTime_->timestampFor(clock_->nowMs()); }

std::chrono::milliseconds BinanceRestApi::blockedFor() const {
    return std::chrono::milliseconds(std::max<qint64>(0, serverTime_->blockedUntilMs - clock_->nowMs()));
}

void BinanceRestApi::checkNotBlocked() const {
    // The wait is rounded up to whole seconds, so 1500 ms reads as (1500 + 999) / 1000 = 2 s and 1
    // ms reads as 1 s, never 0.
    const qint64 waitMs = serverTime_->blockedUntilMs - clock_->nowMs();
    if (waitMs <= 0) return;
    throw ServerException(QStringLiteral("Too many requests. Binance accepts requests again in %1 s.")
                              .arg((waitMs + 999) / 1000));
}

void BinanceRestApi::noteRetryAfter(const HttpResponse& response) const {
    if (response.statusCode != 429 && response.statusCode != 418) return;
    const qint64 seconds = retryAfterSeconds(response);
    // The max keeps the later deadline: a Retry-After of 60 at local time 1000 ms gives 61000,
    // unless a later one is already set.
    if (seconds > 0) serverTime_->blockedUntilMs = std::max(serverTime_->blockedUntilMs, clock_->nowMs() + seconds * 1000);
}

void BinanceRestApi::validateResponse(const HttpResponse& response) {
    if (response.statusCode == 200) return;
    if (response.statusCode == 418) {
        const qint64 seconds = retryAfterSeconds(response);
        throw ServerException(
            seconds > 0 ? QStringLiteral("Binance has banned this address for %1 s after too many requests.").arg(seconds)
                        : QStringLiteral("Binance has banned this address after too many requests."));
    }
    const Json body = bodyOf(response);
    const std::optional<int> code = codeOf(body);
    QString message;
    // Priority is the code's text, else the body's msg, else the rate-limit text for 429, else the
    // bare status. A non-JSON 502 thus reads "Binance answered with status 502" and, being 5xx, is
    // thrown as OrderOutcomeUnknown.
    if (code) message = messageOfCode(*code, body);
    else if (const auto msg = msgOf(body)) message = *msg;
    else if (response.statusCode == 429) message = tooManyRequestsMessage;
    else message = QStringLiteral("Binance answered with status %1").arg(response.statusCode);
    // A 5xx, or -1007 (time-out towards the matching engine), leaves the request's execution
    // unknown: it may have been carried out.
    if (response.statusCode >= 500 || code == backendTimeout) throw OrderOutcomeUnknown(message);
    throw ServerException(message);
}

Json BinanceRestApi::parseBody(const HttpResponse& response) {
    Json body = bodyOf(response);
    if (body.is_discarded()) throw ServerException(malformedReplyMessage);
    return body;
}

QCoro::Task<bool> BinanceRestApi::syncWithServerTime(bool force, std::shared_ptr<Cancellation> cancellation) {
    // Without force, a held offset is kept and no request is sent.
    if (serverTime_->timestampDifference && !force) co_return true;
    if (!http_) throw ServerException(notConnectedMessage);
    HttpRequest request;
    // Unsigned and sent directly, so neither the rate-limit check nor the timestamp retry of
    // httpRequest applies.
    request.url = QUrl(settings_->restUrl + QString::fromLatin1(timePath));
    request.cancellation = std::move(cancellation);
    const HttpResponse response = co_await http_->send(std::move(request));
    const Json body = bodyOf(response);
    if (response.statusCode != 200 || !body.is_object() || !body.contains("serverTime") ||
        !body["serverTime"].is_number_integer()) {
        LogService::error(QStringLiteral("Binance did not give its server time (status %1)").arg(response.statusCode));
        co_return false;
    }
    // Local minus server time: local 1000500 ms against server 1000000 ms stores 500.
    serverTime_->timestampDifference = clock_->nowMs() - body["serverTime"].get<qint64>();
    co_return true;
}

}  // namespace zt
