/*
 * Serves the journal's account through the broker and assets services: the connection comes from
 * the broker's current connector, balances from its portfolio, and rates from an asset converter
 * into the user's currency. Every broker service event is re-announced as accountChanged. A
 * missing assets service, user context or currency gives no rate or currency rather than an error.
 */
#include "presentation/gadgets/BrokersJournalAccount.h"

#include "core/result/ServerException.h"
#include "core/log/LogService.h"
#include "models/user_context/UserContext.h"
#include "services/assets/AssetsService.h"
#include "services/brokers/BrokersService.h"

#include <QPointer>

namespace zt {

BrokersJournalAccount::BrokersJournalAccount(BrokersService& brokers, AssetsService* assets,
                                             std::function<UserContext&()> userContext, QObject* parent)
    : JournalAccountPort(parent), brokers_(brokers), assets_(assets), userContext_(std::move(userContext)) {
    // The guard skips the emit if this object is gone by the time an event arrives.
    QPointer<BrokersJournalAccount> self(this);
    events_ = brokers_.events().listen([self](const BrokersServiceEventType&) {
        if (self) emit self->accountChanged();
    });
}

bool BrokersJournalAccount::isConnected() const { return brokers_.currentConnector() != nullptr; }

QCoro::Task<std::vector<Balance>> BrokersJournalAccount::getBalances() {
    std::optional<Portfolio> portfolio = co_await brokers_.getPortfolio();
    // With no portfolio the task fails, and the awaiting caller gets the exception.
    if (!portfolio) throw ServerException(QStringLiteral("No account selected"));
    co_return std::move(portfolio->balances);
}

std::optional<double> BrokersJournalAccount::rateToUserCurrency(const QString& asset) {
    const std::optional<CurrencyAsset> currency = userCurrency();
    if (!assets_ || !currency) return std::nullopt;
    // Any exception from finding a converter becomes no rate, so a missing pair never reaches the
    // caller.
    try {
        const AssetConverterPtr converter = assets_->getConverter(asset, currency->code);
        if (!converter || !converter->hasRate()) return std::nullopt;
        return converter->rate;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CurrencyAsset> BrokersJournalAccount::userCurrency() const {
    // userContext_ is a function and may be empty.
    if (!assets_ || !userContext_) return std::nullopt;
    const auto currency = assets_->currenciesService().findCurrency(userContext_().currency);
    if (!currency) return std::nullopt;
    return *currency;
}

}  // namespace zt
