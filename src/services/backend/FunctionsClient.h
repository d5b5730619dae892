#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "services/backend/AuthClient.h"
#include "services/backend/BackendConnection.h"

namespace zt {

// A server function's answer: status, the body decoded by its content type (JSON, or a
// JSON string for text), and the raw bytes.
struct FunctionResponse {
    int status = 0;
    Json data;
    QByteArray body;
    QByteArray contentType;
};

// The server-function part of the backend client.
class FunctionsClient {
public:
    FunctionsClient(std::shared_ptr<BackendConnection> connection, AuthClient& auth);

    // POSTs the JSON body to the function; headers given here replace the default ones
    // ("Authorization" included). A status outside 2xx raises FunctionsHttpException; once the
    // cancellation fires, the call ends with HttpCancelledError.
    QCoro::Task<FunctionResponse> invoke(QString name, Json body, BackendHeaders headers = {},
                                         std::shared_ptr<Cancellation> cancellation = nullptr);

private:
    std::shared_ptr<BackendConnection> connection_;
    AuthClient& auth_;
};

}  // namespace zt
