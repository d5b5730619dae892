#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/enums/EnumInfo.h"
#include "core/math/BigFloat.h"
#include "models/instruments/Instrument.h"
#include "models/order_requests/Quantity.h"
#include "models/order_requests/TargetPrice.h"
#include "models/orders/Order.h"
#include "models/portfolios/Portfolio.h"

namespace zt {

ZT_ENUM(OrderTrailingStopType, Percent, Price)

// The reasons canPlaceOrder gives.
namespace OrderCalculatorMessages {
inline const QString quantity = QStringLiteral("Your quantity must be greater than zero.");
// An amount in the quote currency while the last price is 0 (no market data yet).
inline const QString unpricedQuantity = QStringLiteral("Your quantity cannot be computed without a market price.");
inline const QString takeProfitPrice = QStringLiteral("Your take-profit price must be greater than zero.");
inline const QString profit = QStringLiteral("Your profit must be greater than zero.");
inline const QString stopLossPrice = QStringLiteral("Your stop-loss price must be greater than zero.");
inline const QString loss = QStringLiteral("Your loss must be greater than zero.");
inline const QString stopLossLimitPrice = QStringLiteral("Your stop-loss limit price must be greater than zero.");
inline const QString stopAboveMarket = QStringLiteral("The stop price must be greater than the actual market price.");
inline const QString stopBelowMarket = QStringLiteral("The stop price must be smaller than the actual market price.");
// A leg held as a share of a balance the portfolio does not hold.
QString noQuoteBalance(const QString& leg, const QString& quoteAsset);
// A leg held in ticks of an instrument without a tick size.
QString unpricedLeg(const QString& leg);
}  // namespace OrderCalculatorMessages

// The order being prepared in an order ticket: a new order (setup) or the replacement of a
// working order (setupFromOrder). It owns its quantity and its three targets.
class OrderCalculator {
public:
    OrderCalculator();
    OrderCalculator(const OrderCalculator&) = delete;
    OrderCalculator& operator=(const OrderCalculator&) = delete;

    void setup(const Portfolio& portfolio, InstrumentPtr instrument);
    void setupFromOrder(const Portfolio& portfolio, InstrumentPtr instrument, OrderPtr order,
                        const std::optional<BigFloat>& newPrice = std::nullopt);

    bool isSetup() const { return isSetup_; }
    const std::optional<Portfolio>& userAccount() const { return userAccount_; }
    const InstrumentPtr& instrument() const { return instrument_; }
    // The portfolio's balance of the instrument's quote asset, if it holds one.
    std::optional<Balance> quoteBalance() const;

    OrderSide side() const { return side_; }
    // Also the side of the take-profit, stop-loss and stop-loss-limit targets.
    void setSide(OrderSide side);
    OrderType orderType() const { return orderType_; }
    void setOrderType(OrderType type) { orderType_ = type; }
    OrderClass orderClass() const { return orderClass_; }
    StopLossOrderType stopLossType() const { return stopLossType_; }
    void setStopLossType(StopLossOrderType type) { stopLossType_ = type; }

    TakeProfit& takeProfit() { return *takeProfit_; }
    const TakeProfit& takeProfit() const { return *takeProfit_; }
    StopLoss& stopLoss() { return *stopLoss_; }
    const StopLoss& stopLoss() const { return *stopLoss_; }
    StopLossLimit& stopLossLimit() { return *stopLossLimit_; }
    const StopLossLimit& stopLossLimit() const { return *stopLossLimit_; }
    bool takeProfitEnabled() const { return takeProfitEnabled_; }
    void setTakeProfitEnabled(bool on) { takeProfitEnabled_ = on; }
    bool stopLossEnabled() const { return stopLossEnabled_; }
    void setStopLossEnabled(bool on) { stopLossEnabled_ = on; }

    Quantity& quantity() { return quantity_; }
    const Quantity& quantity() const { return quantity_; }

    const BigFloat& stopPrice() const { return stopPrice_; }
    void setStopPrice(const BigFloat& price);
    const BigFloat& limitPrice() const { return limitPrice_; }
    void setLimitPrice(const BigFloat& price);
    // A fraction between 0 and 1 with Percent, a price distance with Price.
    const BigFloat& trailingAmount() const { return trailingAmount_; }
    void setTrailingAmount(const BigFloat& amount) { trailingAmount_ = amount; }
    OrderTrailingStopType trailingStopType() const { return trailingStopType_; }
    // With Percent the trailing amount is clamped into [0, 1].
    void setTrailingStopType(OrderTrailingStopType type);
    const std::optional<OrderTimeInForce>& timeInForce() const { return timeInForce_; }
    void setTimeInForce(const std::optional<OrderTimeInForce>& tif) { timeInForce_ = tif; }

    const QString& message() const { return message_; }
    const OrderPtr& replacedOrder() const { return replacedOrder_; }

    // The instrument's ask for a buy, its bid for a sell.
    BigFloat getLastPrice() const;
    // market: the last price; limit: limitPrice; trailing stop: none; any other: stopPrice.
    std::optional<BigFloat> getEntryPrice() const;

    // Whether the order can be placed; message holds the reason when it cannot, "" otherwise.
    bool canPlaceOrder();
    // Why an enabled leg cannot be sent (no price, a price of 0 or less, no profit), or none.
    std::optional<QString> legsError() const;

private:
    void updateEntry();
    std::optional<QString> legError(const TargetPrice& target, const QString& leg, const QString& priceMessage,
                                    const QString& profitMessage) const;

    bool isSetup_ = false;
    std::optional<Portfolio> userAccount_;
    InstrumentPtr instrument_;
    OrderSide side_ = OrderSide::buy;
    OrderType orderType_ = OrderType::market;
    OrderClass orderClass_ = OrderClass::simple;
    StopLossOrderType stopLossType_ = StopLossOrderType::stop;
    std::unique_ptr<TakeProfit> takeProfit_;
    std::unique_ptr<StopLoss> stopLoss_;
    std::unique_ptr<StopLossLimit> stopLossLimit_;
    bool takeProfitEnabled_ = false;
    bool stopLossEnabled_ = false;
    Quantity quantity_;
    BigFloat stopPrice_;
    BigFloat limitPrice_;
    BigFloat trailingAmount_;
    OrderTrailingStopType trailingStopType_ = OrderTrailingStopType::Percent;
    std::optional<OrderTimeInForce> timeInForce_ = OrderTimeInForce::GTC;
    QString message_;
    OrderPtr replacedOrder_;
};

}  // namespace zt
