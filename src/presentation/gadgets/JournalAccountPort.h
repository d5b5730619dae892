#pragma once

#include "models/assets/AbstractAsset.h"
#include "models/portfolios/Portfolio.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zt {

// What the assets gadget reads of the connected broker account: its balances, the rates of
// their assets to the user's currency, and that currency.
class JournalAccountPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a broker is connected now.
    virtual bool isConnected() const = 0;
    // The balances of the selected account; raises when the request fails or no account is
    // selected.
    virtual QCoro::Task<std::vector<Balance>> getBalances() = 0;
    // The rate from the asset to the user's currency; none for an unknown asset or one that no
    // rate links to it.
    virtual std::optional<double> rateToUserCurrency(const QString& asset) = 0;
    // The user's currency; none when its code is not a known currency.
    virtual std::optional<CurrencyAsset> userCurrency() const = 0;

signals:
    // A broker was connected or disconnected, or another account selected.
    void accountChanged();
};

}  // namespace zt
