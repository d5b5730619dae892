#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "models/assets/AbstractAsset.h"
#include "models/orders/Order.h"
#include "models/orders/Position.h"
#include "models/orders/Transaction.h"

namespace zt {

// What an analysis reads of the user context, the broker service and the assets service.
class DataAnalysisSources {
public:
    virtual ~DataAnalysisSources() = default;

    // The user context's currency code.
    virtual QString userCurrency() const = 0;
    virtual std::shared_ptr<const CurrencyAsset> findCurrency(const QString& code) const = 0;
    virtual bool connected() const = 0;
    // Last fetched historic orders, ascending by update time; the list is shared, not copied.
    virtual std::shared_ptr<const std::vector<OrderPtr>> orders() const = 0;
    virtual std::vector<PositionPtr> positions() const = 0;
    virtual QCoro::Task<std::shared_ptr<const std::vector<Transaction>>> transactions() = 0;
    // The conversion rate; raises for an unknown asset. May be not a number.
    virtual double rate(const QString& from, const QString& to) = 0;
};

}  // namespace zt
