#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/math/BigFloat.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/orders/Order.h"
#include "presentation/widgets/tradingwidget/ports/ChartTradingSource.h"

class QWidget;

namespace zt {

// A user action of the chart, dispatched by its key to the receiver registered for it.
struct ChartCommand {
    static constexpr const char* cancelOrderKey = "cancel_order";
    static constexpr const char* replaceOrderKey = "replace_order";
    static constexpr const char* closePositionKey = "close_position";
    static constexpr const char* deleteDrawingKey = "delete_drawing";

    QString key;
    OrderPtr order;                     // cancel_order, replace_order
    std::optional<BigFloat> price;      // replace_order: the proposed price, when one is given
    PositionPtr position;               // close_position
    std::vector<DrawingCommandPtr> drawings;  // delete_drawing

    static ChartCommand cancelOrder(OrderPtr order);
    static ChartCommand replaceOrder(OrderPtr order, std::optional<BigFloat> price = std::nullopt);
    static ChartCommand closePosition(PositionPtr position);
    static ChartCommand deleteDrawings(std::vector<DrawingCommandPtr> drawings);
};

// The commands service as the chart sees it: hands a command to its receiver and completes
// when the receiver is done (receivers may ask the user first). The context is the view the
// command comes from.
class ChartCommandSink {
public:
    virtual ~ChartCommandSink() = default;
    virtual QCoro::Task<> execute(ChartCommand command, QWidget* context) = 0;
};

}  // namespace zt
