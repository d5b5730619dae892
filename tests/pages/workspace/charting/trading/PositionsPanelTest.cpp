/*
 * Tests the positions panel: its column texts and profit colours, sorting by a header click,
 * updates driven by live ticker prices, the close button and reloads. Each test fills the fake
 * Alpaca connector's positions with test::makePosition, whose last three arguments are quantity,
 * entry price and current price, then connects it and shows the panel through the fixture. Derived
 * columns are checked against worked numbers: P&L is quantity times the price change, trade value
 * is quantity times entry price and market value is quantity times the current price. Price moves
 * go through the connector's ticker statistics, and fetch counts show when the panel refetched and
 * when it only redrew.
 */
#include "TradingPanelsFixture.h"

#include "presentation/theming/ThemeManager.h"

namespace zt {
namespace {

using test::makePosition;
using test::TradingPanelsFixture;

// Column ids whose texts shownTexts reads for each position row, in the order the expected rows
// list them.
const QStringList kPositionColumns{"SYMBOL",      "SIDE", "PNL", "QUANTITY",    "AVG_PRICE",    "LAST_PRICE",
                                   "TP",          "SL",   "TRADE_VALUE", "MARKET_VALUE", "CLOSE"};

// Builds the PNL cell of one position, not selected and on a white background, and returns its
// text colour; it expects a text cell in that column.
QColor pnlColor(PositionsPanel* panel, const PositionPtr& position) {
    for (const ExtDataColumnPtr& c : panel->controller().columns())
        if (c->id == "PNL") {
            ExtCellPtr cell = panel->table()->cellBuilder().build(panel->table(), *c, *ExtDataRow::of(position), false,
                                                                  Qt::white);
            return static_cast<ExtTextCell*>(cell.get())->style().qcolor();
        }
    return {};
}

// Settles first so a pending load lands, then lists the id of each displayed position from top to
// bottom.
QStringList positionIdsShown(PositionsPanel* panel) {
    TradingPanelsFixture::settle();
    QStringList ids;
    for (const ExtDataRowPtr& row : panel->table()->displayedRows().items()) ids.append(row->as<PositionPtr>()->id);
    return ids;
}

TEST(PositionsPanel, ShowsProfitColoursFullQuantitiesAndNoTargets) {
    TradingPanelsFixture f;
    const Ticker btc = f.ticker(f.btc), eth = f.ticker(f.eth);
    // Entry and current price are both 100, so P&L is 0, and both values are 0.00012345 × 100 =
    // 0.012345, shown in full.
    auto flat = makePosition("flat", btc, "0.00012345", "100", "100");
    // A short of 2 entered at 110, now at 100: the connector gives it a negative quantity.
    auto shortEth = makePosition("short", eth, "-2", "110", "100");
    auto losing = makePosition("losing", btc, "1", "120", "100");
    f.alpaca->positionsToFetch = {flat, shortEth, losing};
    f.connectAlpaca();
    auto* panel = f.show(new PositionsPanel(f.services));
    // Short: P&L (100 − 110) × −2 = 20, trade value −2 × 110 = −220, market value −2 × 100 = −200;
    // losing: (100 − 120) × 1 = −20.
    const std::vector<QStringList> expected{
        {"BTCUSD", "Long", "0", "0.00012345", "100", "100", "/", "/", "0.012345", "0.012345", "Close"},
        {"ETHUSD", "Short", "20", "-2", "110", "100", "/", "/", "-220", "-200", "Close"},
        {"BTCUSD", "Long", "-20", "1", "120", "100", "/", "/", "120", "100", "Close"},
    };
    EXPECT_EQ(test::shownTexts(panel, kPositionColumns), expected);
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    EXPECT_EQ(pnlColor(panel, flat), toQColor(candles.upColor)) << "a zero P&L is not a loss";
    EXPECT_EQ(pnlColor(panel, shortEth), toQColor(candles.upColor));
    EXPECT_EQ(pnlColor(panel, losing), toQColor(candles.downColor));
}

TEST(PositionsPanel, UnsortedUntilTheFirstClickWhichSortsDescending) {
    TradingPanelsFixture f;
    const Ticker btc = f.ticker(f.btc);
    // Quantities 1, 3 and 2, left in the order the connector returns them until a header is
    // clicked.
    f.alpaca->positionsToFetch = {makePosition("a", btc, "1", "100", "101"), makePosition("b", btc, "3", "100", "101"),
                                  makePosition("c", btc, "2", "100", "101")};
    f.connectAlpaca();
    auto* panel = f.show(new PositionsPanel(f.services));
    // No header shows an arrow while the rows are unsorted.
    EXPECT_EQ(positionIdsShown(panel), (QStringList{"a", "b", "c"}));
    for (ExtColumnHeaderGroup* group : panel->table()->header()->groups()) {
        if (!group->titleBox()) continue;
        EXPECT_FALSE(group->titleBox()->arrow().has_value());
    }

    ExtColumnHeaderGroup* quantity = panel->table()->header()->group("QUANTITY");
    ASSERT_TRUE(quantity && quantity->titleBox());
    // Clicks 8 pixels in from the left of the quantity title box, at half its height.
    QTest::mouseClick(quantity->titleBox(), Qt::LeftButton, {}, QPoint(8, quantity->titleBox()->height() / 2));
    // The first click sorts descending: quantities 3, 2, 1 give b, c, a.
    EXPECT_EQ(positionIdsShown(panel), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(panel->table()->header()->group("QUANTITY")->titleBox()->arrow(), std::optional<bool>(false));
}

TEST(PositionsPanel, APriceMoveRedrawsFromTheKeptPositionsWithoutFetching) {
    TradingPanelsFixture f;
    const Ticker btc = f.ticker(f.btc), eth = f.ticker(f.eth);
    f.alpaca->positionsToFetch = {makePosition("btc", f.btc->ticker(), "2", "100", "100"),
                                  makePosition("eth", f.eth->ticker(), "1", "10", "10")};
    f.connectAlpaca();
    auto* panel = f.show(new PositionsPanel(f.services));
    QAbstractItemModelTester tester(&panel->table()->displayedRows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    panel->controller().setSelectedRowIndex(1);
    // Fetches counted so far, so a refetch caused by the price move would show.
    const int fetches = f.alpaca->fetchPositionsCalls;

    // The service keeps the positions live from the ticker statistics.
    f.btc->stats.current.close = 103.5;
    f.alpaca->tickerStats().notify(f.btc);
    // The BTC position's P&L becomes 2 × (103.5 − 100) = 7 once the notified price is applied.
    ASSERT_TRUE(test::pumpUntil([&] { return test::shownTexts(panel, {"PNL"})[0][0] == "7"; }));
    // Last price 103.5 and market value 2 × 103.5 = 207.
    EXPECT_EQ(test::shownTexts(panel, {"LAST_PRICE", "MARKET_VALUE"})[0], (QStringList{"103.5", "207"}));
    // ETH got no new price, so its P&L stays 0.
    EXPECT_EQ(test::shownTexts(panel, {"PNL"})[1][0], "0");
    // No fetch since the baseline: the price move was applied to the positions already held.
    EXPECT_EQ(f.alpaca->fetchPositionsCalls, fetches);
    // Redrawing from the new price keeps the selected row at index 1.
    EXPECT_EQ(panel->controller().selectedRowIndex(), 1);
    (void)btc;
    (void)eth;
}

TEST(PositionsPanel, TheExchangesFiguresShowUntilALivePriceAndNoPriceShowsNoProfit) {
    TradingPanelsFixture f;
    const InstrumentPtr swap = f.alpaca->list(QStringLiteral("BTC/USDT:USDT"));
    const InstrumentPtr sol = f.alpaca->list(QStringLiteral("SOL/USDT:USDT"));
    // Long 0.03 at 50000, at the exchange's mark price of 51000 and its own P&L of 30.
    auto marked = makePosition("swap", swap->ticker(), "0.03", "50000", "51000");
    marked->reportedPnL = BigFloat::num(30);
    auto unpriced = makePosition("sol", sol->ticker(), "10", "150", "0");
    unpriced->currentPrice.reset();
    f.alpaca->positionsToFetch = {marked, unpriced};
    f.connectAlpaca();
    auto* panel = f.show(new PositionsPanel(f.services));
    const QStringList columns{"SYMBOL", "PNL", "QUANTITY", "LAST_PRICE", "TRADE_VALUE", "MARKET_VALUE"};
    // Before any live price, BTC shows the exchange's own P&L of 30, mark 51000, trade value 0.03
    // × 50000 = 1500 and market value 0.03 × 51000 = 1530; SOL has no price, so its P&L, last
    // price and market value are empty, while trade value is 10 × 150 = 1500.
    EXPECT_EQ(test::shownTexts(panel, columns),
              (std::vector<QStringList>{{"BTC/USDT:USDT", "30", "0.03", "51000", "1500", "1530"},
                                        {"SOL/USDT:USDT", "", "10", "", "1500", ""}}));
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    EXPECT_EQ(pnlColor(panel, unpriced), toQColor(candles.upColor)) << "no figure is no loss";

    // The first live prices: P&L from them.
    swap->stats.current.close = 52000;
    f.alpaca->tickerStats().notify(swap);
    sol->stats.current.close = 140;
    f.alpaca->tickerStats().notify(sol);
    // The wait is on SOL's row, the second, whose P&L first appears from its live price.
    ASSERT_TRUE(test::pumpUntil([&] { return test::shownTexts(panel, {"PNL"})[1][0] == "-100"; }));
    // From live prices: BTC 0.03 × (52000 − 50000) = 60 with market value 1560, replacing the
    // reported 30; SOL 10 × (140 − 150) = −100 with market value 1400.
    EXPECT_EQ(test::shownTexts(panel, columns),
              (std::vector<QStringList>{{"BTC/USDT:USDT", "60", "0.03", "52000", "1500", "1560"},
                                        {"SOL/USDT:USDT", "-100", "10", "140", "1500", "1400"}}));
}

TEST(PositionsPanel, AFailingCloseShowsItsNotice) {
    TradingPanelsFixture f;
    auto position = makePosition("p", f.ticker(f.btc), "1", "100", "90");
    f.alpaca->positionsToFetch = {position};
    f.connectAlpaca();
    auto* panel = f.show(new PositionsPanel(f.services));
    // The close receiver fails every close command with this text, which the panel shows after
    // "Error: ".
    f.closeReceiver->failure = QStringLiteral("Position already closed");
    ASSERT_TRUE(test::clickButton(panel, 0, "CLOSE"));
    ASSERT_EQ(f.closeReceiver->received.size(), 1u);
    auto close = std::dynamic_pointer_cast<const CommandClosePosition>(f.closeReceiver->received[0]);
    ASSERT_TRUE(close);
    // The command carries the position of the clicked row, id "p".
    EXPECT_EQ(close->position.id, "p");
    EXPECT_EQ(f.noticeText(), "Error: Position already closed");
}

TEST(PositionsPanel, AReloadKeepsTheSelectedPositionByItsId) {
    TradingPanelsFixture f;
    const Ticker btc = f.ticker(f.btc);
    f.alpaca->positionsToFetch = {makePosition("a", btc, "1", "100", "101"), makePosition("b", btc, "2", "100", "101"),
                                  makePosition("c", btc, "3", "100", "101")};
    f.connectAlpaca();
    auto* panel = f.show(new PositionsPanel(f.services));
    QAbstractItemModelTester tester(&panel->table()->displayedRows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Rows keep the fetched order a, b, c, so index 2 selects "c".
    panel->controller().setSelectedRowIndex(2);  // "c"
    // The reload drops "a", adds "d" and raises c's quantity from 3 to 4.
    f.alpaca->positionsToFetch = {makePosition("b", btc, "2", "100", "101"), makePosition("c", btc, "4", "100", "101"),
                                  makePosition("d", btc, "1", "100", "101")};
    // A default trading event starts a reload of the positions.
    f.brokers.trading().tradingEvents().post(TradingEvent{});
    ASSERT_TRUE(test::pumpUntil([&] { return positionIdsShown(panel) == QStringList({"b", "c", "d"}); }));
    ASSERT_TRUE(panel->controller().selectedRow());
    // The selection follows the id "c" from row index 2 to index 1 rather than staying on the
    // index.
    EXPECT_EQ(PositionsPanel::rowKey(*panel->controller().selectedRow()), "c");
    // Row 1 shows the reloaded quantity 4, so the row was updated and not just kept.
    EXPECT_EQ(test::shownTexts(panel, {"QUANTITY"})[1][0], "4");
}

}  // namespace
}  // namespace zt
