#pragma once

#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "models/instruments/InstrumentFeaturesRule.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/BrokersTestSupport.h"
#include "support/AsyncTestSupport.h"

#include <QTest>

namespace zt::test {

// The broker service with the fake connectors Binance, Coinbase and Alpaca, in that order, none
// connected. Instruments are listed per connector before connecting it.
struct MarketStandIn {
    BrokersService brokers{{}};
    FakeConnector* binance = nullptr;
    FakeConnector* coinbase = nullptr;
    FakeConnector* alpaca = nullptr;

    MarketStandIn() {
        binance = add("Binance");
        coinbase = add("Coinbase");
        alpaca = add("Alpaca");
        brokers.setup();
    }

    FakeConnector* add(const QString& id) {
        auto connector = std::make_unique<FakeConnector>(id);
        FakeConnector* raw = connector.get();
        brokers.addConnector(std::move(connector));
        return raw;
    }

    // A listed instrument with its exchange, market and name.
    static InstrumentPtr list(FakeConnector* connector, const QString& symbol, const QString& exchange = {},
                              TickerMarket market = TickerMarket::crypto, const QString& fullName = {}) {
        Ticker ticker = tickerOf(connector->getBrokerId(), symbol);
        ticker.exchange = exchange;
        ticker.market = market;
        ticker.fullName = fullName.isEmpty() ? symbol + " name" : fullName;
        auto instrument = std::make_shared<Instrument>(
            ticker, std::make_shared<TickerFeatures>(nullptr, std::make_shared<InstrumentFeaturesRule>()));
        connector->instruments()->add(instrument);
        return instrument;
    }

    void connect(const QString& id) {
        await(brokers.connectBroker(id));
        deliver();
    }

    // Posts a statistics event for the instrument to its connector's listeners.
    static void notify(FakeConnector* connector, const InstrumentPtr& instrument) {
        connector->tickerStats().notify(instrument);
    }
};

// Texts of a column in display order.
inline QStringList columnTexts(const ExtendedDataTable& table, const QString& column,
                               const std::function<QString(const Instrument&)>& text) {
    (void)column;
    QStringList out;
    for (const auto& row : table.displayedRows().items()) out << text(*row->as<InstrumentPtr>());
    return out;
}

inline QStringList symbolsOf(const ExtendedDataTable& table) {
    return columnTexts(table, {}, [](const Instrument& i) { return i.ticker().symbol; });
}

// Clicks the button of a cell (left-aligned in its cell) of the row at the displayed position.
inline bool clickCellButton(ExtendedDataTable& table, int position, int column) {
    ExtRowListView* list = table.rowList();
    ExtendedListRow* view = list->rowViewAt(position);
    if (!view) return false;
    const QRectF cell = view->cellRect(static_cast<std::size_t>(column)).translated(list->boxRect(position).topLeft());
    QTest::mouseClick(list, Qt::LeftButton, {}, QPointF(cell.left() + 6, cell.center().y()).toPoint());
    QCoreApplication::processEvents();
    return true;
}

inline void settleEvents(int turns = 4) {
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
}

}  // namespace zt::test
