#pragma once

#include <functional>

#include "services/data_analysis/DataAnalysisSources.h"

namespace zt {

class AssetsService;
class BrokersService;

// The analysis sources of the running application: the broker service's current connector and
// trading side, the assets service's converters and the user context's currency.
class BrokerAnalysisSources final : public DataAnalysisSources {
public:
    BrokerAnalysisSources(BrokersService& brokers, AssetsService& assets, std::function<QString()> userCurrency)
        : brokers_(brokers), assets_(assets), userCurrency_(std::move(userCurrency)) {}

    QString userCurrency() const override;
    std::shared_ptr<const CurrencyAsset> findCurrency(const QString& code) const override;
    bool connected() const override;
    std::shared_ptr<const std::vector<OrderPtr>> orders() const override;
    std::vector<PositionPtr> positions() const override;
    QCoro::Task<std::shared_ptr<const std::vector<Transaction>>> transactions() override;
    double rate(const QString& from, const QString& to) override;

private:
    BrokersService& brokers_;
    AssetsService& assets_;
    std::function<QString()> userCurrency_;
};

}  // namespace zt
