#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/math/BigFloat.h"
#include "core/system/Clock.h"
#include "models/orders/Order.h"
#include "models/user_context/ChartingContext.h"

namespace zt {

class BrokersService;
class DialogHostPort;

// What the order ticket's openers work with.
struct OrderTicketServices {
    BrokersService* brokers = nullptr;
    DialogHostPort* host = nullptr;
    std::shared_ptr<Clock> clock = Clock::system();
};

// The ticket's dialog: 400 px wide, 100 px from the window's top, without title.
inline constexpr double orderTicketWidth = 400;
inline constexpr double orderTicketTop = 100;

// Opens a new-order ticket on the chart's current instrument for the side; a refusal of the
// broker service shows in a "Warning" dialog instead. Completes when the dialog closes.
QCoro::Task<> showOrderPanel(OrderTicketServices services, QWidget* context, ChartingContextPtr chartingContext,
                             OrderSide side);
// Opens a replace ticket for the working order, with the new price when given; a refusal
// (also of editing the order) shows in a "Warning" dialog instead.
QCoro::Task<> editOrderPanel(OrderTicketServices services, QWidget* context, OrderPtr order,
                             std::optional<BigFloat> price);

}  // namespace zt
