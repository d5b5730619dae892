#pragma once

#include "core/http/ServerFunctions.h"

namespace zt {

class SupabaseClient;

// The backend client's server functions as the relay uses them: as the signed-in user,
// with failures raised as FunctionException carrying the function's answer.
class BackendServerFunctions final : public ServerFunctions {
public:
    explicit BackendServerFunctions(SupabaseClient& client) : client_(client) {}

    QCoro::Task<ServerFunctionReply> invokeAsSignedInUser(QString name, Json body,
                                                          std::shared_ptr<Cancellation> cancellation = nullptr) override;

private:
    SupabaseClient& client_;
};

}  // namespace zt
