#include "core/http/CorsProxyHttpClient.h"

#include <typeinfo>

#include "core/http/HttpErrors.h"
#include "core/log/LogService.h"

namespace zt {

CorsProxyHttpClient::CorsProxyHttpClient(std::shared_ptr<ServerFunctions> functions, OnRelay onRelay)
    : functions_(std::move(functions)), onRelay_(std::move(onRelay)) {}

Json CorsProxyHttpClient::relayBody(const HttpRequest& request) {
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers) {
        const std::string key = QString::fromUtf8(name).toStdString();
        const std::string text = QString::fromUtf8(value).toStdString();
        // A repeated header is sent once with its values joined, as HTTP allows.
        headers[key] = headers.contains(key) ? headers[key].get<std::string>() + ", " + text : text;
    }
    return Json{{"target_uri", request.url.toString(QUrl::FullyEncoded).toStdString()},
                {"method", QString::fromLatin1(request.method).toStdString()},
                {"headers", headers},
                {"body", QString::fromUtf8(request.body).toStdString()}};
}

QCoro::Task<HttpResponse> CorsProxyHttpClient::send(HttpRequest request) {
    QString failure;
    std::exception_ptr error;
    const OnRelay onRelay = onRelay_;  // the client may be gone when the answer comes
    try {
        const Json body = relayBody(request);
        const QString name = QString::fromLatin1(functionName);
        const ServerFunctionReply reply = co_await functions_->invokeAsSignedInUser(name, body);
        HttpResponse response;
        response.statusCode = reply.status;
        response.headers = {{"Content-Type", "application/json"}};
        response.body = QByteArray::fromStdString(reply.data.dump());
        if (onRelay) onRelay(true);
        co_return response;
    } catch (const FunctionException& e) {
        failure = QStringLiteral("The relay answered with status %1").arg(e.status());
        error = std::current_exception();
    } catch (const std::exception& e) {
        // Only the kind of the error: its text may quote what was relayed.
        failure = QStringLiteral("The relay failed (%1)").arg(QString::fromLatin1(typeid(e).name()));
        error = std::current_exception();
    }
    LogService::error(failure, QStringLiteral("CORS proxy issue"));
    if (onRelay) onRelay(false);
    std::rethrow_exception(error);
}

}  // namespace zt
