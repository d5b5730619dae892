/*
 * Tests the ticker selector over the fake brokers of MarketStandIn. Broker cards follow the
 * service order, and a card for an unconnected broker leads to a disconnected view and back. A
 * connected broker's step shows a table of instruments from every loaded broker, and filters,
 * sorting and the symbol order are checked on it, the order against Node's default sort. Add and
 * single modes differ in whether a row's button closes the dialog, and in a dialog the go-back
 * action sits in the title bar. PlacedSelector puts the selector straight into a shown window with
 * fades off.
 */
#include "presentation/widgets/ticker_selector/MarketStandIn.h"

#include "presentation/widgets/datatable/DataTableFixture.h"
#include "presentation/widgets/datatable/ExtDataTableHeader.h"
#include "presentation/widgets/datatable/ExtFilterTextController.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/ticker_selector/TickerSelectorBrokersPanel.h"
#include "presentation/widgets/ticker_selector/TickerSelectorDialog.h"
#include "presentation/widgets/ticker_selector/TickerSelectorPanel.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace zt::test {
namespace {

// A selector placed directly in a shown window (no dialog around it), switching steps at once.
struct PlacedSelector {
    MarketStandIn& market;
    ScopedWindow window;
    // Every instrument the selector hands to its callback, in order.
    std::vector<InstrumentPtr> picked;
    TickerSelectorDialog* selector;

    explicit PlacedSelector(MarketStandIn& m, TickerSelectorType type = TickerSelectorType::add, bool dark = true,
                            const AppLocalizations& texts = AppLocalizations::english())
        : market(m), window(dark, texts) {
        // fadeMs 0 makes step changes immediate, so a few event turns are enough to see them.
        selector = new TickerSelectorDialog(
            market.brokers, [this](const InstrumentPtr& i) { picked.push_back(i); }, type, {.fadeMs = 0});
        window.scope->setContent(selector);
        window.scope->resize(600, 560);
        window.show();
        // A few event turns let the window lay out and show the brokers step.
        settleEvents();
    }

    // Null unless the current step panel is the brokers panel, since qobject_cast gives null for
    // another type.
    TickerSelectorBrokerCards* cards() const {
        auto* panel = qobject_cast<TickerSelectorBrokersPanel*>(selector->stepPanel());
        return panel ? panel->cards() : nullptr;
    }
    // Likewise null unless the tickers step is showing.
    TickerSelectorPanel* tickers() const { return qobject_cast<TickerSelectorPanel*>(selector->stepPanel()); }

    // Taps the card of the broker, as the pointer does.
    void tapCard(const QString& brokerId) {
        // ASSERT_NE returns from the helper when no brokers step shows; FAIL records a failure
        // when no card has the name.
        TickerSelectorBrokerCards* c = cards();
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < c->count(); ++i) {
            if (c->cardName(i) != brokerId) continue;
            QTest::mouseClick(c, Qt::LeftButton, {}, c->cardRect(i).center().toPoint());
            settleEvents();
            return;
        }
        FAIL() << "no card " << brokerId.toStdString();
    }
    // Dereferences without a check, so call it only once the tickers step has a table.
    ExtendedDataTable& table() const { return *tickers()->table(); }
    // Looks a column up by id among the controller's columns, throwing std::logic_error when none
    // matches.
    ExtDataColumn& column(const QString& id) const {
        for (const auto& c : tickers()->controller().columns())
            if (c->id == id) return *c;
        throw std::logic_error("no column");
    }
    // Sets the column's filter text and lets the table refilter before returning.
    void filter(const QString& id, const QString& text) {
        column(id).filterController->setText(text);
        settleEvents();
    }
};

TEST(TickerSelector, TypeTextsAndCardsFollowTheServiceOrder) {
    // The type texts are the enum's qualified names.
    EXPECT_EQ(tickerSelectorTypeText(TickerSelectorType::add), "TickerSelectorType.add");
    EXPECT_EQ(tickerSelectorTypeText(TickerSelectorType::single), "TickerSelectorType.single");
    MarketStandIn market;
    PlacedSelector s(market);
    ASSERT_NE(s.cards(), nullptr);
    ASSERT_EQ(s.cards()->count(), 3);
    EXPECT_EQ(s.cards()->cardName(0), "Binance");
    EXPECT_EQ(s.cards()->cardName(2), "Alpaca");
    // Cards are 140 by 45, and the step panel is 500 high inside the 600 by 560 window.
    EXPECT_EQ(s.cards()->cardRect(1).size(), QSizeF(140, 45));
    EXPECT_EQ(s.selector->stepPanel()->height(), 500);
}

TEST(TickerSelector, WithoutTheChosenBrokerConnectedEveryCardLeadsToTheDisconnectedView) {
    MarketStandIn market;
    MarketStandIn::list(market.binance, "BTCUSDT");
    PlacedSelector s(market);
    // Each card in turn: without its broker connected, the tickers step shows only the message and
    // no table, and go-back returns to the brokers step.
    for (const QString id : {"Binance", "Coinbase", "Alpaca"}) {
        s.tapCard(id);
        ASSERT_NE(s.tickers(), nullptr) << id.toStdString();
        EXPECT_FALSE(s.tickers()->isConnected());
        ASSERT_NE(s.tickers()->disconnectedView(), nullptr);
        EXPECT_EQ(s.tickers()->disconnectedView()->message(),
                  "You need to connect to this broker/exchange to access the list of symbols.");
        EXPECT_EQ(s.tickers()->table(), nullptr);
        ASSERT_NE(s.selector->goBackButton(), nullptr);
        click(s.selector->goBackButton());
        settleEvents();
        EXPECT_EQ(s.selector->step(), TickerSelectorDialog::Step::brokers);
    }
    EXPECT_EQ(market.binance->initializeCalls, 0) << "nothing is asked of the market";

    market.connect("Binance");  // another broker's card still leads to the disconnected view
    s.tapCard("Coinbase");
    EXPECT_FALSE(s.tickers()->isConnected());
    click(s.selector->goBackButton());
    settleEvents();
    s.tapCard("Binance");
    ASSERT_TRUE(s.tickers()->isConnected());
    // The table appears only once the list has loaded, so it is awaited.
    ASSERT_TRUE(pumpUntil([&] { return s.tickers()->table() != nullptr; }));
    EXPECT_EQ(symbolsOf(s.table()), QStringList({"BTCUSDT"}));
}

TEST(TickerSelector, FiltersTrimAndIgnoreCaseAndRowsOfEveryLoadedBrokerShow) {
    MarketStandIn market;
    for (const char* symbol : {"ETHUSDT", "WBTC", "BTCUSDT", "SOLUSDT"}) MarketStandIn::list(market.binance, symbol, "Spot");
    MarketStandIn::list(market.coinbase, "BTC-USD", "CB");
    market.connect("Binance");
    market.connect("Coinbase");  // both lists stay loaded
    PlacedSelector s(market);
    s.tapCard("Coinbase");
    ASSERT_TRUE(pumpUntil([&] { return s.tickers()->table() != nullptr; }));
    // Rows of both loaded brokers show, whichever card was tapped, in symbol order.
    EXPECT_EQ(symbolsOf(s.table()), QStringList({"BTC-USD", "BTCUSDT", "ETHUSDT", "SOLUSDT", "WBTC"}));

    struct Case {
        const char* column;
        const char* text;
        QStringList shown;
    };
    // Each case sets one column's filter, checks the rows and clears it before the next: padding
    // is trimmed, case is ignored, blank text shows everything, and no instrument is a stock.
    const Case cases[] = {
        {"SYMBOL", " BTC ", {"BTC-USD", "BTCUSDT", "WBTC"}},
        {"SYMBOL", "btc", {"BTC-USD", "BTCUSDT", "WBTC"}},
        {"SYMBOL", "   ", {"BTC-USD", "BTCUSDT", "ETHUSDT", "SOLUSDT", "WBTC"}},
        {"BROKER", "binance", {"BTCUSDT", "ETHUSDT", "SOLUSDT", "WBTC"}},
        {"EXCHANGE", "cb", {"BTC-USD"}},
        {"CATEGORY", "STOCK", {}},
    };
    for (const Case& c : cases) {
        s.filter(c.column, c.text);
        EXPECT_EQ(symbolsOf(s.table()), c.shown) << c.column << " '" << c.text << "'";
        s.filter(c.column, "");
    }
    // Both filters stay set, and only Binance rows containing btc remain.
    s.filter("SYMBOL", "btc");  // two filters: a row passes both
    s.filter("BROKER", "binance");
    EXPECT_EQ(symbolsOf(s.table()), QStringList({"BTCUSDT", "WBTC"}));
}

TEST(TickerSelector, SortingByBrokerGroupsTheBrokersAndOrdersSymbolsInside) {
    MarketStandIn market;
    for (const char* symbol : {"b", "A", "C"}) MarketStandIn::list(market.coinbase, symbol, "X");
    for (const char* symbol : {"Z", "a", "B"}) MarketStandIn::list(market.binance, symbol, "Y");
    market.connect("Coinbase");
    market.connect("Binance");
    PlacedSelector s(market);
    s.tapCard("Binance");
    ASSERT_TRUE(pumpUntil([&] { return s.tickers()->table() != nullptr; }));
    // Reports model inconsistencies as warnings while the rows re-sort.
    QAbstractItemModelTester tester(&s.table().displayedRows(), QAbstractItemModelTester::FailureReportingMode::Warning);
    s.table().headerTapped(s.column("BROKER"));
    settleEvents();
    // Broker ascending puts Binance before Coinbase; inside each, symbols go by code unit,
    // capitals before lower case: B, Z, a.
    EXPECT_EQ(symbolsOf(s.table()), QStringList({"B", "Z", "a", "A", "C", "b"}));
    s.table().headerTapped(s.column("BROKER"));  // descending
    settleEvents();
    EXPECT_EQ(symbolsOf(s.table()), QStringList({"b", "C", "A", "a", "Z", "B"}));
    // Descending by exchange puts Binance's Y group first, with symbols still descending: a, Z, B.
    s.table().headerTapped(s.column("EXCHANGE"));  // keeps the direction: Y before X
    settleEvents();
    EXPECT_EQ(symbolsOf(s.table()), QStringList({"a", "Z", "B", "b", "C", "A"}));

    // Still sorted by exchange descending, AA goes after a, Z and B in the Y group, at index 3.
    MarketStandIn::list(market.binance, "AA", "Y");  // a change of the list re-sorts every row
    settleEvents();
    EXPECT_EQ(symbolsOf(s.table()).size(), 7);
    EXPECT_EQ(symbolsOf(s.table())[3], "AA");
}

// The table's symbol order must match JavaScript's default Array sort, which compares UTF-16 code
// units; the list mixes case, digits, punctuation, accents and characters written as UTF-8
// escapes.
TEST(TickerSelector, SymbolOrderEqualsNodesDefaultArraySort) {
    const QStringList symbols = {"btcusdt", "BTCUSDT", "Éclair", "zeta", "Zeta", "10X", "9X", "_X", "ÿ",
                                 QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xEF\xBD\x81"), "a-b", "aB",
                                 "ab", "A", "~"};
    MarketStandIn market;
    for (const QString& symbol : symbols) MarketStandIn::list(market.binance, symbol);
    market.connect("Binance");
    PlacedSelector s(market);
    s.tapCard("Binance");
    ASSERT_TRUE(pumpUntil([&] { return s.tickers()->table() != nullptr; }));

    const QByteArray input = QJsonDocument(QJsonArray::fromStringList(symbols)).toJson(QJsonDocument::Compact);
    // Node reads the JSON array from stdin, sorts it with the default comparator and prints it
    // back.
    const QByteArray output = runNode(
        {"-e", "let s='';process.stdin.on('data',d=>s+=d).on('end',()=>console.log(JSON.stringify(JSON.parse(s).sort())))"},
        input);
    QStringList expected;
    for (const auto& v : QJsonDocument::fromJson(output).array()) expected << v.toString();
    // The size check stops the test when the Node run gave nothing usable, before any order is
    // compared.
    ASSERT_EQ(expected.size(), symbols.size());
    EXPECT_EQ(symbolsOf(s.table()), expected);
}

TEST(TickerSelector, AddModeInADialogCallsOncePerPressAndStaysOpen) {
    MarketStandIn market;
    for (const char* symbol : {"AAA", "BBB", "CCC"}) MarketStandIn::list(market.binance, symbol);
    market.connect("Binance");
    DialogWindow w(true, AppLocalizations::english(), QSize(800, 700));
    std::vector<InstrumentPtr> picked;
    auto* selector = new TickerSelectorDialog(
        market.brokers, [&](const InstrumentPtr& i) { picked.push_back(i); }, TickerSelectorType::add, {.fadeMs = 0});
    // The dialog task runs while the test goes on; outcome->done turns true once it ends.
    auto outcome = startTask(showExtendedDialog(w.host, selector, {.width = 600, .dialogTop = 100}));
    ExtendedDialog* dialog = w.openDialog();
    ASSERT_NE(dialog, nullptr);
    // Goes to Binance's tickers step directly, without tapping a card.
    selector->showTickers(market.binance);
    auto* panel = qobject_cast<TickerSelectorPanel*>(selector->stepPanel());
    ASSERT_TRUE(pumpUntil([&] { return panel->table() != nullptr; }));
    settleEvents();
    // Column 5 holds the row's button; three presses call back three times in row order, and the
    // dialog stays open.
    for (int row = 0; row < 3; ++row) ASSERT_TRUE(clickCellButton(*panel->table(), row, 5));
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[2]->ticker().symbol, "CCC");
    EXPECT_FALSE(dialog->isClosed());
    // Dismissing and pumping until done ends the dialog task before the window goes.
    dialog->dismiss();
    pumpUntil([&] { return outcome->done; });
}

TEST(TickerSelector, SingleModeClosesItsDialogOnceAndStaysWhenPlacedInAPage) {
    MarketStandIn market;
    MarketStandIn::list(market.binance, "AAA");
    MarketStandIn::list(market.binance, "BBB");
    market.connect("Binance");
    {
        DialogWindow w(true, AppLocalizations::english(), QSize(800, 700));
        int calls = 0;
        auto* selector = new TickerSelectorDialog(
            market.brokers, [&](const InstrumentPtr&) { ++calls; }, TickerSelectorType::single, {.fadeMs = 0});
        auto outcome = startTask(showExtendedDialog(w.host, selector, {.width = 600, .dialogTop = 100}));
        ExtendedDialog* dialog = w.openDialog();
        ASSERT_NE(dialog, nullptr);
        selector->showTickers(market.binance);
        auto* panel = qobject_cast<TickerSelectorPanel*>(selector->stepPanel());
        ASSERT_TRUE(pumpUntil([&] { return panel->table() != nullptr; }));
        settleEvents();
        // In single mode the first press calls back once and closes the dialog, which ends the
        // task.
        ASSERT_TRUE(clickCellButton(*panel->table(), 0, 5));
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(dialog->isClosed());
        EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
    }
    // Placed without a dialog, the single-mode selector calls back for row 1, BBB, and stays on
    // the tickers step.
    PlacedSelector s(market, TickerSelectorType::single);
    s.tapCard("Binance");
    ASSERT_TRUE(pumpUntil([&] { return s.tickers()->table() != nullptr; }));
    settleEvents();
    ASSERT_TRUE(clickCellButton(s.table(), 1, 5));
    ASSERT_EQ(s.picked.size(), 1u);
    EXPECT_EQ(s.picked[0]->ticker().symbol, "BBB");
    EXPECT_EQ(s.selector->step(), TickerSelectorDialog::Step::tickers) << "nothing closes";
}

TEST(TickerSelector, GoBackLivesInTheDialogsTitleBarOnceWhileTheTickersShow) {
    MarketStandIn market;
    // French texts, so the back action's label reads "Retour".
    DialogWindow w(true, AppLocalizations::french(), QSize(800, 700));
    // Empty callback, as nothing is picked here.
    auto* selector = new TickerSelectorDialog(market.brokers, {}, TickerSelectorType::add, {.fadeMs = 0});
    auto outcome = startTask(showExtendedDialog(w.host, selector, {.width = 600, .dialogTop = 100}));
    ExtendedDialog* dialog = w.openDialog();
    ASSERT_NE(dialog, nullptr);
    // At the brokers step inside a dialog, the selector's own navigation row is hidden.
    EXPECT_FALSE(selector->navigationRow()->isVisible());
    // Two rounds check that going back removes the action and that a second visit adds exactly one
    // again.
    for (int round = 0; round < 2; ++round) {
        selector->showTickers(market.coinbase);
        settleEvents();
        ASSERT_EQ(dialog->actionViews().size(), 1u) << round;
        auto* back = qobject_cast<ClickableItem*>(dialog->actionViews()[0]);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->text(), "Retour");
        click(back);
        settleEvents();
        EXPECT_EQ(selector->step(), TickerSelectorDialog::Step::brokers);
        EXPECT_TRUE(dialog->actionViews().empty());
    }
    dialog->dismiss();
    pumpUntil([&] { return outcome->done; });
}

}  // namespace
}  // namespace zt::test
