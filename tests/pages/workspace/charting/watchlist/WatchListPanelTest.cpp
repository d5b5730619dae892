#include "pages/workspace/charting/watchlist/InstrumentSymbolCellBuilder.h"
#include "pages/workspace/charting/watchlist/WatchListPanel.h"

#include "models/instruments/InstrumentFeaturesRule.h"
#include "services/brokers/BasicBrokerConnector.h"
#include "support/FakeClock.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/workspace/charting/orderrequestpanel/NewOrderPanel.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"
#include "presentation/widgets/datatable/DataTableFixture.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/menu/MenuBuilder.h"
#include "presentation/widgets/ticker_selector/MarketStandIn.h"
#include "presentation/widgets/datatable/TickerIconCell.h"
#include "services/brokers/icons/TradingIconsService.h"
#include "support/CoinIconStandIn.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <cmath>
#include <gtest/gtest.h>

namespace zt::test {
namespace {

// Builds a named list; symbols default to none, which the deletion test uses for a list with no
// rows.
std::shared_ptr<WatchListContext> watchList(const QString& name, std::vector<InstrumentPtr> symbols = {}) {
    auto list = std::make_shared<WatchListContext>();
    list->name = name;
    list->symbols = std::move(symbols);
    return list;
}

// A shown watch list panel over the stand-in market, its section holding the lists given.
struct WatchListHarness {
    // Declared first, so the market and its brokers are destroyed last, after the window that
    // holds the panel.
    MarketStandIn market;
    InstrumentPtr btc, eth, sol, ada;
    std::shared_ptr<ChartingSectionContext> section = std::make_shared<ChartingSectionContext>();
    DialogWindow window;
    WatchListPanel* panel = nullptr;

    // storedIndex is written as given, even past the last list, so a test can check how the panel
    // corrects it on open.
    explicit WatchListHarness(int storedIndex = 0, bool dark = true,
                              const AppLocalizations& texts = AppLocalizations::english())
        : window(dark, texts, QSize(520, 600)) {
        btc = MarketStandIn::list(market.binance, "BTCUSDT");
        eth = MarketStandIn::list(market.binance, "ETHUSDT");
        sol = MarketStandIn::list(market.binance, "SOLUSDT");
        ada = MarketStandIn::list(market.coinbase, "ADA-USD");
        // The first list holds three binance symbols and the second one coinbase symbol; the
        // tests' channel counts follow from these.
        section->watchLists = {watchList("Top Crypto", {btc, eth, sol}), watchList("Coinbase", {ada})};
        section->currentWatchlistIndex = storedIndex;
    }

    void open() {
        WatchListPanelServices services;
        services.brokers = &market.brokers;
        // The lambda copies the shared pointer, so the panel always gets this same section object
        // and tests can inspect it directly.
        services.chartingSection = [s = section] { return s; };
        services.host = &window.host;
        panel = new WatchListPanel(services);
        window.window.scope->setContent(panel);
        settleEvents();
        // With no tap delay, a single click counts as a tap by the next settle.
        panel->table()->rowList()->setTapDelayMs(0);
    }

    QStringList rows() const {
        QStringList out;
        for (const auto& row : panel->controller().rows()) out << row->as<InstrumentPtr>()->ticker().symbol;
        return out;
    }
    QStringList listSymbols(int index = -1) const {
        QStringList out;
        // -1 selects the section's current list; any other index must be in range, since it
        // indexes the vector directly.
        const int at = index < 0 ? section->currentWatchlistIndex : index;
        for (const auto& i : section->watchLists[static_cast<std::size_t>(at)]->symbols) out << i->ticker().symbol;
        return out;
    }
    QStringList subscribed() const {
        QStringList out;
        for (const auto& i : panel->subscribedInstruments()) out << i->ticker().symbol;
        return out;
    }
    QStringList listNames() const {
        QStringList out;
        for (const auto& l : section->watchLists) out << l->name;
        return out;
    }
    // Types the text into the open text-field dialog and confirms it.
    void answerText(const QString& text) {
        ExtendedDialog* dialog = window.openDialog();
        ASSERT_NE(dialog, nullptr);
        auto* content = dialog->findChild<TextFieldDialogContent*>();
        ASSERT_NE(content, nullptr);
        // Selecting first makes the typed text replace any name already in the field, as on a
        // rename.
        content->field()->lineEdit()->selectAll();
        QTest::keyClicks(content->field()->lineEdit(), text);
        QTest::mouseClick(content->confirmButton(), Qt::LeftButton, {}, content->confirmButton()->rect().center());
        settleEvents();
    }
    void pressButton(const QString& text) {
        ExtendedDialog* dialog = window.openDialog();
        ASSERT_NE(dialog, nullptr);
        ClickableItem* button = buttonWithText(dialog, text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        click(button);
        settleEvents();
    }
    std::vector<QString> menuLabels(const ExtDataRowPtr& row) {
        MenuBuilder builder;
        panel->contextMenuBuild(panel, builder, row);
        std::vector<QString> out;
        // Dividers become "-" so a whole menu compares as one vector; each label is resolved
        // against the panel.
        for (const auto& e : builder.entries) out.push_back(e.divider ? QStringLiteral("-") : e.label.resolve(panel));
        return out;
    }
};

TEST(WatchListPanel, ReorderingMovesTheListAndTheTableAlikeWithThePartsIndexRule) {
    struct Case {
        int from, to;
        QStringList expected;
    };
    // to counts slots in the list before the row is lifted. Moving BTC from 0 to 3 puts it last, 0
    // to 2 moves it one place down before SOL, and 1 to 1 changes nothing.
    const Case cases[] = {{0, 3, {"ETHUSDT", "SOLUSDT", "BTCUSDT"}},
                          {2, 0, {"SOLUSDT", "BTCUSDT", "ETHUSDT"}},
                          {0, 2, {"ETHUSDT", "BTCUSDT", "SOLUSDT"}},
                          {1, 1, {"BTCUSDT", "ETHUSDT", "SOLUSDT"}}};
    for (const Case& c : cases) {
        WatchListHarness h;
        h.open();
        // The tester reports model signal inconsistencies as warnings while the rows move.
        QAbstractItemModelTester tester(&h.panel->table()->displayedRows(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        h.panel->table()->reorderDisplayedRows(c.from, c.to);
        settleEvents();
        EXPECT_EQ(h.listSymbols(), c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(h.rows(), c.expected) << "the table moved its rows the same way";
        // After a redraw the order must be unchanged, so the table and the stored list agree.
        h.panel->redraw();
        EXPECT_EQ(h.rows(), c.expected);
    }
}

TEST(WatchListPanel, AddingKeepsOneOfEachInstrumentAndSubscribesTheNewOne) {
    WatchListHarness h;
    h.open();
    QAbstractItemModelTester tester(&h.panel->table()->displayedRows(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // A new Instrument object with the same ticker counts as the same instrument, so the list, the
    // subscriptions and the dialogs all stay unchanged.
    auto twin = std::make_shared<Instrument>(h.btc->ticker(), h.btc->featuresPtr());  // same broker and symbol
    h.panel->onAddTicker(twin);
    EXPECT_EQ(h.listSymbols(), QStringList({"BTCUSDT", "ETHUSDT", "SOLUSDT"}));
    EXPECT_EQ(h.subscribed(), QStringList({"BTCUSDT", "ETHUSDT", "SOLUSDT"}));
    settleEvents();
    EXPECT_TRUE(h.window.root()->findChildren<ExtendedDialog*>().isEmpty()) << "no dialog";
    h.panel->onAddTicker(h.ada);
    EXPECT_EQ(h.listSymbols(), QStringList({"BTCUSDT", "ETHUSDT", "SOLUSDT", "ADA-USD"}));
    EXPECT_EQ(h.rows(), h.listSymbols());
    EXPECT_EQ(h.subscribed(), QStringList({"BTCUSDT", "ETHUSDT", "SOLUSDT", "ADA-USD"}));
    // Adding the coinbase symbol opens exactly one channel on that broker.
    EXPECT_EQ(h.market.coinbase->tickerStats().channels().size(), 1u);
}

TEST(WatchListPanel, RemovalAsksThenDropsTheRowAndItsSubscription) {
    WatchListHarness h;
    h.open();
    auto removal = startTask(h.panel->onRemoveTicker(h.eth));
    // Answering No leaves the list as it was, and the task still finishes.
    h.pressButton("No");
    ASSERT_TRUE(pumpUntil([&] { return removal->done; }));
    EXPECT_EQ(h.listSymbols().size(), 3);
    removal = startTask(h.panel->onRemoveTicker(h.eth));
    EXPECT_TRUE(showsText(h.window.openDialog(), "Are you sure you want to remove this symbol?"));
    h.pressButton("Yes");
    ASSERT_TRUE(pumpUntil([&] { return removal->done; }));
    EXPECT_EQ(h.listSymbols(), QStringList({"BTCUSDT", "SOLUSDT"}));
    EXPECT_EQ(h.rows(), h.listSymbols());
    EXPECT_EQ(h.subscribed(), QStringList({"BTCUSDT", "SOLUSDT"}));
    // Two channels are left on binance, one per remaining symbol.
    EXPECT_EQ(h.market.binance->tickerStats().channels().size(), 2u);
}

TEST(WatchListPanel, NamesAreTrimCheckedForBlanksAndCaseSensitiveForClashes) {
    WatchListHarness h;
    h.open();
    struct Case {
        const char* name;
        bool rename;
        QString typed;
        QStringList names;
        bool clash;
    };
    // The cases run in order on one harness, so each starts from the names the previous one left:
    // "other case" adds "coinbase", and the rename cases act on the current list, index 0. Names
    // made only of spaces change nothing and show no refusal.
    const Case cases[] = {
        {"spaces only", false, "     ", {"Top Crypto", "Coinbase"}, false},
        {"clash", false, "Coinbase", {"Top Crypto", "Coinbase"}, true},
        {"other case", false, "coinbase", {"Top Crypto", "Coinbase", "coinbase"}, false},
        {"rename to own name", true, "Top Crypto", {"Top Crypto", "Coinbase", "coinbase"}, false},
        {"rename to another's", true, "Coinbase", {"Top Crypto", "Coinbase", "coinbase"}, true},
        {"rename blank", true, "      ", {"Top Crypto", "Coinbase", "coinbase"}, false},
        {"rename", true, "Majors", {"Majors", "Coinbase", "coinbase"}, false},
    };
    for (const Case& c : cases) {
        auto task = startTask(c.rename ? h.panel->onEditWatchList() : h.panel->onNewWatchList());
        h.answerText(c.typed);
        // Only a clash shows the refusal, and it must be dismissed with Ok before the task
        // finishes.
        if (c.clash) {
            ExtendedDialog* refusal = h.window.openDialog();
            ASSERT_NE(refusal, nullptr) << c.name;
            EXPECT_TRUE(showsText(refusal, "Unable to save")) << c.name;
            EXPECT_TRUE(showsText(refusal, "This name is already used")) << c.name;
            h.pressButton("Ok");
        }
        ASSERT_TRUE(pumpUntil([&] { return task->done; })) << c.name;
        EXPECT_EQ(h.listNames(), c.names) << c.name;
        EXPECT_EQ(h.section->currentWatchlistIndex, 0) << c.name << ": a new list is not made current";
    }
    // The dropdown shows the renamed current list.
    EXPECT_EQ(h.panel->listsDropdown()->text(), "Majors");
}

TEST(WatchListPanel, TheLastListStaysAndDeletionsKeepTheIndexInRange) {
    {
        WatchListHarness h(5);  // a stored index beyond the lists
        h.open();
        // A stored index of 5 with two lists is brought back to 1, the last list, and that list's
        // rows and subscriptions are the ones in place.
        EXPECT_EQ(h.section->currentWatchlistIndex, 1);
        EXPECT_EQ(h.rows(), QStringList({"ADA-USD"}));
        EXPECT_EQ(h.subscribed(), QStringList({"ADA-USD"}));

        // Deleting the current list when it is the last one moves the index back to 0, and the
        // rows and subscriptions move to that list.
        auto task = startTask(h.panel->onTapWatchListDelete(h.section->watchLists[1]));  // the current, last list
        h.pressButton("Yes");
        ASSERT_TRUE(pumpUntil([&] { return task->done; }));
        EXPECT_EQ(h.listNames(), QStringList({"Top Crypto"}));
        EXPECT_EQ(h.section->currentWatchlistIndex, 0);
        EXPECT_EQ(h.rows(), QStringList({"BTCUSDT", "ETHUSDT", "SOLUSDT"}));
        EXPECT_EQ(h.subscribed(), QStringList({"BTCUSDT", "ETHUSDT", "SOLUSDT"}));

        // Yes is pressed first: deleting the only list is refused only after the user confirms.
        task = startTask(h.panel->onTapWatchListDelete(h.section->watchLists[0]));
        h.pressButton("Yes");
        ExtendedDialog* refusal = h.window.openDialog();
        ASSERT_NE(refusal, nullptr);
        EXPECT_TRUE(showsText(refusal, "You cannot delete the last watchlist"));
        h.pressButton("Ok");
        ASSERT_TRUE(pumpUntil([&] { return task->done; }));
        EXPECT_EQ(h.listNames(), QStringList({"Top Crypto"}));
    }
    WatchListHarness h(1);  // deleting a list before the current one: the next one moves in
    // With "First" at the front, index 1 is Top Crypto. Deleting index 0 keeps the number 1, which
    // now points at Coinbase, hence ADA-USD.
    h.section->watchLists.insert(h.section->watchLists.begin(), watchList("First"));
    h.section->currentWatchlistIndex = 1;
    h.open();
    auto task = startTask(h.panel->onTapWatchListDelete(h.section->watchLists[0]));
    h.pressButton("Yes");
    ASSERT_TRUE(pumpUntil([&] { return task->done; }));
    EXPECT_EQ(h.section->currentWatchlistIndex, 1);
    EXPECT_EQ(h.rows(), QStringList({"ADA-USD"}));
}

TEST(WatchListPanel, SwitchingListsMovesTheSubscriptionsAndAnUnknownBrokerIsLogged) {
    TempSupportFolder folder;
    WatchListHarness h;
    // An instrument of a broker the service does not have, with a stored close of 42.
    auto stray = std::make_shared<Instrument>(tickerOf("Nope", "XYZ"));
    stray->stats.current.close = 42;
    h.section->watchLists[1]->symbols.push_back(stray);
    h.open();
    // At open, only the first list's three binance symbols are subscribed.
    EXPECT_EQ(h.market.binance->tickerStats().channels().size(), 3u);
    EXPECT_TRUE(h.market.coinbase->tickerStats().channels().empty());

    h.panel->selectList(1);
    EXPECT_TRUE(h.market.binance->tickerStats().channels().empty()) << "each unsubscribed with its instrument";
    EXPECT_EQ(h.market.coinbase->tickerStats().channels().size(), 1u);
    EXPECT_EQ(h.subscribed(), QStringList({"ADA-USD"}));
    // The stray row is shown although it has no subscription, so rows and subscriptions differ
    // here.
    EXPECT_EQ(h.rows(), QStringList({"ADA-USD", "XYZ"}));
    EXPECT_TRUE(folder.logText().contains("The broker Nope is not supported."));
    settleEvents();
    ExtendedListRow* row = h.panel->table()->rowList()->rowViewAt(1);
    ASSERT_NE(row, nullptr);
    // Column 3 shows the stored close of the unsupported instrument.
    EXPECT_EQ(row->cell(3)->text(), "42") << "the row keeps its stored values";

    h.panel->selectList(0);
    EXPECT_EQ(h.market.binance->tickerStats().channels().size(), 3u);
    EXPECT_TRUE(h.market.coinbase->tickerStats().channels().empty());
    // Deleting the panel directly must end every subscription it still holds.
    delete h.panel;
    EXPECT_TRUE(h.market.binance->tickerStats().channels().empty()) << "closing the panel ends them";
}

TEST(WatchListPanel, AStatisticsUpdateRepaintsItsRowOnlyAndKeepsTheSelection) {
    WatchListHarness h;
    h.open();
    QAbstractItemModelTester tester(&h.panel->table()->displayedRows(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // Row 2 is selected before the update, so the selection is tested on a row other than the one
    // updated.
    h.panel->controller().setSelectedRowIndex(2);
    const int rebuilds = h.panel->table()->rebuildCount();
    int updates = 0;
    // Every reported change must be an update at index 1, ETH's row; a reset or an insert would
    // fail here.
    auto watch = h.panel->controller().listenToRows([&](const ObservableEvent<ExtDataRowPtr>& event) {
        for (const auto& change : event.changes) {
            EXPECT_EQ(change.kind, ListChangeKind::updated);
            EXPECT_EQ(change.index, 1u);
            ++updates;
        }
    });
    h.eth->stats.current.close = 2500.5;
    h.eth->stats.priceChangeRatio = 0.01;
    MarketStandIn::notify(h.market.binance, h.eth);
    settleEvents();
    EXPECT_EQ(updates, 1);
    // An unchanged rebuild count shows the table was not rebuilt.
    EXPECT_EQ(h.panel->table()->rebuildCount(), rebuilds);
    EXPECT_EQ(h.panel->controller().selectedRowIndex(), 2);
    EXPECT_EQ(h.panel->table()->rowList()->rowViewAt(1)->cell(3)->text(), "2500.5");
}

TEST(WatchListPanel, ValuesAreColouredByTheChangesSignAndFormattedShort) {
    ScopedWindow window(true, AppLocalizations::english());
    InstrumentSymbolCellBuilder builder(nullptr, {});
    const QColor rowColor(0x12, 0x34, 0x56);
    const QColor up = toQColor(ThemeManager::candleSticksStyle().upColor);
    const QColor down = toQColor(ThemeManager::candleSticksStyle().downColor);
    ExtDataColumn column;
    struct Case {
        double ratio;
        QColor expected;
    };
    // A positive change gets the up colour and a negative one the down colour. NaN also gets down,
    // while both 0.0 and -0.0 keep the row colour.
    const Case cases[] = {{0.5, up}, {-0.5, down}, {std::nan(""), down}, {0.0, rowColor}, {-0.0, rowColor}};
    for (const Case& c : cases) {
        auto instrument = std::make_shared<Instrument>(tickerOf("Binance", "BTCUSDT"));
        instrument->stats.priceChangeRatio = c.ratio;
        const ExtDataRowPtr row = ExtDataRow::of(instrument);
        // SYMBOL keeps the row colour whatever the change, as the expected colour below shows.
        for (const char* id : {"LAST", "CHG", "CHGP", "VOL", "SYMBOL"}) {
            column.id = id;
            ExtCellPtr cell = builder.build(window.scope, column, *row, true, rowColor);
            auto* text = dynamic_cast<ExtTextCell*>(cell.get());
            ASSERT_NE(text, nullptr) << id;
            const QColor expected = QString(id) == "SYMBOL" ? rowColor : c.expected;
            EXPECT_EQ(text->style().qcolor(), expected) << id << " " << c.ratio;
        }
    }
    struct Text {
        double volume;
        const char* expected;
    };
    // 1234567 shows as "1M", 45678.9 as "45K" with no decimals kept, and 500.7 as "500.0".
    for (const Text& t : {Text{1234567, "1M"}, Text{45678.9, "45K"}, Text{500.7, "500.0"}}) {
        InstrumentStats stats;
        stats.volume24h = t.volume;
        EXPECT_EQ(InstrumentSymbolCellBuilder::volumeText(stats), t.expected) << t.volume;
    }
    InstrumentStats stats;
    stats.current.close = 123456.78;
    EXPECT_EQ(InstrumentSymbolCellBuilder::lastText(stats), "123456") << "cut to 6, the point dropped";
    stats.current.close = 1.23456789;
    // A small price is also cut to six characters, point included.
    EXPECT_EQ(InstrumentSymbolCellBuilder::lastText(stats).size(), 6);
    stats.priceChangeRatio = 0.0123;
    EXPECT_EQ(InstrumentSymbolCellBuilder::changePercentText(stats), "1.23%");
    column.id = "UNKNOWN";
    // A column id the builder does not know gives no cell at all.
    EXPECT_EQ(builder.build(window.scope, column, *ExtDataRow::of(std::make_shared<Instrument>(tickerOf("B", "X"))),
                            false, rowColor),
              nullptr);
}

TEST(WatchListPanel, RowAndEmptyAreaMenus) {
    WatchListHarness h;
    h.open();
    const std::vector<QString> row = h.menuLabels(h.panel->controller().rows()[0]);
    EXPECT_EQ(row, (std::vector<QString>{"Select...", "Open in a new window...", "-", "Remove...", "-", "Buy...",
                                         "Sell...", "-", "Add a new symbol...", "-", "Create a new watchlist...",
                                         "Edit watchlist..."}));
    // With no row, the menu keeps only the entries for the list itself.
    EXPECT_EQ(h.menuLabels(nullptr),
              (std::vector<QString>{"Add a new symbol...", "-", "Create a new watchlist...", "Edit watchlist..."}));

    // A right click below the rows is on the empty area.
    ExtRowListView* list = h.panel->table()->rowList();
    // A point three pixels above the list's bottom edge lies below the three rows; positionAt
    // returning -1 confirms no row is there.
    const QPoint below(list->width() / 2, list->height() - 3);
    ASSERT_EQ(list->positionAt(below), -1);
    ContextMenuPopup* menu = h.panel->table()->menuLauncher()->openAt(list->mapToGlobal(below));
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (HoverListTile* tile : menu->tiles()) labels << tile->label();
    // In the popup a divider appears as a tile with an empty label.
    EXPECT_EQ(labels, QStringList({"Add a new symbol...", "", "Create a new watchlist...", "Edit watchlist..."}));
    menu->close();
}

TEST(WatchListPanel, BuyFromTheMenuSwitchesTheChartAndOpensTheTicket) {
    WatchListHarness h;
    // The broker is connected and given a USDT balance before open(), so the ticket is opened
    // against a connected account.
    h.market.binance->portfolios = {Portfolio{.name = "Spot", .id = "1", .balances = {{.asset = "USDT", .free = 1000}}}};
    h.market.connect("Binance");
    h.open();
    MenuBuilder builder;
    h.panel->contextMenuBuild(h.panel, builder, h.panel->controller().rows()[1]);  // ETHUSDT
    auto buy = std::find_if(builder.entries.begin(), builder.entries.end(),
                            [&](const CustomContextMenuItem& e) { return e.label.resolve(h.panel) == "Buy..."; });
    ASSERT_NE(buy, builder.entries.end());
    // Choosing Buy makes ETHUSDT the section's current instrument and opens a dialog holding a
    // NewOrderPanel.
    buy->onSelected();
    ExtendedDialog* ticket = h.window.openDialog();
    ASSERT_NE(ticket, nullptr);
    EXPECT_NE(ticket->findChild<NewOrderPanel*>(), nullptr);
    ASSERT_NE(h.section->currentInstrument(), nullptr);
    EXPECT_EQ(h.section->currentInstrument()->ticker().symbol, "ETHUSDT");
    QPointer<ExtendedDialog> closing = ticket;
    ticket->dismiss();
    // Deferred deletes are flushed on each poll because the ticket is deleted later, not inside
    // dismiss(); the QPointer turns null once it is gone.
    EXPECT_TRUE(pumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    })) << "the ticket goes before the market it follows";
}

TEST(WatchListPanel, RowTapSetsTheChartAndDoubleTapOpensANewChartView) {
    WatchListHarness h;
    h.open();
    ExtRowListView* list = h.panel->table()->rowList();
    // A single click on the centre of row 2's box acts at once, because open() set the tap delay
    // to 0.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->boxRect(2).center().toPoint());
    settleEvents();
    ASSERT_NE(h.section->currentInstrument(), nullptr);
    EXPECT_EQ(h.section->currentInstrument()->ticker().symbol, "SOLUSDT");
    const std::size_t views = h.section->chartingViews.size();
    // Each double tap appends a charting view whose instrument is the tapped one.
    h.panel->onTickerDoubleTap(h.btc);
    ASSERT_EQ(h.section->chartingViews.size(), views + 1);
    EXPECT_EQ(h.section->chartingViews.back()->currentInstrument()->ticker().symbol, "BTCUSDT");
}

// A connector whose symbol icons come from the icon service, as the real connectors' do.
class IconConnector final : public BasicBrokerConnector {
public:
    explicit IconConnector(TradingIconsService& icons) : BasicBrokerConnector("Binance"), icons_(icons) {}
    std::optional<QImage> getSymbolIcon(const Ticker& ticker) override {
        // The symbol picture is built by the icon service, which is given the broker's icon at 16
        // pixels.
        return TradingIconsService::symbolImage(&icons_, ticker, getBrokerIcon(16), false);
    }

private:
    TradingIconsService& icons_;
};

TEST(WatchListPanel, AKnownCoinShowsItsPictureOnceItArrivesRepaintingOnlyItsRow) {
    TempSupportFolder home;
    CoinIconStandIn standIn;
    TradingIconsService icons({.settings = {standIn.baseUrl(), true}, .clock = std::make_shared<FakeClock>(), .loadImage = {}});
    BrokersService brokers{{}};
    brokers.addConnector(std::make_unique<IconConnector>(icons));
    brokers.setup();
    Ticker ticker = tickerOf("Binance", "BTCUSDT");
    // Only btc has a base asset and the crypto market; the plain XYZ row at position 0 gives a
    // second row that must not be repainted.
    ticker.baseAsset = "BTC";
    ticker.market = TickerMarket::crypto;
    auto btc = std::make_shared<Instrument>(ticker);
    auto plain = std::make_shared<Instrument>(tickerOf("Binance", "XYZ"));
    auto section = std::make_shared<ChartingSectionContext>();
    section->watchLists = {watchList("Coins", {plain, btc})};
    DialogWindow window(true, AppLocalizations::english(), QSize(420, 400));
    WatchListPanelServices services;
    services.brokers = &brokers;
    services.icons = &icons;
    services.chartingSection = [section] { return section; };
    services.host = &window.host;
    auto* panel = new WatchListPanel(services);
    window.window.scope->setContent(panel);
    settleEvents();
    auto iconOf = [&](int position) -> QImage {
        ExtendedListRow* row = panel->table()->rowList()->rowViewAt(position);
        auto* cell = row ? dynamic_cast<const ExtImageCell*>(row->cell(0)) : nullptr;
        return cell ? cell->image() : QImage();
    };
    EXPECT_EQ(iconOf(1).pixelColor(8, 8).alpha(), 0) << "the transparent logo while the picture loads";
    int updates = 0;
    // Every row change must be at index 1, the btc row, so the arrival of the picture repaints no
    // other row.
    auto watch = panel->controller().listenToRows([&](const ObservableEvent<ExtDataRowPtr>& event) {
        for (const auto& change : event.changes) {
            EXPECT_EQ(change.index, 1u);
            ++updates;
        }
    });
    ASSERT_TRUE(pumpUntil([&] { return iconOf(1).pixelColor(8, 8).alpha() > 0; }));
    const QColor orange = iconOf(1).pixelColor(8, 3);
    EXPECT_GT(orange.red(), orange.blue()) << "Bitcoin's orange disc";
    EXPECT_GE(updates, 1);
}

}  // namespace
}  // namespace zt::test
