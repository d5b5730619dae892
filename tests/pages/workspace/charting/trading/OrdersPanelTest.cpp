/*
 * Tests the orders panel: the texts, colours and buttons of each order row, sorting by a header,
 * commands sent from row buttons and reloads driven by trading events. Tests build a
 * TradingPanelsFixture, hand its fake Alpaca connector the orders to fetch, connect it and show
 * the panel; OrdersCase holds one order of every status for the tests that need them all. Reads go
 * through settle first so that pending loads and model updates have landed, then walk the table's
 * displayed rows or build single cells through the panel's cell builder. Row buttons are pressed
 * with test::clickButton, and the fixture's receivers record each command and may fail it with a
 * given message.
 */
#include "TradingPanelsFixture.h"

#include "presentation/theming/ThemeManager.h"

namespace zt {
namespace {

using test::makeOrder;
using test::TradingPanelsFixture;

// Column ids whose texts shownTexts reads for each order row, in the order the expected rows list
// them.
const QStringList kOrderTextColumns{"SYMBOL", "SIDE",   "TYPE",   "QUANTITY", "PRICE", "AVG_FILL_PRICE",
                                    "TP",     "SL",     "STATUS", "CANCEL",   "EDIT"};

// Settles first so a load still pending lands, then lists the order id of every displayed row from
// top to bottom.
QStringList orderIdsShown(OrdersPanel* panel) {
    TradingPanelsFixture::settle();
    QStringList ids;
    for (const ExtDataRowPtr& row : panel->table()->displayedRows().items()) ids.append(row->as<OrderPtr>()->orderId());
    return ids;
}

// Builds the cell of one order in the named column, not selected and on a white background, and
// returns its text colour; a column that is absent or whose cell is not a text cell gives an
// invalid QColor.
QColor textColorOf(OrdersPanel* panel, const OrderPtr& order, const QString& column) {
    for (const ExtDataColumnPtr& c : panel->controller().columns())
        if (c->id == column) {
            ExtCellPtr cell = panel->cellBuilder().build(panel->table(), *c, *ExtDataRow::of(order), false, Qt::white);
            auto* text = dynamic_cast<ExtTextCell*>(cell.get());
            return text ? text->style().qcolor() : QColor();
        }
    return {};
}

// Every kind of order the table shows, newest first.
struct OrdersCase {
    // The fixture shows its panel through f.show, so the panel field is set only at the end of the
    // constructor.
    TradingPanelsFixture f;
    OrdersPanel* panel = nullptr;
    OrderPtr market, bracket, partial, filled, rejected, expired, canceled, working;

    OrdersCase() {
        // BTC may be replaced at Alpaca; ETH may not.
        const Ticker btc = f.ticker(f.btc), eth = f.ticker(f.eth);
        // The fourth argument is the order's time in milliseconds: 7000 shows as "Jan 1, 1970
        // 00:00:07" in the created and updated columns.
        market = makeOrder("m", btc, OrderStatus::working, 7000, [](OrderData& d) {
            d.orderType = OrderType::market;
            d.limitPrice.reset();
        });
        // A parent reads its values from its stop-loss leg.
        bracket = makeOrder("b", btc, OrderStatus::working, 6000, [&](OrderData& d) {
            // The TP of 120 and the SL of 90 in the bracket's expected row come from these two
            // legs' stop prices.
            d.takeProfit = makeOrder("b-tp", btc, OrderStatus::working, 6000, [](OrderData& leg) {
                leg.orderType = OrderType::take_profit;
                leg.stopPrice = BigFloat::num(120);
            });
            d.stopLoss = makeOrder("b-sl", btc, OrderStatus::working, 6000, [](OrderData& leg) {
                leg.side = OrderSide::sell;
                leg.orderType = OrderType::stop;
                leg.limitPrice.reset();
                leg.stopPrice = BigFloat::num(90);
            });
        });
        // Half of 2 BTC filled at 99.5, which shows as its average fill price.
        partial = makeOrder("p", btc, OrderStatus::partially_filled, 5000, [](OrderData& d) {
            d.side = OrderSide::sell;
            d.filledBaseQty = BigFloat::parse("0.5");
            d.filledAvgPrice = BigFloat::parse("99.5");
        });
        filled = makeOrder("f", eth, OrderStatus::filled, 4000, [](OrderData& d) {
            d.filledBaseQty = BigFloat::num(2);
            d.filledAvgPrice = BigFloat::parse("100.25");
        });
        rejected = makeOrder("r", eth, OrderStatus::rejected, 3000);
        expired = makeOrder("x", eth, OrderStatus::expired, 2000);
        canceled = makeOrder("c", eth, OrderStatus::canceled, 1000);
        working = makeOrder("w", eth, OrderStatus::working, 500);
        // Handed to the connector oldest first; the table still lists them newest first by time,
        // from m at 7000 down to w at 500.
        f.alpaca->ordersToFetch = {working, canceled, expired, rejected, filled, partial, bracket, market};
        f.connectAlpaca();
        panel = f.show(new OrdersPanel(f.services));
    }
};

TEST(OrdersPanel, ShowsEveryOrderWithItsColoursAndButtons) {
    OrdersCase c;
    const std::vector<QStringList> expected{
        {"BTCUSD", "Buy", "Market", "2 BTC", "/", "0", "/", "/", "Working", "Cancel Order", ""},
        // A parent shows its own type and the price the order model gives it.
        {"BTCUSD", "Sell", "Limit", "2 BTC", "0", "0", "120", "90", "Working", "Cancel Order", ""},
        {"BTCUSD", "Sell", "Limit", "2 BTC", "100", "99.5", "/", "/", "Partially filled", "Cancel Order", ""},
        {"ETHUSD", "Buy", "Limit", "2 ETH", "100.25", "100.25", "/", "/", "Filled", "<none>", "<none>"},
        {"ETHUSD", "Buy", "Limit", "0 ETH", "0", "0", "/", "/", "Rejected", "<none>", "<none>"},
        {"ETHUSD", "Buy", "Limit", "0 ETH", "0", "0", "/", "/", "Expired", "<none>", "<none>"},
        {"ETHUSD", "Buy", "Limit", "0 ETH", "0", "0", "/", "/", "Canceled", "<none>", "<none>"},
        // Working, but ETH cannot be replaced: no edit button.
        {"ETHUSD", "Buy", "Limit", "2 ETH", "100", "0", "/", "/", "Working", "Cancel Order", "<none>"},
    };
    // The rejected, expired and canceled orders filled nothing and show a quantity of 0 ETH, while
    // the filled order shows the 2 ETH it filled.
    EXPECT_EQ(test::shownTexts(c.panel, kOrderTextColumns), expected);
    EXPECT_EQ(test::shownTexts(c.panel, {"CREATED_TIME", "UPDATED_TIME"})[0],
              (QStringList{"Jan 1, 1970 00:00:07", "Jan 1, 1970 00:00:07"}));

    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    // Buy sides take the candles' up colour and sell sides the down colour; working, partially
    // filled and canceled statuses are orange, filled is up and rejected and expired are down.
    const QColor up = toQColor(candles.upColor), down = toQColor(candles.downColor), orange = QColor(0xEF, 0x6C, 0x00);
    EXPECT_EQ(textColorOf(c.panel, c.market, "SIDE"), up);
    EXPECT_EQ(textColorOf(c.panel, c.partial, "SIDE"), down);
    EXPECT_EQ(textColorOf(c.panel, c.market, "STATUS"), orange);
    EXPECT_EQ(textColorOf(c.panel, c.partial, "STATUS"), orange);
    EXPECT_EQ(textColorOf(c.panel, c.filled, "STATUS"), up);
    EXPECT_EQ(textColorOf(c.panel, c.rejected, "STATUS"), down);
    EXPECT_EQ(textColorOf(c.panel, c.expired, "STATUS"), down);
    EXPECT_EQ(textColorOf(c.panel, c.canceled, "STATUS"), orange);
}

TEST(OrdersPanel, OrdersOfOneUpdateTimeBothShowAndQuantitySortsByTheFilledQuantity) {
    TradingPanelsFixture f;
    const Ticker btc = f.ticker(f.btc);
    // One update time for both: the rows are told apart by order id.
    auto big = makeOrder("1", btc, OrderStatus::working, 1000, [](OrderData& d) { d.origBaseQty = BigFloat::num(9); });
    auto half = makeOrder("2", btc, OrderStatus::partially_filled, 1000,
                          [](OrderData& d) { d.filledBaseQty = BigFloat::parse("0.5"); });
    auto small = makeOrder("3", btc, OrderStatus::working, 1000, [](OrderData& d) { d.origBaseQty = BigFloat::num(1); });
    f.alpaca->ordersToFetch = {big, half, small};
    f.connectAlpaca();
    auto* panel = f.show(new OrdersPanel(f.services));
    // Three rows, not one: equal update times must not merge orders into a single row.
    EXPECT_EQ(orderIdsShown(panel).size(), 3);

    // Descending by what was filled: the partial order first, the working ones after it
    // in their order, whatever quantity they show.
    const ExtDataColumn* quantity = nullptr;
    for (const auto& column : panel->controller().columns())
        if (column->id == "QUANTITY") quantity = column.get();
    ASSERT_TRUE(quantity);
    // One tap sorts descending by filled quantity: 0.5 for order 2 against 0 for the others, whose
    // tie leaves their relative order open, hence the set comparison.
    panel->table()->headerTapped(*quantity);
    const QStringList sorted = orderIdsShown(panel);
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0], "2");
    EXPECT_EQ((QSet<QString>{sorted[1], sorted[2]}), (QSet<QString>{"1", "3"}));
    ASSERT_TRUE(panel->table()->header()->group("QUANTITY")->titleBox());
    // An arrow of false marks the descending sort on the quantity header.
    EXPECT_EQ(panel->table()->header()->group("QUANTITY")->titleBox()->arrow(), std::optional<bool>(false));
}

TEST(OrdersPanel, AFailingCommandShowsItsErrorNotice) {
    OrdersCase c;
    // Row 0 is the market order, the newest; its cancel succeeds, so no notice appears.
    ASSERT_TRUE(test::clickButton(c.panel, 0, "CANCEL"));
    ASSERT_EQ(c.f.cancelReceiver->received.size(), 1u);
    auto cancel = std::dynamic_pointer_cast<const CommandCancelOrder>(c.f.cancelReceiver->received[0]);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->order, c.market);
    EXPECT_EQ(c.f.noticeText(), "");

    c.f.replaceReceiver->failure = QStringLiteral("The broker refused");
    // Row 1 is the bracket, whose Alpaca BTC ticker allows an edit; the receiver refuses it with
    // the given text.
    ASSERT_TRUE(test::clickButton(c.panel, 1, "EDIT"));
    ASSERT_EQ(c.f.replaceReceiver->received.size(), 1u);
    auto replace = std::dynamic_pointer_cast<const CommandReplaceOrder>(c.f.replaceReceiver->received[0]);
    EXPECT_EQ(replace->order, c.bracket);
    // An edit started from the button carries no new price.
    EXPECT_FALSE(replace->price.has_value());
    EXPECT_EQ(c.f.noticeText(), "Error: The broker refused");
    // Three seconds on the fixture's clock are enough to clear the notice.
    c.f.clock->advance(std::chrono::seconds(3));
    TradingPanelsFixture::settle();
    EXPECT_EQ(c.f.noticeText(), "");
}

TEST(OrdersPanel, TenTradingEventsDuringALoadCostOneMoreFetch) {
    TradingPanelsFixture f;
    const Ticker btc = f.ticker(f.btc);
    f.alpaca->ordersToFetch = {makeOrder("1", btc, OrderStatus::working, 1000)};
    f.connectAlpaca();
    // The counter is reset after connecting so that only the panel's own fetches are counted.
    f.alpaca->fetchOrdersCalls = 0;
    // While the gate is set, each order fetch waits until the gate is completed, which keeps the
    // first load running.
    f.alpaca->fetchGate.emplace();
    auto* panel = f.show(new OrdersPanel(f.services));
    EXPECT_EQ(f.alpaca->fetchOrdersCalls, 1);
    EXPECT_TRUE(panel->loads().isRunning());

    // Ten refreshes while the first fetch waits; the later-started load brings the newer list.
    f.alpaca->ordersToFetch.push_back(makeOrder("2", btc, OrderStatus::working, 2000));
    for (int i = 0; i < 10; ++i) {
        // Each refresh arrives while the load runs; settling after each one lets the panel handle
        // the events one at a time.
        f.brokers.trading().tradingEvents().post(TradingEvent{TradingEventKind::refreshed, {}});
        TradingPanelsFixture::settle();
    }
    // Price moves change no order.
    f.brokers.trading().tradingEvents().post(TradingEvent{TradingEventKind::priceChanged, btc});
    // Still one fetch: no event started a second fetch while the first was waiting.
    EXPECT_EQ(f.alpaca->fetchOrdersCalls, 1);
    // The ten refreshes are held as one pending load rather than ten.
    EXPECT_TRUE(panel->loads().hasPending());
    f.alpaca->fetchGate->complete(true);
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->loads().isRunning(); }));
    // Two fetches in all: the waiting one, then a single fetch for all ten refreshes, which brings
    // order 2 and shows it first.
    EXPECT_EQ(f.alpaca->fetchOrdersCalls, 2);
    EXPECT_EQ(orderIdsShown(panel), (QStringList{"2", "1"}));
}

TEST(OrdersPanel, AReloadAppliesByKeyAndKeepsTheSelectionAndTheModelSound) {
    // The third argument sizes the shown panel, 1200 by 200 here, leaving room for only part of
    // the 30 rows.
    TradingPanelsFixture f(true, AppLocalizations::english(), QSize(1200, 200));
    const Ticker btc = f.ticker(f.btc);
    std::vector<OrderPtr> orders;
    // Times run from 1000 for "0" to 30000 for "29"; newest first, row 5 holds "24".
    for (int i = 0; i < 30; ++i) orders.push_back(makeOrder(QString::number(i), btc, OrderStatus::working, 1000 * (i + 1)));
    f.alpaca->ordersToFetch = orders;
    f.connectAlpaca();
    auto* panel = f.show(new OrdersPanel(f.services));
    // The tester checks every change the reload makes to the displayed rows and aborts the test at
    // the first inconsistent model signal.
    QAbstractItemModelTester tester(&panel->table()->displayedRows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(orderIdsShown(panel).size(), 30);
    ExtRowListView* list = panel->table()->rowList();
    list->setScrollOffset(60);
    panel->controller().setSelectedRowIndex(5);  // order "24"
    const int rebuilds = panel->table()->rebuildCount();

    // "24" fills, "29" goes, "30" arrives.
    orders[24] = makeOrder("24", btc, OrderStatus::filled, 25000);
    // pop_back removes order "29", the last and newest of the list.
    orders.pop_back();
    orders.push_back(makeOrder("30", btc, OrderStatus::working, 31000));
    f.alpaca->ordersToFetch = orders;
    // A default trading event is enough to start a reload of the orders.
    f.brokers.trading().tradingEvents().post(TradingEvent{});
    // The newest order "30", at 31000, is now on top, so the reload has landed.
    ASSERT_TRUE(test::pumpUntil([&] { return orderIdsShown(panel).front() == "30"; }));
    EXPECT_EQ(orderIdsShown(panel).size(), 30);
    EXPECT_EQ(panel->table()->rebuildCount(), rebuilds) << "applied in place, not rebuilt";
    ASSERT_TRUE(panel->controller().selectedRow());
    EXPECT_EQ(panel->controller().selectedRow()->as<OrderPtr>()->status(), OrderStatus::filled);
    // The selection follows the row key, the order id, not the row index, and picks up the row's
    // new filled status.
    EXPECT_EQ(OrdersPanel::rowKey(*panel->controller().selectedRow()), "24");
    EXPECT_EQ(list->scrollOffset(), 60);
}

}  // namespace
}  // namespace zt
