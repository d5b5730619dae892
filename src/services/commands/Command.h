#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/math/BigFloat.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/orders/Order.h"
#include "models/orders/Position.h"

class QWidget;

namespace zt {

class CommandsService;

// A user action on orders, positions or drawings that several views can start: its key and
// payload. The commands service hands it to the receiver registered under the key. Commands are
// shared: make them with std::make_shared.
class Command : public std::enable_shared_from_this<Command> {
public:
    explicit Command(QString key) : key_(std::move(key)) {}
    virtual ~Command() = default;

    const QString& key() const { return key_; }

    // Stores the view context in the service and awaits the receiver. Errors of the receiver
    // reach the caller.
    QCoro::Task<void> execute(CommandsService& service, QWidget* context) const;

private:
    QString key_;
};

using CommandPtr = std::shared_ptr<const Command>;

class CommandCancelOrder final : public Command {
public:
    static constexpr const char* commandKey = "cancel_order";
    explicit CommandCancelOrder(OrderPtr order) : Command(QLatin1String(commandKey)), order(std::move(order)) {}
    OrderPtr order;
};

class CommandClosePosition final : public Command {
public:
    static constexpr const char* commandKey = "close_position";
    explicit CommandClosePosition(Position position)
        : Command(QLatin1String(commandKey)), position(std::move(position)) {}
    Position position;
};

class CommandDeleteDrawings final : public Command {
public:
    static constexpr const char* commandKey = "delete_drawing";
    explicit CommandDeleteDrawings(std::vector<DrawingCommandPtr> drawings)
        : Command(QLatin1String(commandKey)), drawings(std::move(drawings)) {}
    std::vector<DrawingCommandPtr> drawings;
};

class CommandReplaceOrder final : public Command {
public:
    static constexpr const char* commandKey = "replace_order";
    CommandReplaceOrder(OrderPtr order, std::optional<BigFloat> price)
        : Command(QLatin1String(commandKey)), order(std::move(order)), price(std::move(price)) {}
    OrderPtr order;
    std::optional<BigFloat> price;  // none when the caller has no new price
};

}  // namespace zt
