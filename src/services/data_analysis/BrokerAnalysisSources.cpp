/*
 * Implements DataAnalysisSources by forwarding each request to the broker service's current
 * connector and trading side, or to the assets service's currencies and converters. It holds no
 * state of its own beyond the two service references and the currency callback.
 */
#include "services/data_analysis/BrokerAnalysisSources.h"

#include "services/assets/AssetsService.h"
#include "services/brokers/BrokersService.h"

namespace zt {

// Gives "USD" when no currency callback was supplied.
QString BrokerAnalysisSources::userCurrency() const { return userCurrency_ ? userCurrency_() : QStringLiteral("USD"); }

std::shared_ptr<const CurrencyAsset> BrokerAnalysisSources::findCurrency(const QString& code) const {
    return assets_.currenciesService().findCurrency(code);
}

// Connected means the broker service has a current connector.
bool BrokerAnalysisSources::connected() const { return brokers_.currentConnector() != nullptr; }

std::shared_ptr<const std::vector<OrderPtr>> BrokerAnalysisSources::orders() const {
    return brokers_.trading().sharedOrders();
}

std::vector<PositionPtr> BrokerAnalysisSources::positions() const { return brokers_.trading().positions(); }

// Awaits the broker's fetch and wraps the result in a shared const vector, the form a timeline's
// transactions pointer holds.
QCoro::Task<std::shared_ptr<const std::vector<Transaction>>> BrokerAnalysisSources::transactions() {
    QCoro::Task<std::vector<Transaction>> fetching = brokers_.trading().getTransactions();
    std::vector<Transaction> fetched = co_await fetching;
    co_return std::make_shared<const std::vector<Transaction>>(std::move(fetched));
}

double BrokerAnalysisSources::rate(const QString& from, const QString& to) { return assets_.getConverter(from, to)->rate; }

}  // namespace zt
