/*
 * Calls backend server functions with the current user's access token. An HTTP failure of the
 * client is turned into FunctionException with the function's status and answer.
 */
#include "services/backend/BackendServerFunctions.h"

#include "core/http/HttpErrors.h"
#include "services/backend/BackendErrors.h"
#include "services/backend/SupabaseClient.h"

namespace zt {

QCoro::Task<ServerFunctionReply> BackendServerFunctions::invokeAsSignedInUser(QString name, Json body,
                                                                              std::shared_ptr<Cancellation> cancellation) {
    std::optional<QString> token = co_await client_.auth().validAccessToken();
    // Without a valid token the call fails with status 0 before any request is sent.
    if (!token) throw BackendException(QStringLiteral("Nobody is signed in"), 0);
    // FunctionsClient::invoke lets this header replace its default Authorization, which would
    // otherwise fall back to the anonymous key.
    const BackendHeaders headers{{"Authorization", "Bearer " + token->toUtf8()}};
    FunctionResponse response;
    int failedStatus = 0;
    QByteArray failedBody;
    try {
        response = co_await client_.functions().invoke(name, body, headers, std::move(cancellation));
    } catch (const FunctionsHttpException& e) {
        failedStatus = e.status();
        failedBody = e.body();
    }
    // The status and body are captured in the handler and raised after it; a failedStatus of 0
    // means invoke returned normally.
    if (failedStatus != 0) throw FunctionException(failedStatus, QString::fromUtf8(failedBody));
    co_return ServerFunctionReply{response.status, response.data};
}

}  // namespace zt
