/*
 * Carries an HTTP request through a backend function. relayBody turns the request into the
 * function's JSON input, and send invokes the function as the signed-in user with the request's
 * cancellation. relayedResponse then checks the answer's envelope and rebuilds the target's reply
 * from it. send reports each finished relay to OnRelay, passing true only after the envelope has
 * been read. It logs a failure by its status or error type alone, and lets a cancellation pass
 * through untouched.
 */
#include "core/http/CorsProxyHttpClient.h"

#include <typeinfo>

#include "core/http/HttpErrors.h"
#include "core/log/LogService.h"

namespace zt {

namespace {

// The exception carries the status of the function call itself, not a target status, since none
// valid was found.
[[noreturn]] void badEnvelope(int status) {
    throw FunctionException(status, QStringLiteral("The relay's answer carries no reply of the target"),
                            "The relay answered without the target's reply");
}

std::string text(const QByteArray& bytes) { return QString::fromUtf8(bytes).toStdString(); }

}  // namespace

CorsProxyHttpClient::CorsProxyHttpClient(std::shared_ptr<ServerFunctions> functions, OnRelay onRelay)
    : functions_(std::move(functions)), onRelay_(std::move(onRelay)) {}

Json CorsProxyHttpClient::relayBody(const HttpRequest& request) {
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers) {
        const std::string key = text(name);
        const std::string joined = text(value);
        // A repeated header is sent once with its values joined, as HTTP allows.
        headers[key] = headers.contains(key) ? headers[key].get<std::string>() + ", " + joined : joined;
    }
    return Json{{"target_uri", request.url.toString(QUrl::FullyEncoded).toStdString()},
                {"method", QString::fromLatin1(request.method).toStdString()},
                {"headers", headers},
                {"body", text(request.body)}};
}

HttpResponse CorsProxyHttpClient::relayedResponse(const ServerFunctionReply& reply) {
    const Json& data = reply.data;
    // reply.status is the status of the function call; the target's status lives inside data.
    if (!data.is_object() || !data.contains("status") || !data["status"].is_number_integer()) badEnvelope(reply.status);
    HttpResponse response;
    response.statusCode = data["status"].get<int>();
    // A number outside the HTTP status range counts as a broken envelope, not as a target reply.
    if (response.statusCode < 100 || response.statusCode > 599) badEnvelope(reply.status);
    // A missing body leaves the response body empty, and missing headers leave the response
    // without headers.
    if (data.contains("body")) {
        if (!data["body"].is_string()) badEnvelope(reply.status);
        response.body = QByteArray::fromStdString(data["body"].get<std::string>());
    }
    if (data.contains("headers")) {
        const Json& headers = data["headers"];
        if (!headers.is_object()) badEnvelope(reply.status);
        for (const auto& [name, value] : headers.items()) {
            const QByteArray key = QByteArray::fromStdString(name);
            if (value.is_string()) {
                response.headers.append({key, QByteArray::fromStdString(value.get<std::string>())});
                continue;
            }
            if (!value.is_array()) badEnvelope(reply.status);
            // Each text in a list becomes its own header entry under the same name.
            for (const Json& item : value) {
                if (!item.is_string()) badEnvelope(reply.status);
                response.headers.append({key, QByteArray::fromStdString(item.get<std::string>())});
            }
        }
    }
    return response;
}

QCoro::Task<HttpResponse> CorsProxyHttpClient::send(HttpRequest request) {
    // The failure is kept here so that the log line and the callback run outside the handlers,
    // before the original exception is rethrown.
    QString failure;
    std::exception_ptr error;
    const OnRelay onRelay = onRelay_;  // the client may be gone when the answer comes
    try {
        const Json body = relayBody(request);
        const QString name = QString::fromLatin1(functionName);
        const ServerFunctionReply reply = co_await functions_->invokeAsSignedInUser(name, body, request.cancellation);
        HttpResponse response = relayedResponse(reply);
        // Success is reported only once the envelope has been read, so a malformed answer counts
        // as a failed relay.
        if (onRelay) onRelay(true);
        co_return response;
    } catch (const HttpCancelledError&) {
        throw;  // its owner ended it: the relay did not fail
    } catch (const FunctionException& e) {
        failure = QStringLiteral("The relay failed with status %1").arg(e.status());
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
