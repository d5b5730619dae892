/*
 * Shared setup for the trading panel tests. TradingPanelsFixture builds a BrokersService with two
 * FakeConnector instances and lists two instruments on the alpaca fake. It registers three
 * RecordingReceiver objects with CommandsService, and it fills a TradingPanelsServices bundle that
 * a test hands to a panel's constructor. A test usually feeds data to the fakes, calls
 * connectAlpaca(), then puts a panel in the window with show(). clickButton() and shownTexts()
 * then drive or read that panel, each after settle() has drained pending events. RecordingSink and
 * RecordingReceiver keep every event and command they get, so tests can assert on them afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTest>

#include "pages/workspace/charting/trading/BalanceCellBuilder.h"
#include "pages/workspace/charting/trading/BrokersPanel.h"
#include "pages/workspace/charting/trading/OrderCellBuilder.h"
#include "pages/workspace/charting/trading/OrdersPanel.h"
#include "pages/workspace/charting/trading/PositionCellBuilder.h"
#include "pages/workspace/charting/trading/PositionsPanel.h"
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/widgets/datatable/ExtendedListRow.h"
#include "presentation/widgets/datatable/ExtDataTableHeader.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/BrokersTestSupport.h"
#include "services/commands/CommandsService.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace zt::test {

// A command receiver that records the commands and fails with `failure` when it is set.
class RecordingReceiver final : public IReceiver {
public:
    explicit RecordingReceiver(QString key) : key_(std::move(key)) {}
    QString key() const override { return key_; }
    // The command is recorded before the optional throw, so a failing receiver still shows what it
    // was asked to do; with failure empty the task just completes.
    QCoro::Task<void> execute(QWidget*, CommandPtr command) override {
        received.push_back(command);
        if (failure) throw ServerException(*failure);
        co_return;
    }
    std::vector<CommandPtr> received;
    // When set, every later execute() throws a ServerException carrying this text; reset it to
    // make commands succeed again.
    std::optional<QString> failure;

private:
    QString key_;
};

// Records the repository events the panels post.
class RecordingSink final : public RepositoryEventSink {
public:
    // Events are kept in the order they were posted, so tests can check their sequence by index.
    void post(RepositoryEvent event) override { events.push_back(std::move(event)); }
    std::vector<RepositoryEvent> events;
};

// Builds an immutable limit order with a limit price of 100, a base quantity of 2 and an updated
// time equal to its created time. The change callback, if given, runs last, so it can override any
// of these defaults before the Order is made.
inline OrderPtr makeOrder(const QString& id, const Ticker& ticker, OrderStatus status, qint64 createdMs,
                          std::function<void(OrderData&)> change = {}) {
    OrderData data;
    data.ticker = ticker;
    data.orderId = id;
    data.status = status;
    data.orderType = OrderType::limit;
    data.limitPrice = BigFloat::num(100);
    data.origBaseQty = BigFloat::num(2);
    // The milliseconds are read as UTC, so the result does not depend on the machine's time zone.
    data.createdTime = QDateTime::fromMSecsSinceEpoch(createdMs, Qt::UTC);
    data.updatedTime = data.createdTime;
    if (change) change(data);
    return std::make_shared<const Order>(data);
}

inline PositionPtr makePosition(const QString& id, const Ticker& ticker, const char* qty, const char* entry,
                                const char* current) {
    auto p = std::make_shared<Position>();
    p->id = id;
    p->ticker = ticker;
    p->qty = BigFloat::parse(qty);
    p->side = p->qty.toDouble() < 0 ? PositionSide::short_ : PositionSide::long_;
    p->avgEntryPrice = BigFloat::parse(entry);
    p->currentPrice = BigFloat::parse(current);
    return p;
}

// The broker service with Alpaca and Coinbase fakes, command receivers that record, a fake
// clock for the notices and a shown window the panels go in.
struct TradingPanelsFixture {
    explicit TradingPanelsFixture(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                                  QSize size = QSize(1200, 360))
        : window(dark, texts, size) {
        // The raw pointers are taken before the unique_ptrs are moved into brokers, so tests can
        // still reach the fakes the service now holds; both are added before setup().
        auto a = std::make_unique<FakeConnector>(QStringLiteral("Alpaca"));
        auto c = std::make_unique<FakeConnector>(QStringLiteral("Coinbase"));
        alpaca = a.get();
        coinbase = c.get();
        brokers.addConnector(std::move(a));
        brokers.addConnector(std::move(c));
        brokers.setup();
        // Only btc carries supportCancelReplace; eth is listed with no features.
        btc = alpaca->list(QStringLiteral("BTCUSD"), {InstrumentFeaturesAction::supportCancelReplace});
        eth = alpaca->list(QStringLiteral("ETHUSD"));
        // Registration goes by each receiver's key ("cancel_order", "replace_order",
        // "close_position"), and the panels' commands are routed by those keys.
        commands.registerReceiver(cancelReceiver);
        commands.registerReceiver(replaceReceiver);
        commands.registerReceiver(closeReceiver);
        services.brokers = &brokers;
        services.commands = &commands;
        services.repositoryEvents = sink;
        services.clock = clock;
        // The lambda captures this, so it writes to this fixture's selected and brokers. It
        // records the id before connecting, so the id is kept even if the connection throws.
        services.selectBrokerConnector = [this](QString id) -> QCoro::Task<void> {
            // As the application does: connect, then announce it.
            selected.push_back(id);
            co_await brokers.connectBroker(id);
            brokers.notifyConnected();
        };
    }

    // Copies the instrument's ticker and sets baseAsset to the symbol's first three characters,
    // e.g. "BTCUSD" gives "BTC".
    Ticker ticker(const InstrumentPtr& instrument) const {
        Ticker t = instrument->ticker();
        t.baseAsset = t.symbol.left(3);
        return t;
    }
    void connectAlpaca() {
        await(brokers.connectBroker(QStringLiteral("Alpaca")));
        deliver();
    }
    template <typename P>
    P* show(P* panel) {
        window.window.scope->setContent(panel);
        settle();
        return panel;
    }
    // Lets the posted events, loads and row changes run.
    static void settle() {
        // processEvents() does not deliver DeferredDelete events when no event loop is running, so
        // each pass flushes them explicitly. Repeating six times lets events that post further
        // events finish a short chain.
        for (int i = 0; i < 6; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The brief notice over the window, if any.
    QString noticeText() const {
        // The search starts from the top-level window, because the notice is placed over the
        // window and not inside the panel. The first visible notice wins, and an empty string
        // means none is shown.
        for (auto* notice : window.root()->window()->findChildren<BriefNotice*>())
            if (notice->isVisible()) return notice->text();
        return {};
    }

    DialogWindow window;
    BrokersService brokers{{}};
    FakeConnector* alpaca = nullptr;
    FakeConnector* coinbase = nullptr;
    InstrumentPtr btc;
    InstrumentPtr eth;
    CommandsService commands;
    std::shared_ptr<RecordingReceiver> cancelReceiver = std::make_shared<RecordingReceiver>("cancel_order");
    std::shared_ptr<RecordingReceiver> replaceReceiver = std::make_shared<RecordingReceiver>("replace_order");
    std::shared_ptr<RecordingReceiver> closeReceiver = std::make_shared<RecordingReceiver>("close_position");
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // Ids passed to selectBrokerConnector, in call order.
    std::vector<QString> selected;
    TradingPanelsServices services;
};

// Clicks the painted button of a column in the row shown at a position, as a mouse does.
template <typename P>
bool clickButton(P* panel, int position, const QString& columnId) {
    // Settles first, so the row views reflect the latest data before any position is read.
    TradingPanelsFixture::settle();
    ExtRowListView* list = panel->table()->rowList();
    ExtendedListRow* row = list->rowViewAt(position);
    if (!row) return false;
    const auto& columns = panel->controller().columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i]->id != columnId) continue;
        const QRectF rect = row->cellRect(i);
        auto* button = dynamic_cast<const TradingButtonCell*>(row->cell(i));
        if (!button) return false;
        // The button's box is found inside the cell rect, then shifted by the row's box top-left,
        // which gives a point in the list's own coordinates for QTest.
        const QPointF at = button->box(rect).center() + list->boxRect(position).topLeft();
        QTest::mouseClick(list, Qt::LeftButton, {}, at.toPoint());
        TradingPanelsFixture::settle();
        return true;
    }
    // False means one of three things: there is no row at the position, no column has that id, or
    // the cell is not a TradingButtonCell. The click happens only on the true path.
    return false;
}

// The cell texts of the rows shown, one list per row, for the columns given.
template <typename P>
std::vector<QStringList> shownTexts(P* panel, const QStringList& columns) {
    TradingPanelsFixture::settle();
    std::vector<QStringList> out;
    // Cells are built afresh through the table's cell builder, with selection off and a white row
    // colour, instead of being read from the row views.
    for (const ExtDataRowPtr& row : panel->table()->displayedRows().items()) {
        QStringList texts;
        for (const QString& id : columns)
            for (const ExtDataColumnPtr& column : panel->controller().columns())
                if (column->id == id) {
                    ExtCellPtr cell = panel->table()->cellBuilder().build(panel->table(), *column, *row, false, Qt::white);
                    texts.append(cell ? cell->text() : QStringLiteral("<none>"));
                }
        out.push_back(texts);
    }
    return out;
}

}  // namespace zt::test
