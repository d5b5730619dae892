#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "core/http/CorsProxyHttpClient.h"
#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpErrors.h"
#include "core/http/ServerFunctions.h"

namespace zt::test {

// The backend's relay function as it runs, reached as the backend client reaches it: the
// request goes on to its target and the target's reply, whatever its status, comes back in
// the envelope {"status", "headers", "body"}. The function's own failures raise as the backend
// client raises them for any answer outside 2xx: FunctionException with the function's body.
class RelayFunctionsStandIn final : public ServerFunctions {
public:
    QStringList names;
    std::vector<Json> bodies;
    bool signedIn = true;
    // The backend cannot be reached, or its function fails with this status.
    bool unreachable = false;
    std::optional<int> failStatus;

    QCoro::Task<ServerFunctionReply> invokeAsSignedInUser(QString name, Json body,
                                                          std::shared_ptr<Cancellation> cancellation = nullptr) override {
        names.append(name);
        bodies.push_back(body);
        if (unreachable) throw HttpSocketError(QStringLiteral("Connection refused"));
        if (failStatus) throw FunctionException(*failStatus, QStringLiteral("relay failed"));
        if (!signedIn) throw FunctionException(401, QStringLiteral(R"({"code":401,"message":"Invalid JWT"})"));
        if (name != QLatin1String(CorsProxyHttpClient::functionName))
            throw FunctionException(404, QStringLiteral(R"({"error":"Function not found"})"));
        HttpRequest request;
        request.method = QByteArray::fromStdString(body["method"].get<std::string>());
        request.url = QUrl::fromEncoded(QByteArray::fromStdString(body["target_uri"].get<std::string>()), QUrl::StrictMode);
        for (const auto& [key, value] : body["headers"].items())
            request.headers.append({QByteArray::fromStdString(key), QByteArray::fromStdString(value.get<std::string>())});
        request.body = QByteArray::fromStdString(body["body"].get<std::string>());
        // As the backend client: the call's cancellation ends its exchange.
        request.cancellation = std::move(cancellation);
        HttpResponse response;
        bool reached = true;
        try {
            response = co_await client_.send(request);
        } catch (const HttpCancelledError&) {
            throw;
        } catch (const HttpError&) {
            reached = false;
        }
        if (!reached) throw FunctionException(502, QStringLiteral(R"({"error":"relay target unreachable"})"));
        Json headers = Json::object();
        for (const auto& [key, value] : response.headers) headers[key.toStdString()] = value.toStdString();
        co_return ServerFunctionReply{
            200, Json{{"status", response.statusCode}, {"headers", headers}, {"body", response.body.toStdString()}}};
    }

private:
    DefaultHttpClient client_;
};

}  // namespace zt::test
