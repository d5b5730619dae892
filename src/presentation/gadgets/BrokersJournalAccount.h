#pragma once

#include "core/stream/BroadcastStream.h"
#include "presentation/gadgets/JournalAccountPort.h"

#include <functional>

namespace zt {

class AssetsService;
class BrokersService;
class UserContext;

// The assets gadget's account over the broker service, the assets service and the user's
// context. Connections and disconnections of the broker, and another account chosen, are
// announced as account changes.
class BrokersJournalAccount final : public JournalAccountPort {
    Q_OBJECT
public:
    BrokersJournalAccount(BrokersService& brokers, AssetsService* assets, std::function<UserContext&()> userContext,
                          QObject* parent = nullptr);

    bool isConnected() const override;
    QCoro::Task<std::vector<Balance>> getBalances() override;
    std::optional<double> rateToUserCurrency(const QString& asset) override;
    std::optional<CurrencyAsset> userCurrency() const override;

private:
    BrokersService& brokers_;
    AssetsService* assets_;
    std::function<UserContext&()> userContext_;
    StreamSubscription events_;
};

}  // namespace zt
