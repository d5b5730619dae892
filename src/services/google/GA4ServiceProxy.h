#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/http/HttpMessages.h"
#include "core/json/Json.h"
#include "services/google/GA4Settings.h"

namespace zt {

class Cancellation;
class HttpClient;

// The transport of one event to the Measurement Protocol: POST "/mp/collect" with the stream's
// measurement id and API secret in the query and the event in a JSON body.
class GA4ServiceProxy {
public:
    // Protocol limits: names, parameters per event, text values.
    static constexpr int maxNameLength = 40;
    static constexpr int maxParameters = 25;
    static constexpr int maxTextLength = 100;

    // A cancellation, when given, ends the requests of the proxy in flight.
    GA4ServiceProxy(std::shared_ptr<HttpClient> http, GA4Settings settings, QByteArray userAgent,
                    std::shared_ptr<Cancellation> cancellation = nullptr);

    void setup(QString apiSecret, QString userId, QString clientId);
    // Whether the address, the measurement id and the secret are all set.
    bool isConfigured() const;

    // The request of one event (the parameters cut to the protocol's limits).
    HttpRequest buildRequest(const QString& name, const Json& parameters) const;
    // Posts one event; fails with "Wrong call to GA4" on a status other than 200 or 204. A
    // transport error is raised without the secret in its text.
    QCoro::Task<HttpResponse> sendEvent(QString name, Json parameters);

    static Json limitParameters(const Json& parameters);

private:
    std::shared_ptr<HttpClient> http_;
    GA4Settings settings_;
    QByteArray userAgent_;
    std::shared_ptr<Cancellation> cancellation_;
    QString apiSecret_;
    QString userId_;
    QString clientId_;
};

}  // namespace zt
