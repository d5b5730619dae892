#pragma once

#include "core/http/HttpClientTracer.h"

#include <QUrl>
#include <chrono>
#include <memory>

namespace zt {

class Cancellation;

// Helpers shared by the HTTP client layers.
class HttpUtils {
public:
    // "0:00:02.000000": hours:minutes:seconds.microseconds.
    static QString durationText(std::chrono::milliseconds delay);

    // A URL fit for traces: no user info, no query (queries may carry signatures).
    static QString traceUrl(const QUrl& url);

    // Whether url may carry a secret or fetch what must be trusted: https, or plain http to
    // the loopback address when allowLoopbackHttp (local test peers).
    static bool isSecureAddress(const QUrl& url, bool allowLoopbackHttp);

    // Traces "Retrying in <delay> seconds - <label>", then waits the delay on the clock; a
    // cancellation ends the wait with HttpCancelledError.
    static QCoro::Task<> wait(HttpClientTracer& tracer, Clock& clock, QString label,
                              std::chrono::milliseconds delay, std::shared_ptr<Cancellation> cancellation = nullptr);
};

}  // namespace zt
