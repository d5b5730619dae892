/*
 * Tests the screener grid through ScreenerHarness. The harness lists instruments on a
 * MarketStandIn market, connects each connector that got any, and builds a ScreenerSection over a
 * charting context with one empty watch list and a FakeClock. It then waits until the grid's table
 * exists. The tests check that ticker-stats subscriptions track exactly the rows on screen, and
 * that re-sorts on live updates are throttled on the fake clock. They check that number order
 * matches a Float64Array sort run in Node, and that header taps order rows with ties and missing
 * figures, both inline and on a worker. Header tooltips, change colours, adding to the watch list,
 * list changes and the empty WatchlistsSection are covered too.
 */
#include "pages/workspace/screener/ScreenerGrid.h"
#include "pages/workspace/screener/ScreenerSection.h"

#include "core/formatters/Formatter.h"
#include "models/user_context/ChartingSectionContext.h"
#include "presentation/PresentationFakes.h"
#include "presentation/widgets/datatable/ExtDataTableHeader.h"
#include "presentation/widgets/datatable/ExtendedListRow.h"
#include "presentation/widgets/ticker_selector/MarketStandIn.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <random>
#include <gtest/gtest.h>
#include <set>

namespace zt::test {
namespace {

// A shown screener over the stand-in market with Binance connected and its instruments listed.
struct ScreenerHarness {
    MarketStandIn market;
    std::vector<InstrumentPtr> instruments;
    // The clock is handed to the section, so the re-sort throttle runs on time the test advances.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ChartingSectionContext> section = std::make_shared<ChartingSectionContext>();
    ScopedWindow window{true, AppLocalizations::english()};
    ScreenerSection* screener = nullptr;

    // Symbols are "S" followed by the index padded to five digits, such as S00001, so the order of
    // their text equals the listing order.
    explicit ScreenerHarness(int count, QSize size = QSize(1100, 320))
        : ScreenerHarness(
              [count](MarketStandIn& m, std::vector<InstrumentPtr>& out) {
                  for (int i = 0; i < count; ++i)
                      out.push_back(MarketStandIn::list(m.binance, QStringLiteral("S%1").arg(i, 5, 10, QChar('0'))));
              },
              size) {}

    // The instruments the fill lists; each connector that got some is connected.
    ScreenerHarness(const std::function<void(MarketStandIn&, std::vector<InstrumentPtr>&)>& fill, QSize size) {
        // The fill runs first so the loop below can see which connectors got instruments.
        fill(market, instruments);
        auto list = std::make_shared<WatchListContext>();
        list->name = "Top Crypto";
        section->watchLists = {list};
        for (FakeConnector* connector : {market.binance, market.coinbase, market.alpaca})
            if (!connector->instruments()->isEmpty()) market.connect(connector->getBrokerId());
        // The section gets the broker registry, a closure returning the charting context, and the
        // clock.
        screener = new ScreenerSection({&market.brokers, [s = section] { return s; }, clock});
        window.scope->setContent(screener);
        window.scope->resize(size);
        window.show();
        // The table is made after construction returns, so the harness pumps until it exists.
        // flush then settles the visibility of the first rows.
        EXPECT_TRUE(pumpUntil([&] { return grid().table() != nullptr; }));
        settleEvents();
        flush();
    }

    ScreenerGrid& grid() const { return *screener->grid(); }
    ExtRowListView* list() const { return grid().table()->rowList(); }
    // Tests call this after each scroll, resize or show change, so visibility, and with it the
    // subscriptions, are recomputed before they assert.
    void flush() {
        settleEvents();
        list()->flushVisibility();
    }
    // The symbols of the rows that show at least a pixel, from the list's geometry.
    std::set<QString> visibleSymbols() const {
        std::set<QString> out;
        // A row counts if its rect touches the viewport at all, so partly shown rows are included.
        const QRectF viewport = list()->rect();
        const auto& rows = grid().table()->displayedRows().items();
        for (int p = 0; p < static_cast<int>(rows.size()); ++p)
            if (list()->itemRect(p).intersects(viewport)) out.insert(rows[static_cast<std::size_t>(p)]->as<InstrumentPtr>()->ticker().symbol);
        return out;
    }
    std::set<QString> subscribed() const {
        std::set<QString> out;
        for (const auto& i : grid().subscribedInstruments()) out.insert(i->ticker().symbol);
        return out;
    }
    // Counts the open ticker-stats channels on the connector every numbered harness lists on.
    std::size_t channels() const { return market.binance->tickerStats().channels().size(); }
    // An unknown id throws, so a misspelt column id fails the test instead of sorting by nothing.
    ExtDataColumn& column(const QString& id) const {
        for (const auto& c : grid().controller().columns())
            if (c->id == id) return *c;
        throw std::logic_error("no column");
    }
};

TEST(Screener, SubscriptionsFollowTheRowsOnScreenOnePerPartlyVisibleRowNoneAfterLeaving) {
    ScreenerHarness h(200);
    // The tester warns about any inconsistent model signal while rows move and subscriptions
    // change.
    QAbstractItemModelTester tester(&h.grid().table()->displayedRows(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_FALSE(h.visibleSymbols().empty());
    EXPECT_EQ(h.subscribed(), h.visibleSymbols());
    EXPECT_EQ(h.channels(), h.subscribed().size());
    // Steps of 13 and 7 leave rows cut at the edges; 1000 and -3000 jump far down and then back
    // past the top.
    for (int step : {13, 13, 200, 7, -40, 1000, -3000}) {  // partial rows, jumps and back
        h.list()->scrollBy(step);
        h.flush();
        EXPECT_EQ(h.subscribed(), h.visibleSymbols()) << "after " << step;
        EXPECT_EQ(h.channels(), h.subscribed().size()) << "one subscription per row";
    }
    h.window.scope->resize(1100, 500);  // a taller view shows more rows
    h.flush();
    EXPECT_EQ(h.subscribed(), h.visibleSymbols());

    // Hiding the screener must drop every subscription and close every channel.
    QWidget* other = new QWidget();  // another section is shown in its place
    h.screener->hide();
    other->show();
    h.flush();
    EXPECT_TRUE(h.subscribed().empty());
    EXPECT_EQ(h.channels(), 0u);
    h.screener->show();  // back again: the rows on screen subscribe once more
    h.flush();
    EXPECT_EQ(h.subscribed(), h.visibleSymbols());
    // Deleting the section closes the channels as well.
    delete h.screener;
    EXPECT_EQ(h.channels(), 0u);
    delete other;
}

TEST(Screener, FastStatisticsReSortAtMostOncePer150ms) {
    ScreenerHarness h(2000);
    // The first tap on CHGP sorts by the price-change ratio in ascending order, which the final
    // check relies on.
    h.grid().table()->headerTapped(h.column("CHGP"));
    h.flush();
    const std::vector<InstrumentPtr> shown = h.grid().subscribedInstruments();
    ASSERT_FALSE(shown.empty());
    const int sortsBefore = h.grid().sortCount();
    // The fixed seed 7 makes the update sequence repeatable.
    std::mt19937 random(7);
    for (int tick = 0; tick < 200; ++tick) {  // 100 updates per second for two seconds
        const InstrumentPtr& instrument = shown[random() % shown.size()];
        // random() % 2001 / 1000 - 1 gives ratios from -1 to 1 in steps of 0.001.
        instrument->stats.priceChangeRatio = static_cast<double>(random() % 2001) / 1000.0 - 1.0;
        MarketStandIn::notify(h.market.binance, instrument);
        // Each tick delivers one update and then advances 10 ms, so the 200 ticks span two seconds
        // of clock time.
        deliver();
        h.clock->advance(std::chrono::milliseconds(10));
    }
    h.clock->advance(std::chrono::milliseconds(200));  // the last pending re-sort
    const int sorts = h.grid().sortCount() - sortsBefore;
    // At most one sort per 150 ms over 2000 ms is 2000 / 150 = 13 in integer division, plus one
    // trailing sort: 14.
    EXPECT_LE(sorts, 2000 / 150 + 1);
    EXPECT_GE(sorts, 10) << "it does re-sort while updates come";
    double previous = -std::numeric_limits<double>::infinity();
    // The final order is ascending, so the trailing sort used the last values.
    for (const auto& row : h.grid().controller().rows()) {
        const double value = row->as<InstrumentPtr>()->stats.priceChangeRatio;
        EXPECT_LE(previous, value);
        previous = value;
    }
}

TEST(Screener, NumberOrderEqualsNodesFloat64ArraySort) {
    // Includes -0 twice, both zeros, both infinities, NaN twice and the smallest subnormal, to
    // test sign, infinity and NaN placement.
    const QStringList values = {"3", "-0", "0", "NaN", "-Infinity", "1e-300", "-1e-300", "Infinity", "-0", "2.5",
                                "NaN", "0", "-7", "5e-324"};
    ScreenerHarness h(static_cast<int>(values.size()));
    QAbstractItemModelTester tester(&h.grid().table()->displayedRows(), QAbstractItemModelTester::FailureReportingMode::Warning);
    for (int i = 0; i < values.size(); ++i) {
        const QString& v = values[i];
        h.instruments[static_cast<std::size_t>(i)]->stats.priceChangeRatio =
            v == "NaN" ? std::nan("") : (v == "Infinity" ? INFINITY : (v == "-Infinity" ? -INFINITY : (v == "-0" ? -0.0 : v.toDouble())));
    }
    h.grid().table()->headerTapped(h.column("CHGP"));
    settleEvents();
    // Both sides are printed the same way: named texts for NaN, the zeros and the infinities, and
    // 17 significant digits otherwise. Any mismatch therefore comes from order alone.
    auto text = [](double x) {
        if (std::isnan(x)) return QStringLiteral("NaN");
        if (x == 0) return std::signbit(x) ? QStringLiteral("-0") : QStringLiteral("0");
        if (std::isinf(x)) return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        return QString::number(x, 'g', 17);
    };
    QStringList ours;
    for (const auto& row : h.grid().controller().rows()) ours << text(row->as<InstrumentPtr>()->stats.priceChangeRatio);
    // The script reads the JSON list from stdin, sorts it as a Float64Array, and prints each value
    // with -0, NaN and 0 named. A typed array sorts numerically, with -0 before 0 and NaN at the
    // end.
    const QByteArray output = runNode(
        {"-e", "let s='';process.stdin.on('data',d=>s+=d).on('end',()=>{const a=Float64Array.from(JSON.parse(s).map(Number));"
               "a.sort();console.log(JSON.stringify(Array.from(a,x=>Object.is(x,-0)?'-0':(Number.isNaN(x)?'NaN':"
               "(x===0?'0':x.toPrecision(17))))))})"},
        QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
    QStringList expected;
    for (const auto& v : QJsonDocument::fromJson(output).array()) {
        const QString s = v.toString();
        const bool named = s == "NaN" || s == "0" || s == "-0" || s == "Infinity" || s == "-Infinity";
        // Values other than named ones are parsed again and printed by text, because JavaScript's
        // toPrecision and Qt's 'g' format lay out digits differently.
        expected << (named ? s : text(s.toDouble()));
    }
    ASSERT_EQ(expected.size(), values.size());
    EXPECT_EQ(ours, expected);

    h.grid().table()->headerTapped(h.column("CHGP"));  // descending: the largest gain first
    settleEvents();
    // In descending order both NaN rows come first, then Infinity at index 2.
    EXPECT_TRUE(std::isnan(h.grid().controller().rows()[0]->as<InstrumentPtr>()->stats.priceChangeRatio));
    EXPECT_EQ(h.grid().controller().rows()[2]->as<InstrumentPtr>()->stats.priceChangeRatio, INFINITY);
}

// The texts of the grid's column, in the order shown.
QStringList shownTexts(const ExtendedDataTable& table, const QString& columnId) {
    // Reads through the displayed model, so it sees the order on screen rather than the
    // controller's rows. If several columns share the id, the last one wins.
    const auto& model = table.displayedRows();
    int column = -1;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.columns()[static_cast<std::size_t>(c)].id == columnId) column = c;
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, column), Qt::DisplayRole).toString();
    return out;
}

TEST(Screener, HeaderTapsOrderTheShownRowsWithTiesMissingFiguresAndBothDirections) {
    // Listed out of order; "b" and "C" tie on the change, "Z" and "a" have no change figure,
    // "D" has no figures yet (0), "E" fell to −0. Brokers and categories tie on names.
    struct Row {
        const char* symbol;
        const char* broker;
        TickerMarket market;
        double change;
    };
    const Row rows[] = {{"b", "Binance", TickerMarket::stock, 2},          {"a", "Binance", TickerMarket::crypto, NAN},
                        {"E", "Coinbase", TickerMarket::crypto, -0.0},     {"C", "Coinbase", TickerMarket::stock, 2},
                        {"Z", "Binance", TickerMarket::forex, NAN},        {"A", "Coinbase", TickerMarket::crypto, -1},
                        {"D", "Binance", TickerMarket::stock, 0}};
    struct Case {
        std::vector<const char*> taps;
        QStringList symbols;
    };
    // Each case lists header taps from the initial order and the symbols expected afterwards.
    // Tapping the same header twice reverses the direction.
    const Case cases[] = {
        {{}, {"A", "C", "D", "E", "Z", "a", "b"}},  // by symbol: upper case first
        {{"SYMBOL"}, {"b", "a", "Z", "E", "D", "C", "A"}},
        // Equal changes keep the order they had; −0 before 0; no figure last, first when descending.
        {{"CHG"}, {"A", "E", "D", "C", "b", "Z", "a"}},
        {{"CHG", "CHG"}, {"Z", "a", "C", "b", "D", "E", "A"}},
        // From the change's order: the broker, then the symbol.
        {{"CHG", "BROKER"}, {"D", "Z", "a", "b", "A", "C", "E"}},
        {{"CHG", "BROKER", "BROKER"}, {"E", "C", "A", "b", "a", "Z", "D"}},
        {{"CHG", "CATEGORY"}, {"A", "E", "a", "Z", "C", "D", "b"}},  // crypto, forex, stock
        {{"CHG", "FULLNAME"}, {"A", "C", "D", "E", "Z", "a", "b"}},
        {{"CHG", "ADD"}, {"A", "E", "D", "C", "b", "Z", "a"}},  // no order: the rows stay
    };
    // Sorted at once, and with the keys sorted on a worker thread as for long lists.
    for (const bool offThread : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(offThread ? "off the interface thread" : "at once");
        ScreenerHarness h(
            [&](MarketStandIn& m, std::vector<InstrumentPtr>& out) {
                for (const Row& r : rows) {
                    FakeConnector* connector = QLatin1String(r.broker) == QLatin1String("Binance") ? m.binance : m.coinbase;
                    out.push_back(MarketStandIn::list(connector, r.symbol, "X", r.market, QString(r.symbol) + " name"));
                    out.back()->stats.priceChange = r.change;
                }
            },
            QSize(1100, 320));
        ExtendedDataTableController& controller = h.grid().controller();
        // Only a threshold of 1 may send these seven rows to a worker; with 0 the sort stays
        // inline, as the isSortingOffThread check below expects.
        controller.setOffThreadSortRows(offThread ? 1 : 0);
        const QString taps = QStringList(c.taps.begin(), c.taps.end()).join(", ");
        for (const char* tap : c.taps) {
            const QStringList before = shownTexts(*h.grid().table(), "SYMBOL");
            h.grid().table()->headerTapped(h.column(tap));
            // These checks run only while a worker sort is still pending after the tap.
            if (controller.isSortingOffThread()) {
                EXPECT_TRUE(offThread);
                EXPECT_EQ(shownTexts(*h.grid().table(), "SYMBOL"), before) << "the rows wait for the sorted order";
                ReorderableColumnCell* title = h.grid().table()->header()->group(tap)->titleBox();
                EXPECT_EQ(title->arrow(), std::optional<bool>(controller.ascending())) << "the arrow turns at once";
            }
            // Each tap must finish before the next one, so the next sort starts from the order the
            // last one produced.
            ASSERT_TRUE(pumpUntil([&] { return !controller.isSortingOffThread(); }));
            settleEvents();
        }
        const ExtendedDataTable& table = *h.grid().table();
        EXPECT_EQ(shownTexts(table, "SYMBOL"), c.symbols) << taps.toStdString();
        // Only the single CHG tap also checks the formatted change texts.
        if (taps != "CHG") continue;
        const Formatter::PriceOptions price{6, true, std::nullopt};
        QStringList changes;
        // The expected texts follow the sorted changes, -1, -0, 0, 2, 2, NaN, NaN, formatted the
        // way the column is checked to show them.
        for (double v : {-1.0, -0.0, 0.0, 2.0, 2.0, double(NAN), double(NAN)}) changes << Formatter::formatPrice(v, price);
        EXPECT_EQ(shownTexts(table, "CHG"), changes);
    }
}

TEST(Screener, StatisticsHeadersSayTheSortCoversTheArrivedFigures) {
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
        ScreenerHarness h(3);
        // The localization changes after the window is shown, so the tooltips must follow the
        // switch.
        h.window.scope->setLocalizations(*texts);
        settleEvents();
        ExtDataTableHeader* header = h.grid().table()->header();
        for (const char* id : {"LAST", "CHG", "CHGP", "VOL"}) {
            ReorderableColumnCell* box = header->group(id)->titleBox();
            // A ToolTip help event at the box's centre is what Qt sends on hover; the text shown
            // is read back from QToolTip.
            QHelpEvent hover(QEvent::ToolTip, box->rect().center(), box->mapToGlobal(box->rect().center()));
            QApplication::sendEvent(box, &hover);
            EXPECT_EQ(QToolTip::text(), ScreenerTexts::sortsArrivedFigures.in(*texts)) << id;
            QToolTip::hideText();
        }
        // Headers of non-statistic columns carry no tooltip.
        EXPECT_TRUE(header->group("SYMBOL")->toolTip().isEmpty());
    }
}

TEST(Screener, ValueShadesFollowTheChangeAndTheSelection) {
    const QColor row(0x11, 0x22, 0x33);
    struct Case {
        double change;
        bool selected;
        QRgb expected;
    };
    // Positive and negative changes each have their own colour, with a different one when the row
    // is selected. NaN takes the negative colours. A zero change keeps the row colour whether the
    // row is selected or not.
    const Case cases[] = {{0.5, false, 0xFF2E7D32}, {0.5, true, 0xFF1B5E20}, {-0.5, false, 0xFFC62828},
                          {-0.5, true, 0xFFB71C1C}, {std::nan(""), false, 0xFFC62828}, {0.0, false, row.rgba()},
                          {0.0, true, row.rgba()}};
    for (const Case& c : cases)
        EXPECT_EQ(screenerValueColor(c.change, c.selected, row).rgba(), c.expected) << c.change << " " << c.selected;

    ScreenerHarness h(3);  // as drawn: the selected row's LAST cell takes the darker green
    h.instruments[1]->stats.priceChange = 0.5;
    // Notifying listeners after the selection makes the rows redraw with the selected style.
    h.grid().controller().setSelectedRowIndex(1);
    h.grid().controller().notifyListeners();
    settleEvents();
    ExtendedListRow* view = h.list()->rowViewAt(1);
    ASSERT_NE(view, nullptr);
    // Cell 6 is the LAST value and cell 1 the symbol text.
    auto* last = dynamic_cast<const ExtTextCell*>(view->cell(6));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->style().qcolor().rgba(), 0xFF1B5E20);
    auto* symbol = dynamic_cast<const ExtTextCell*>(view->cell(1));
    ASSERT_NE(symbol, nullptr);
    EXPECT_NE(symbol->style().qcolor().rgba(), 0xFF1B5E20u) << "texts keep the row colour";
}

TEST(Screener, AddPutsTheRowsInstrumentOnTheCurrentWatchListOnce) {
    ScreenerHarness h(3);
    // The button in row 1, column 11 adds that row's instrument to the first watch list.
    ASSERT_TRUE(clickCellButton(*h.grid().table(), 1, 11));
    // A separately made instrument with the same ticker counts as the same one, so the list still
    // holds one entry.
    h.grid().onAddTicker(std::make_shared<Instrument>(h.instruments[1]->ticker()));  // an equal instrument
    const auto& symbols = h.section->watchLists[0]->symbols;
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->ticker().symbol, "S00001");
}

TEST(Screener, ListChangesKeepRowsSelectionAndAnEmptyMarketShowsTheHeaderOnly) {
    {
        ScreenerHarness h(5);
        QAbstractItemModelTester tester(&h.grid().table()->displayedRows(), QAbstractItemModelTester::FailureReportingMode::Warning);
        h.grid().controller().setSelectedRowIndex(3);
        MarketStandIn::list(h.market.binance, "A0");  // sorts first
        settleEvents();
        // Listing a new instrument on the connector adds a row without any other call.
        EXPECT_EQ(h.grid().table()->displayedRows().rowCount(), 6);
        ASSERT_NE(h.grid().controller().selectedRow(), nullptr);
        // The selection follows the instrument, not the index: it still points at S00003 after the
        // new first row moved it down.
        EXPECT_EQ(h.grid().controller().selectedRow()->as<InstrumentPtr>()->ticker().symbol, "S00003");
        // Removing the instrument from the connector's list removes its row.
        h.market.binance->instruments()->removeAt(0);
        settleEvents();
        EXPECT_EQ(h.grid().table()->displayedRows().rowCount(), 5);
    }
    // With no instruments no connector is connected, yet the table still shows its header.
    ScreenerHarness empty(0);
    EXPECT_EQ(empty.grid().table()->displayedRows().rowCount(), 0);
    EXPECT_TRUE(empty.grid().table()->header()->isVisible());
}

TEST(WatchlistsSection, IsAnEmptyGridOfTwoColumns) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* section = new WatchlistsSection();
    window.scope->setContent(section);
    window.scope->resize(900, 600);
    window.show();
    EXPECT_TRUE(section->items().empty());
    // The 900-pixel width over 200 gives a ratio of 4.5.
    EXPECT_DOUBLE_EQ(section->tileAspectRatio(), 900 / 200.0);
}

}  // namespace
}  // namespace zt::test
