#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "models/instruments/InstrumentFeaturesContext.h"
#include "models/order_requests/OrderCalculator.h"

namespace zt {

class BrokersService;

// The three targets of a new order, in the order the ticket shows them.
enum class TicketTarget { takeProfit = 0, stopLoss = 1, stopLossLimit = 2 };

// A target's texts: the main text of its input and one figure per unit (TargetPricetUnit order).
struct TicketTargetTexts {
    QString mainText;
    std::array<QString, 4> unitTexts;
};

// What the ticket's controls show, recomputed from the calculator.
struct NewOrderDisplayValues {
    QString bidText = QStringLiteral("/");
    QString askText = QStringLiteral("/");
    QString stopPriceText;
    QString limitPriceText;
    QString trailingAmountText;
    QString quantityText;
    std::optional<OrderTimeInForce> timeInForce;
    std::array<TicketTargetTexts, 3> targets;
    bool canPlace = false;
};

// The plain decimal text of a value (1234567, 0.0000001); "/" when it has no value. Beyond the
// range of doubles it stays short, as plainDecimalText of a text does: "0" below 10^-400, the
// exponent form above 10^400.
QString plainDecimalText(const BigFloat& value);

// The order ticket without its views: the calculator it edits, the rules it asks, the texts it
// shows, the mode it is in and the placement. Held by a shared pointer; the portfolio request,
// the statistics updates and the placement reach it through a weak pointer, so whatever
// arrives after the ticket closed is dropped.
class NewOrderPanelState : public std::enable_shared_from_this<NewOrderPanelState> {
public:
    enum Mode { formMode = 0, progressMode = 1, successMode = 2, failureMode = 3 };

    static std::shared_ptr<NewOrderPanelState> create(BrokersService& brokers, InstrumentPtr instrument, OrderSide side);
    static std::shared_ptr<NewOrderPanelState> createReplace(BrokersService& brokers, InstrumentPtr instrument,
                                                             OrderPtr order, std::optional<BigFloat> price);
    ~NewOrderPanelState();
    NewOrderPanelState(const NewOrderPanelState&) = delete;
    NewOrderPanelState& operator=(const NewOrderPanelState&) = delete;

    // Asks the broker service for the portfolio; the form follows when it arrives.
    void start();

    // Called when the form must be built anew, and when only the display values changed.
    std::function<void()> onRedraw;
    std::function<void()> onValuesChanged;

    bool isEditionMode() const { return order_ != nullptr; }
    const InstrumentPtr& instrument() const { return instrument_; }
    const OrderPtr& order() const { return order_; }
    OrderCalculator& calculator() { return calculator_; }
    const OrderCalculator& calculator() const { return calculator_; }
    const InstrumentFeaturesContext& featuresContext() const { return context_; }
    const NewOrderDisplayValues& values() const { return values_; }
    int mode() const { return mode_; }
    double formHeight() const { return formHeight_; }
    void setFormHeight(double height) { formHeight_ = height; }
    // The text shown in place of the form when no portfolio came; none while waiting or once set up.
    const std::optional<QString>& portfolioProblem() const { return portfolioProblem_; }
    // The message of the last failed placement (none: a failure without message).
    const std::optional<QString>& failureMessage() const { return failureMessage_; }
    bool hasStatsSubscription() const { return statsSubscription_.isActive(); }

    // The instrument's rules for the ticket's order type and side.
    std::vector<InstrumentFeaturesAction> allowedActions() const;
    bool allows(InstrumentFeaturesAction action) const;
    std::vector<OrderTimeInForce> allowedTimeInForces() const;

    // The form's operations.
    void switchOrderSide(OrderSide pressed);
    void switchOrderType(OrderType type);
    void changedQuantity(const QString& text);
    void swapQuantityUnit();
    void changedLimit(const QString& text);
    void changedStop(const QString& text);
    void changedTrailingStop(const QString& text);
    void changedTrailingStopType(OrderTrailingStopType type);
    void changedTimeInForce(OrderTimeInForce tif);
    // Brings type, time in force and quantity unit in line with the instrument's rules.
    void adaptOrderCalculator();
    void updateValues(bool refreshMain);

    // The take-profit and stop-loss block's operations.
    bool isTargetOn(TicketTarget target) const;
    void switchTargetEnabled(TicketTarget target);
    void changedTargetValue(TicketTarget target, const QString& text);
    void cycleTargetUnit(TicketTarget target);
    // The units the target's unit control offers, in order.
    std::vector<TargetPricetUnit> offeredUnits() const;
    TargetPrice& target(TicketTarget target);

    // Placing: the form's height is kept for the result views.
    void placeOrder(double formHeight);
    // Starts the placement once per press; the in-progress view asks for it.
    void executeOrder();
    void backToOrderPanel();

private:
    NewOrderPanelState(BrokersService& brokers, InstrumentPtr instrument, OrderSide side, OrderPtr order,
                       std::optional<BigFloat> price);

    static QCoro::Task<> awaitPortfolio(std::weak_ptr<NewOrderPanelState> weak,
                                        QCoro::Task<std::optional<Portfolio>> request);
    static QCoro::Task<> awaitPlacement(std::weak_ptr<NewOrderPanelState> weak, QCoro::Task<> sending);
    void onPortfolio(const Portfolio& portfolio);
    void onPortfolioProblem(const QString& text);
    void updateBidAsk();
    void onOrderSuccess();
    void onOrderFailed(std::optional<QString> message);
    void convertProfitTargetsToPrice();
    void updateTargetTexts(bool refreshMain);
    void redraw();
    void valuesChanged();

    BrokersService& brokers_;
    InstrumentPtr instrument_;
    OrderSide side_;
    OrderPtr order_;
    std::optional<BigFloat> price_;
    OrderCalculator calculator_;
    InstrumentFeaturesContext context_;
    NewOrderDisplayValues values_;
    int mode_ = formMode;
    double formHeight_ = 0;
    std::optional<QString> portfolioProblem_;
    std::optional<QString> failureMessage_;
    bool placementStarted_ = false;
    StreamSubscription statsSubscription_;
};

}  // namespace zt
