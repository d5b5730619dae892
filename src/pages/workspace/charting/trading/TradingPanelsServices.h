#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "models/user_context/RepositoryEvent.h"

class QWidget;

namespace zt {

class BrokersService;
class Clock;
class CommandsService;
class FeaturesTourService;

// What the brokers, orders and positions panels work with.
struct TradingPanelsServices {
    BrokersService* brokers = nullptr;
    // Runs "cancel_order", "replace_order" and "close_position"; none: the buttons do nothing.
    CommandsService* commands = nullptr;
    // Where "Disconnect" posts timeframeChanged so the charts drop their candles.
    RepositoryEventSinkPtr repositoryEvents;
    // Connects a broker the way the application does (sign-in check, loader, "Warning").
    std::function<QCoro::Task<void>(QString brokerId)> selectBrokerConnector;
    // Wraps the brokers panel as the target of its tour step; none: the panel stands alone.
    FeaturesTourService* tour = nullptr;
    // Times the brief error notices; none: the system clock.
    std::shared_ptr<Clock> clock;
    // Whether an account service is configured; without one the brokers that sign in through it
    // show as cards that cannot be connected.
    bool accountService = true;

    Clock& noticeClock() const;
};

// The docking panels "brokers", "orders" and "positions", each a standalone widget.
QWidget* buildBrokersPanel(const TradingPanelsServices& services);
QWidget* buildOrdersPanel(const TradingPanelsServices& services);
QWidget* buildPositionsPanel(const TradingPanelsServices& services);

}  // namespace zt
