#pragma once

#include <QString>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/json/Json.h"
#include "services/brokers/ccxt/wrapper/OrderRequestConverter.h"
#include "services/brokers/ccxt/wrapper/models/CCXTAccountModels.h"

namespace zt {

class CCXTWrapper;

// Places and cancels orders, reads the order history, lists and closes positions.
class OrderManager {
public:
    static const QString limitPriceMessage;        // "Limit orders require a limit price."
    static const QString stopPriceMessage;         // "Stop orders require a stop price."
    static const QString stopLimitPricesMessage;   // "Stop-limit orders require both ..."
    static const QString quantityMessage;          // "Orders require either a quantity ..."
    static const QString legsInQuoteMessage;       // "Unsupported - SL & TP quantities ..."
    static const QString unsupportedTypeMessage;   // "Unsupported order type: "
    static const QString createFailedMessage;      // "Failed to create the order: "
    static const QString cancelFailedMessage;      // "Failed to cancel the order: "
    static const QString closeFailedMessage;       // "Failed to close the position: "
    // Orders per history page, and pages per variant at most.
    static constexpr int pageLimit = 100;
    static constexpr int maxPages = 50;

    explicit OrderManager(CCXTWrapper& wrapper) : wrapper_(wrapper) {}

    // Checks the request (std::invalid_argument, UnsupportedOperationError or ServerException
    // before anything is sent), then sends it. A refusal raises ServerException
    // "Failed to create the order: " + the exchange's words (CCXTErrors); a network failure or
    // time-out after sending raises OrderOutcomeUnknown.
    QCoro::Task<> executeOrder(CCXTOrderRequest request);
    // Whether the exchange knows an order of the symbol with that client order id.
    QCoro::Task<bool> findOrder(QString symbol, QString clientOrderId);
    // Tries the exchange's cancel variants in order; ServerException naming the order id when
    // all fail.
    QCoro::Task<> cancelOrder(QString orderId, QString symbol);
    // Every variant's pages, each order once (by id), oldest first.
    QCoro::Task<std::vector<CCXTOrder>> getOrderHistory();
    // Raises ServerException when the exchange has no position listing.
    QCoro::Task<std::vector<CCXTPosition>> getPositions();
    // Closes the position as the exchange holds it: the library's closePosition (the side only
    // in hedge mode), else a reduce-only market order for its contracts. A refusal raises
    // ServerException "Failed to close the position: " + the exchange's words.
    QCoro::Task<> closePosition(CCXTPosition position);

    // The extra parameters tried in turn for cancels and history (four on OKX, one elsewhere).
    std::vector<Json> variants() const;
    // Adds the take-profit and stop-loss legs to the request's params.
    static void setTPSL(CCXTOrderRequest& request);
    // One item that cannot be read is logged and skipped.
    static std::vector<CCXTOrder> parseOrders(const Json& list);
    static std::vector<CCXTPosition> parsePositions(const Json& list);

private:
    QCoro::Task<> executeGenericOrder(CCXTOrderRequest request);
    bool isOkx() const;

    CCXTWrapper& wrapper_;
};

}  // namespace zt
