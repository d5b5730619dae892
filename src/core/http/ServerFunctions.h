#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/json/Json.h"

namespace zt {

class Cancellation;

// A server function's answer: its status and its body as the backend client decoded it
// (a JSON document, or a JSON string for a text answer).
struct ServerFunctionReply {
    int status = 0;
    Json data;
};

// Invokes the backend's server functions as the signed-in user. Without a current session
// the call fails; a status outside 2xx raises FunctionException; a call whose cancellation
// fires ends at once with HttpCancelledError.
class ServerFunctions {
public:
    virtual ~ServerFunctions() = default;
    virtual QCoro::Task<ServerFunctionReply> invokeAsSignedInUser(QString name, Json body,
                                                                  std::shared_ptr<Cancellation> cancellation = nullptr) = 0;
};

}  // namespace zt
