#pragma once

#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/http/HttpClient.h"
#include "core/http/WebHelper.h"
#include "core/json/Json.h"
#include "core/system/Clock.h"
#include "services/brokers/binance/BinanceHelper.h"
#include "services/brokers/settings/BrokersSettings.h"

namespace zt {

class Cancellation;

// The base of every object that calls the exchange's REST interface: builds and signs each
// request, keeps the clock offset to the server, and turns refusals into ServerException with
// fixed English texts. It sends through the HTTP client it is given at connect. Neither the key
// nor the secret ever reaches a log line or an error text.
class BinanceRestApi {
public:
    using Params = WebHelper::Params;

    static constexpr const char* recvWindow = "50000";
    static constexpr int maxClockTries = 3;
    static constexpr const char* timePath = "/api/v3/time";
    static constexpr const char* userDataStreamPath = "/api/v3/userDataStream";

    // Texts of the exchange's refusals.
    static const QString unexpectedErrorMessage;      // "Unexpected error"
    static const QString newOrderRejectedMessage;     // "New order rejected: "
    static const QString tooManyRequestsMessage;      // "Too many requests."
    static const QString notConnectedMessage;         // the client was used before connect
    static const QString malformedReplyMessage;       // a reply that is not the documented JSON

    // The offset and the rate-limit gate are shared by the clients of one connector.
    BinanceRestApi(std::shared_ptr<BinanceBrokerSettings> settings, std::shared_ptr<Clock> clock,
                   std::shared_ptr<BinanceServerTime> serverTime);
    virtual ~BinanceRestApi() = default;
    BinanceRestApi(const BinanceRestApi&) = delete;
    BinanceRestApi& operator=(const BinanceRestApi&) = delete;

    // Keeps both, then measures the clock offset when it is not known yet.
    QCoro::Task<> connect(std::shared_ptr<HttpClient> httpClient, std::shared_ptr<BinanceBrokerSettings> settings);
    QCoro::Task<> disconnect();

    // Send to the settings' REST base; a returned response always has status 200. A GET given
    // a cancellation ends with HttpCancelledError when it is cancelled, pauses included.
    QCoro::Task<HttpResponse> httpGet(QString path, Params params = {}, bool sign = false,
                                      std::shared_ptr<Cancellation> cancellation = nullptr);
    QCoro::Task<HttpResponse> httpPost(QString path, Params params = {}, bool sign = false);
    QCoro::Task<HttpResponse> httpDelete(QString path, Params params = {}, bool sign = false);
    // Unsigned PUT of the user data stream's keep-alive.
    QCoro::Task<HttpResponse> httpPut(Params params);

    // The request as it is sent now: signing parameters first, then the caller's, the
    // signature last; values percent-encoded and signed exactly as written.
    HttpRequest buildRequest(const QByteArray& method, const QString& path, const Params& params, bool sign) const;

    // base + path + "?" + the encoded query; with a secret, "&signature=" + the HMAC-SHA256 of
    // exactly that query text, as 64 lower-case hexadecimal digits.
    static QUrl signedUrl(const QString& base, const QString& path, const Params& params,
                          const std::optional<QString>& secret);

    // Measures the offset when unknown (or always, when forced). False when the server did
    // not answer its time; the offset then stays as it was.
    QCoro::Task<bool> syncWithServerTime(bool force = false, std::shared_ptr<Cancellation> cancellation = nullptr);

    // Raises ServerException for a refused reply (anything but 200).
    static void validateResponse(const HttpResponse& response);
    // The reply's body as JSON; raises ServerException malformedReplyMessage otherwise.
    static Json parseBody(const HttpResponse& response);

    // How long a Retry-After of a 429 or 418 still holds requests back (0 when none does).
    std::chrono::milliseconds blockedFor() const;

    // The timestamp a request signed now carries (local time minus the measured offset).
    qint64 timestampNow() const;

    const std::shared_ptr<BinanceBrokerSettings>& settings() const { return settings_; }
    const std::shared_ptr<Clock>& clock() const { return clock_; }

private:
    QCoro::Task<HttpResponse> httpRequest(QByteArray method, QString path, Params params, bool sign,
                                          std::shared_ptr<Cancellation> cancellation = nullptr);
    void checkNotBlocked() const;
    void noteRetryAfter(const HttpResponse& response) const;

    std::shared_ptr<BinanceBrokerSettings> settings_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<BinanceServerTime> serverTime_;
    std::shared_ptr<HttpClient> http_;
};

}  // namespace zt
