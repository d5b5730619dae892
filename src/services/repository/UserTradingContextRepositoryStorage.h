#pragma once

#include "models/trading_context/UserTradingContext.h"
#include "services/repository/RepositoryStorage.h"

namespace zt {

// The storage of the document "user_trading_context".
class UserTradingContextRepositoryStorage final : public TypedRepositoryStorage<UserTradingContext> {
public:
    static constexpr const char* documentName = "user_trading_context";

    explicit UserTradingContextRepositoryStorage(const RepositoryEnvironment& environment);

protected:
    // A text that is empty after trimming white space is invalid.
    Check check(const QString& text, const Json& document) const override;
    void decode(const Json& document) override;
    Json encode() const override;
    void resetValue() override;
    QString invalidMessage() const override;
    QString decodeErrorPrefix() const override;
};

}  // namespace zt
