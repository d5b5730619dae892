/*
 * Tests for the journal section of a workspace page: how it finds or appends its stored context,
 * shows and stores the default gadget layout, adds gadgets from a localized catalogue dialog,
 * resets, and restarts its analysis on broker and account changes. A JournalFixture builds a user
 * context with one chart page and places the section in a dialog window. The fixture drives the
 * section through a GadgetFixture engine, whose fake clock and sources control analysis timing,
 * connection and failure. Helpers place catalogue items at given cells, give the settings text
 * each fresh gadget writes, fill a three-month history and check that no visible text is clipped.
 * The screenshot tests save images for each theme and language to the screenshot folder.
 */
#include "pages/workspace/journal/JournalSection.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "pages/workspace/journal/JournalEditableLayoutItemFactory.h"
#include "presentation/gadgets/GadgetFilterBar.h"
#include "presentation/gadgets/GadgetJournalAssets.h"
#include "presentation/gadgets/GadgetJournalMetric.h"
#include "presentation/gadgets/JournalGadgetSettings.h"
#include "presentation/gadgets/GadgetStateViews.h"
#include "presentation/gadgets/GadgetTestSupport.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/editable_layout/DragActions.h"
#include "presentation/widgets/editable_layout/EditableItemCreatePanel.h"
#include "presentation/widgets/editable_layout/EditableLayout.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"
#include "presentation/widgets/editable_layout/EditableLayoutTestSupport.h"
#include "services/brokers/BrokersTestSupport.h"
#include "support/AsyncTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// Builds the catalogue entry at that position and moves it to cell (x, y), keeping the factory's
// width and height. Going by the key order checked below, index 0 is the filter bar, 1 realized
// PnL, 3 win rate, 6 trades count, 7 trends and 15 drawdown.
EditableLayoutItemPtr gadgetAt(int index, int x, int y) {
    auto item = JournalEditableLayoutItemFactory::makeItem(JournalEditableLayoutItemFactory::catalogue().at(index));
    item->x = x;
    item->y = y;
    return item;
}

// A journal section shown in a window, over a workspace whose chart page holds one journal, and
// the journal engine over a fake broker at 20 June 2024, 10:00.
struct JournalFixture {
    // The prepare hook runs on the engine before the section exists, so a fake setting such as a
    // disconnected source, a bad currency or a transactions delay already holds for the first
    // analysis.
    JournalFixture(bool dark, const AppLocalizations& texts, std::vector<EditableLayoutItemPtr> stored = {},
                   QString id = QStringLiteral("journal-1"), QSize size = QSize(1000, 560),
                   std::function<void(GadgetFixture&)> prepare = {})
        : window(dark, texts, size) {
        if (prepare) prepare(engine);
        auto page = std::make_shared<ChartPageContext>();
        stored_ = std::make_shared<JournalSectionContext>();
        // The stored context's id is always journal-1, whatever id the section gets, so passing
        // another id makes the section miss this context and append its own.
        stored_->id = QStringLiteral("journal-1");
        stored_->layoutItems = std::move(stored);
        page->sectionsContexts.push_back(stored_);
        user.pagesContexts.push_back(page);
        // The section gets a callback returning the user context, the window's host, the engine's
        // analysis and its fake clock; unlike the broker tests further down, no broker event
        // stream is passed here.
        section = new JournalSection(id, {[this]() -> UserContext& { return user; }, window.host, &engine.analysis,
                                          engine.clock});
        window.window.scope->setContent(section);
        // Lets the section lay out and build its gadgets before any test inspects them.
        QApplication::processEvents();
    }

    // Looks the chart page up on each call; the constructor always pushes one, so the result is
    // never null here.
    std::vector<SectionContextPtr>& sections() { return user.findPageContext<ChartPageContext>()->sectionsContexts; }
    EditableLayout* grid() const { return section->gadgets()->layout(); }
    template <typename Gadget>
    QList<Gadget*> gadgets() const {
        // findChildren searches recursively, so gadgets nested at any depth under the section are
        // returned.
        return section->findChildren<Gadget*>();
    }

    // Declared before the window and the user context, so it is built first and destroyed last of
    // the members.
    GadgetFixture engine;
    DialogWindow window;
    UserContext user;
    // Shared with the page, so tests can see what the section writes back into the stored layout.
    std::shared_ptr<JournalSectionContext> stored_;
    JournalSection* section = nullptr;
};

// Used only to name the screenshot files, as in dark_ followed by the code.
QString languageName(const AppLocalizations& texts) { return texts.languageCode(); }

// The settings text of a fresh item once its gadget has shown: empty, but for the chart, entries
// and distribution gadgets, which write their defaults at their first build.
QString journalDefaultStatus(const QString& type) {
    // These are expected values written out here, not read from the gadgets: the spots and
    // distribution defaults come from the shared helpers, and the three period-based gadgets get
    // literal JSON with month as the range unit. A change to a gadget's first-build defaults must
    // be mirrored here.
    if (type == QLatin1String("GadgetJournalAnalysisSpots")) return journalSpotTypesStatus(journalAllSpotTypes());
    if (type == QLatin1String("GadgetJournalDistribution"))
        return journalDistributionStatus(journalDistributionChoices().front());
    if (type == QLatin1String("GadgetJournalMetricsTrends"))
        return QStringLiteral("{\"metric\":\"realized_pnl\", \"aggregate\":\"sum\", \"datesRangeUnit\": \"month\"}");
    if (type == QLatin1String("GadgetJournalMetricsPerPeriod"))
        return QStringLiteral("{\"metric\":\"realized_pnl\", \"datesRangeUnit\": \"month\"}");
    if (type == QLatin1String("GadgetJournalDrawdown"))
        return QStringLiteral("{\"metric\":\"drawdown_relative\", \"aggregate\":\"value\", \"datesRangeUnit\": \"month\"}");
    return {};
}

// Every text of the view shows whole.
void expectNoClippedText(QWidget* root) {
    // Hidden views are skipped; SCOPED_TRACE names the text of a failing view, and both its width
    // and height hints must fit.
    for (TextView* text : root->findChildren<TextView*>()) {
        if (!text->isVisible()) continue;
        SCOPED_TRACE(text->text().toStdString());
        EXPECT_LE(text->sizeHint().width(), text->width());
        EXPECT_LE(text->sizeHint().height(), text->height());
    }
    // Metric tiles are checked by their neededWidth against their width, with their title in the
    // trace; only width is compared for them.
    for (JournalMetricTile* tile : root->findChildren<JournalMetricTile*>()) {
        if (!tile->isVisible()) continue;
        SCOPED_TRACE(tile->face().title.toStdString());
        EXPECT_LE(tile->neededWidth(), tile->width());
    }
}

// Three months of a journal: trades, fees, a deposit, a withdrawal and dividends.
void journalFixtureHistory(GadgetFixture& engine) {
    const char* symbols[] = {"AAPL", "MSFT", "TSLA", "NVDA", "AMZN"};
    for (int i = 0; i < 30; ++i) {
        // Entry prices step by 3 from 100 to 118 and exits add ((i * 37) % 23) - 9, between -9 and
        // +13, so the history mixes wins and losses; for i = 1, entry 103 and exit 103 + 14 - 9 =
        // 108.
        const int entry = 100 + (i % 7) * 3;
        const int exit = entry + ((i * 37) % 23) - 9;
        // Symbols cycle through the five tickers; the last argument runs from 90 for the first
        // trade down to 3 for the thirtieth.
        engine.addTrade(QString::fromLatin1(symbols[i % 5]), QString::number(entry), QString::number(exit), 90 - i * 3);
    }
    // One day in milliseconds; each transaction below is dated daysBack days before the fake
    // clock's current time.
    const qint64 day = 86'400'000;
    const qint64 now = engine.clock->nowMs();
    auto transaction = [&](TransactionType type, double amount, qint64 daysBack, const char* symbol) {
        Transaction t;
        t.type = type;
        t.symbol = QString::fromLatin1(symbol);
        t.amountCurrency = QStringLiteral("USD");
        t.amount = BigFloat::num(amount);
        t.datetime = QDateTime::fromMSecsSinceEpoch(now - daysBack * day);
        engine.sources->transactionList.push_back(t);
    };
    // The deposit, 95 days back, is the oldest transaction; withdrawals and fees carry negative
    // amounts.
    transaction(TransactionType::deposit, 5000, 95, "");
    transaction(TransactionType::withdrawal, -800, 40, "");
    // Six AAPL fees of -2.5, -3.5 and so on to -7.5, at 85, 71, 57, 43, 29 and 15 days back.
    for (int i = 0; i < 6; ++i) transaction(TransactionType::feeOrCommission, -2.5 - i, 85 - i * 14, "AAPL");
    transaction(TransactionType::dividend, 12, 60, "MSFT");
    transaction(TransactionType::dividend, 7.5, 20, "AAPL");
}

}  // namespace

TEST(JournalSection, FindsItsContextOrAppendsOneWithTheDefaultGadgets) {
    // This section is given the stored id, so it takes that context and its single item unchanged.
    JournalFixture stored(true, AppLocalizations::english(), {gadgetAt(3, 0, 0)});
    EXPECT_EQ(stored.section->context(), stored.stored_);
    EXPECT_EQ(stored.stored_->layoutItems.size(), 1u) << "a stored layout is used as it is";
    EXPECT_EQ(stored.sections().size(), 1u);

    // A section whose context is missing gets a new one under the id it looked for, with the
    // defaults; the next section of that id finds it instead of appending another.
    JournalFixture fresh(true, AppLocalizations::english(), {}, QStringLiteral("journal-2"));
    // The fresh fixture's page holds the stored journal-1 context plus the journal-2 one the
    // section appended after it.
    ASSERT_EQ(fresh.sections().size(), 2u);
    EXPECT_EQ(fresh.sections()[1], fresh.section->context());
    EXPECT_EQ(fresh.section->context()->id, QStringLiteral("journal-2"));
    EXPECT_EQ(fresh.section->controller().items().size(), JournalEditableLayoutItemFactory::defaultLayout().size());
    // This second section gets only the user callback and host; it must still resolve journal-2 by
    // id and reuse the appended context rather than append another.
    JournalSection again(QStringLiteral("journal-2"), {[&]() -> UserContext& { return fresh.user; }, fresh.window.host});
    EXPECT_EQ(again.context(), fresh.section->context());
    EXPECT_EQ(fresh.sections().size(), 2u);
    // Serializing the user context proves the shared context appears once in the stored document,
    // not merely once in memory.
    const Json document = fresh.user.toJson({});
    int journals = 0;
    for (const Json& section : document["pagesContexts"][0]["sectionsContexts"])
        journals += section["id"] == "journal-2";
    EXPECT_EQ(journals, 1) << "the stored document holds the journal once";
    EXPECT_EQ(JournalSection::viewKey(QStringLiteral("journal-2")), QStringLiteral("journal_section_journal-2"));
}

// With no stored items the controller shows the defaults, yet the stored context stays empty, so
// an untouched default layout isn't written back.
TEST(JournalSection, AnEmptyStoredLayoutShowsTheDefaultsAndStaysEmptyUntilTheFirstChange) {
    JournalFixture journal(true, AppLocalizations::english());
    EXPECT_TRUE(journal.stored_->layoutItems.empty());
    const auto& items = journal.section->controller().items();
    ASSERT_EQ(items.size(), 16u);
    // The table's places: a grid 45 cells wide and 24 high without overlap.
    const std::vector<std::tuple<QString, QRect>> expected = {
        {"GadgetFilterBar", QRect(0, 0, 20, 1)},           {"GadgetJournalMetric", QRect(0, 1, 5, 1)},
        {"GadgetJournalMetric", QRect(5, 1, 5, 1)},        {"GadgetJournalMetric", QRect(10, 1, 5, 1)},
        {"GadgetJournalMetric", QRect(15, 1, 5, 1)},       {"GadgetJournalMetric", QRect(20, 1, 5, 1)},
        {"GadgetJournalMetric", QRect(25, 1, 5, 1)},       {"GadgetJournalMetricsTrends", QRect(0, 2, 15, 8)},
        {"GadgetJournalMetricsPerPeriod", QRect(15, 2, 15, 8)}, {"GadgetJournalAssets", QRect(30, 0, 15, 4)},
        {"GadgetJournalProfitableTickers", QRect(30, 11, 15, 4)}, {"GadgetJournalAnalysisSpots", QRect(0, 10, 30, 14)},
        {"GadgetJournalMetric", QRect(20, 0, 5, 1)},       {"GadgetJournalMetric", QRect(25, 0, 5, 1)},
        {"GadgetJournalDistribution", QRect(30, 15, 15, 9)}, {"GadgetJournalDrawdown", QRect(30, 4, 15, 7)},
    };
    // bounds is the union of every item's cells; together with the pairwise intersection checks it
    // shows the sixteen items span exactly 45 by 24 cells with no overlap.
    QRect bounds;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->type, std::get<0>(expected[i]));
        const QRect cells(items[i]->x, items[i]->y, items[i]->width, items[i]->height);
        EXPECT_EQ(cells, std::get<1>(expected[i]));
        // Each item already carries the settings text its gadget wrote on first build, as
        // journalDefaultStatus expects.
        EXPECT_EQ(items[i]->statusAsString, journalDefaultStatus(items[i]->type));
        bounds |= cells;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(cells.intersects(QRect(items[j]->x, items[j]->y, items[j]->width, items[j]->height))) << j;
    }
    EXPECT_EQ(bounds, QRect(0, 0, 45, 24));
    EXPECT_EQ(items[1]->parameter, QStringLiteral("AnalysisMetrics.realized_pnl"));
    EXPECT_EQ(items[12]->parameter, QStringLiteral("AnalysisMetrics.biggest_profit"));
    // Metric tiles cap their width at 5 cells, while the filter bar's maxWidth is unset.
    EXPECT_EQ(items[1]->maxWidth, 5);
    EXPECT_FALSE(items[0]->maxWidth);

    // Switching the edit mode is a change: the context takes the grid's items.
    journal.section->controller().setEditing(true);
    // After the change the stored context holds the same item objects as the grid, not copies, as
    // the pointer comparison checks.
    EXPECT_EQ(journal.stored_->layoutItems.size(), 16u);
    EXPECT_EQ(journal.stored_->layoutItems.front(), items.front());
}

TEST(JournalSection, AddingFromTheCatalogueDialogPlacesAndStoresTheGadget) {
    JournalFixture journal(true, AppLocalizations::english(), {gadgetAt(0, 0, 0)});
    // Counts layoutStored emissions, so the test can check that adding a gadget stores the layout.
    QSignalSpy stored(journal.section, &JournalSection::layoutStored);
    // The edit button switches the controller into editing and relabels itself Save layout.
    click(journal.section->gadgets()->editButton());
    EXPECT_TRUE(journal.section->controller().isEditing());
    EXPECT_EQ(journal.section->gadgets()->editButton()->text(), QStringLiteral("Save layout"));

    click(journal.section->gadgets()->addButton());
    QPointer<ExtendedDialog> dialog = journal.window.openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options().width, 400);
    EXPECT_EQ(dialog->options().height, 400);
    auto* panel = dialog->findChild<EditableItemCreatePanel*>();
    ASSERT_TRUE(panel);
    // The panel lists every one of the sixteen catalogue entries.
    ASSERT_EQ(panel->entries().size(), 16u);

    // A click outside leaves the dialog open.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    QApplication::processEvents();
    ASSERT_TRUE(dialog && !dialog->isClosed());

    // Entry 3 is Win Rate in English, the same position as gadgetAt(3).
    ClickableItem* winRate = panel->entries()[3];
    EXPECT_EQ(winRate->text(), QStringLiteral("Win Rate"));
    click(winRate);
    // Two Adds with one selection make two distinct items, three in all with the filter bar.
    click(panel->addButton());
    click(panel->addButton());
    const auto& items = journal.section->context()->layoutItems;
    ASSERT_EQ(items.size(), 3u) << "the same gadget can be added twice";
    EXPECT_NE(items[1], items[2]);
    EXPECT_EQ(items[1]->type, QStringLiteral("GadgetJournalMetric"));
    EXPECT_EQ(items[1]->parameter, QStringLiteral("AnalysisMetrics.win_rate"));
    // The first added item sits where the controller's placement rule puts a gadget of its size
    // next to the filter bar alone.
    EXPECT_EQ(QPoint(items[1]->x, items[1]->y),
              EditableLayoutController::placementFor({items[0]}, items[1]->width, items[1]->height));
    EXPECT_GE(stored.count(), 1);
    EXPECT_TRUE(dialog && !dialog->isClosed()) << "the dialog stays open after Add";

    click(panel->closeButton());
    // Closing may finish later, so the test pumps events until the dialog is closed or the
    // QPointer has gone null.
    EXPECT_TRUE(pumpUntil([&] { return !dialog || dialog->isClosed(); }));
}

TEST(JournalSection, CatalogueKeysFollowTheLanguageAndAnUnknownKeyFails) {
    const AppLocalizations* texts = &AppLocalizations::french();
    // The factory reads the language through this callback at each call, so repointing texts
    // changes its keys without a new factory.
    JournalEditableLayoutItemFactory factory([&texts]() -> const AppLocalizations& { return *texts; });
    const QStringList french = factory.getKeys();
    ASSERT_EQ(french.size(), 16);
    EXPECT_EQ(french[4], QStringLiteral("Équité"));
    EXPECT_EQ(factory.createEditableLayoutItem(QStringLiteral("Équité"))->parameter,
              QStringLiteral("AnalysisMetrics.equity"));
    try {
        factory.createEditableLayoutItem(QStringLiteral("Equity"));
        FAIL() << "an English key is unknown in French";
    } catch (const std::invalid_argument& error) {
        // The error text carries the refused key after the Unknown key prefix.
        EXPECT_STREQ(error.what(), "Unknown key: Equity");
    }
    // Shared keys.
    EXPECT_EQ(factory.createEditableLayoutItem(QStringLiteral("Distribution"))->type,
              QStringLiteral("GadgetJournalDistribution"));
    EXPECT_EQ(factory.createEditableLayoutItem(QStringLiteral("Drawdown"))->type, QStringLiteral("GadgetJournalDrawdown"));
    texts = &AppLocalizations::spanish();
    EXPECT_EQ(factory.createEditableLayoutItem(QStringLiteral("Tickers rentables"))->type,
              QStringLiteral("GadgetJournalProfitableTickers"));
    EXPECT_EQ(factory.createEditableLayoutItem(QStringLiteral("Drawdown"))->type, QStringLiteral("GadgetJournalDrawdown"));
    texts = &AppLocalizations::english();
    // The English keys follow the catalogue order, the same order the panel entries and gadgetAt
    // indices use.
    EXPECT_EQ(factory.getKeys(),
              (QStringList{"Filter Bar", "Realized PnL", "Average PnL", "Win Rate", "Equity", "Unrealized PnL",
                           "Trades Count", "Trends", "Metrics Per Period", "Assets", "Profitable Tickers",
                           "Analysis Spots", "Biggest Profit", "Biggest Loss", "Distribution", "Drawdown"}));
    EXPECT_EQ(factory.createEditableLayoutItem(QStringLiteral("Distribution"))->type,
              QStringLiteral("GadgetJournalDistribution"));
}

TEST(JournalSection, AKeyChosenBeforeALanguageSwitchIsRefusedInThePanel) {
    JournalFixture journal(true, AppLocalizations::english(), {gadgetAt(0, 0, 0)});
    click(journal.section->gadgets()->addButton());
    QPointer<ExtendedDialog> dialog = journal.window.openDialog();
    ASSERT_TRUE(dialog);
    auto* panel = dialog->findChild<EditableItemCreatePanel*>();
    ASSERT_TRUE(panel);
    // Entry 4 is Equity in English; it is selected before the language changes.
    click(panel->entries()[4]);
    journal.window.window.scope->setLocalizations(AppLocalizations::french());
    QApplication::processEvents();
    EXPECT_EQ(panel->entries()[4]->text(), QStringLiteral("Équité")) << "the keys are taken afresh";
    click(panel->addButton());
    // The panel retranslates its entries but keeps the key selected earlier, so Add fails with the
    // factory's error and no item is added.
    EXPECT_EQ(panel->errorText(), QStringLiteral("Unknown key: Equity"));
    EXPECT_EQ(journal.section->controller().items().size(), 1u);
    // Choosing the entry again picks up the French key; Add then succeeds and clears the error.
    click(panel->entries()[4]);
    click(panel->addButton());
    EXPECT_EQ(journal.section->controller().items().size(), 2u);
    EXPECT_EQ(panel->errorText(), QString());
    click(panel->closeButton());
}

TEST(JournalSection, ResetPutsTheDefaultsBackAtOnceAndStartsOneAnalysis) {
    // A stored equity tile at (3, 3) with custom settings, so the reset can be seen to drop both
    // the item and its settings.
    auto stored = gadgetAt(4, 3, 3);
    stored->statusAsString = QStringLiteral("{\"metric\":\"dividend\"}");
    JournalFixture journal(true, AppLocalizations::english(), {stored});
    journal.section->controller().setEditing(true);
    // Baseline taken after entering edit mode, so only the reset's analysis is counted.
    const int analyses = journal.section->analysisCount();
    click(journal.section->gadgets()->resetButton());
    const auto& items = journal.section->context()->layoutItems;
    ASSERT_EQ(items.size(), 16u);
    // No confirmation dialog opens, and the defaults are back right after the click.
    EXPECT_EQ(journal.window.root()->findChildren<ExtendedDialog*>().size(), 0) << "no question is asked";
    for (const auto& item : items) {
        EXPECT_NE(item, stored);
        EXPECT_EQ(item->statusAsString, journalDefaultStatus(item->type));
    }
    // Reset keeps edit mode on and starts exactly one new analysis.
    EXPECT_TRUE(journal.section->controller().isEditing());
    EXPECT_EQ(journal.section->analysisCount(), analyses + 1);
}

TEST(JournalSection, ABrokerConnectingOrLeavingStartsANewAnalysisWhileShown) {
    GadgetFixture engine;
    BroadcastStream<BrokersServiceEventType> brokers;
    DialogWindow window(true, AppLocalizations::english(), QSize(800, 400));
    UserContext user;
    user.pagesContexts.push_back(std::make_shared<ChartPageContext>());
    // The fifth argument is the broker event stream the section listens to.
    auto* section = new JournalSection(QStringLiteral("journal-1"), {[&user]() -> UserContext& { return user; },
                                                                      window.host, &engine.analysis, engine.clock,
                                                                      &brokers});
    window.window.scope->setContent(section);
    QApplication::processEvents();
    const int analyses = section->analysisCount();
    brokers.post(BrokersServiceEventType::onDisconnected);
    // Delivery happens through the event loop, so the test pumps until the new analysis is
    // counted.
    ASSERT_TRUE(pumpUntil([&] { return section->analysisCount() == analyses + 1; }));
    section->hide();
    brokers.post(BrokersServiceEventType::onConnected);
    QApplication::processEvents();
    // Two passes give any queued delivery time to run; a hidden section still must not start an
    // analysis.
    QApplication::processEvents();
    EXPECT_EQ(section->analysisCount(), analyses + 1) << "a hidden section analyses when shown again";
    section->show();
    // Showing starts the deferred analysis at once, with no event pumping between show and the
    // check.
    EXPECT_EQ(section->analysisCount(), analyses + 2);
}

TEST(JournalSection, AnotherAccountStartsOneAnalysisThatSupersedesTheRunningOne) {
    GadgetFixture engine;
    engine.addTrade(QStringLiteral("AAPL"), QStringLiteral("100"), QStringLiteral("110"), 3);
    engine.addTrade(QStringLiteral("MSFT"), QStringLiteral("200"), QStringLiteral("190"), 2);
    // A 5-second transactions delay on the fake clock keeps the first analysis running while the
    // account changes.
    engine.sources->transactionsDelay = std::chrono::seconds(5);
    BrokersService brokers{{}};
    auto alpaca = std::make_unique<FakeConnector>(QStringLiteral("Alpaca"));
    alpaca->portfolios = {Portfolio{.name = "Paper", .id = "PA1"}, Portfolio{.name = "Live", .id = "LV1"}};
    const std::vector<Portfolio> accounts = alpaca->portfolios;
    brokers.addConnector(std::move(alpaca));
    brokers.setup();
    // Connecting selects the first portfolio, PA1, which the next assert checks.
    await(brokers.connectBroker(QStringLiteral("Alpaca")));
    ASSERT_EQ(await(brokers.getPortfolio())->id, "PA1");

    DialogWindow window(true, AppLocalizations::english(), QSize(800, 400));
    UserContext user;
    user.pagesContexts.push_back(std::make_shared<ChartPageContext>());
    // A single trades count tile makes the shown analysis result easy to read.
    auto tradesTile = gadgetAt(6, 0, 0);
    ASSERT_TRUE(tradesTile->parameter && tradesTile->parameter->endsWith(QStringLiteral("trades_count")));
    auto journal = std::make_shared<JournalSectionContext>();
    journal->id = QStringLiteral("journal-1");
    journal->layoutItems = {tradesTile};
    user.findPageContext<ChartPageContext>()->sectionsContexts.push_back(journal);
    auto* section = new JournalSection(QStringLiteral("journal-1"), {[&user]() -> UserContext& { return user; },
                                                                      window.host, &engine.analysis, engine.clock,
                                                                      &brokers.events()});
    window.window.scope->setContent(section);
    QApplication::processEvents();
    const int analyses = section->analysisCount();
    // Keeps the first analysis so the test can run it to completion after the newer one.
    const PendingAnalysisPtr running = engine.analysis.pendingAnalysis();
    ASSERT_FALSE(running->isFinished());

    // The live account has one more trade; its analysis ends before the running one.
    engine.addTrade(QStringLiteral("TSLA"), QStringLiteral("50"), QStringLiteral("60"), 1);
    engine.sources->transactionsDelay = std::chrono::seconds(1);
    await(brokers.setPortfolio(accounts[1]));
    ASSERT_TRUE(pumpUntil([&] { return section->analysisCount() == analyses + 1; }));
    QApplication::processEvents();
    EXPECT_EQ(section->analysisCount(), analyses + 1) << "one analysis per change";
    while (!running->isFinished() && engine.clock->advanceToNextSleep()) QApplication::processEvents();
    QApplication::processEvents();
    auto tiles = section->findChildren<GadgetJournalMetric*>();
    ASSERT_EQ(tiles.size(), 1);
    ASSERT_TRUE(tiles.front()->tile());
    // The tile shows 3, the newer result with the TSLA trade, even though the older analysis
    // finished after it.
    EXPECT_EQ(tiles.front()->tile()->face().value, QStringLiteral("3")) << "the earlier analysis, ending last, is not shown";

    // The same account again: nothing; another one while hidden: at the next show.
    await(brokers.setPortfolio(accounts[1]));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(section->analysisCount(), analyses + 1);
    section->hide();
    // A change while hidden is held back until the section is shown again.
    await(brokers.setPortfolio(accounts[0]));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(section->analysisCount(), analyses + 1);
    section->show();
    EXPECT_EQ(section->analysisCount(), analyses + 2);
    // Drains the last analysis so nothing is still running when the test's locals are destroyed.
    while (!engine.analysis.pendingAnalysis()->isFinished() && engine.clock->advanceToNextSleep())
        QApplication::processEvents();
}

TEST(JournalSection, GadgetsFollowTheAnalysisStates) {
    // Not connected: the analysis gadgets say so; the filter bar does not.
    JournalFixture offline(true, AppLocalizations::english(), {}, QStringLiteral("journal-1"), QSize(1400, 700),
                           [](GadgetFixture& engine) { engine.sources->isConnected = false; });
    // Even disconnected, the section has started at least one analysis.
    ASSERT_GE(offline.section->analysisCount(), 1);
    const auto errors = offline.section->findChildren<GadgetErrorView*>();
    ASSERT_FALSE(errors.isEmpty());
    for (GadgetErrorView* error : errors)
        EXPECT_EQ(error->message(), QStringLiteral("To access the trading journal, please log in to a broker."));
    auto bars = offline.gadgets<GadgetFilterBar>();
    ASSERT_EQ(bars.size(), 1);
    // The filter bar holds no error view at all.
    EXPECT_FALSE(bars.front()->findChild<GadgetErrorView*>());
    // The metric tiles are 5 cells wide, under 300 px: the icon alone.
    QApplication::processEvents();
    for (auto* tile : offline.gadgets<GadgetJournalMetric>()) {
        auto* error = tile->findChild<GadgetErrorView*>();
        ASSERT_TRUE(error);
        // The streamed values show the sizes if the check fails.
        EXPECT_FALSE(error->showsText()) << error->width() << " " << tile->width() << " " << tile->isVisible();
    }

    // An analysis failing: "Analysis Error detected".
    JournalFixture failing(true, AppLocalizations::english(), {}, QStringLiteral("journal-1"), QSize(1400, 700),
                           [](GadgetFixture& engine) { engine.sources->currency = QStringLiteral("XXX"); });
    // The assets gadget reads the account, not the analysis: without one it asks for a log-in.
    for (GadgetErrorView* error : failing.section->findChildren<GadgetErrorView*>()) {
        bool ofAssets = false;
        // Walks up the parents to find whether this error view lies inside the assets gadget,
        // which is held to other rules.
        for (QWidget* w = error; w && !ofAssets; w = w->parentWidget()) ofAssets = qobject_cast<GadgetJournalAssets*>(w);
        if (!ofAssets) {
            EXPECT_EQ(error->message(), QStringLiteral("Analysis Error detected"));
        }
    }

    // A reset shows progress in every analysis gadget until the new analysis completes.
    JournalFixture slow(true, AppLocalizations::english(), {}, QStringLiteral("journal-1"), QSize(1400, 700),
                        [](GadgetFixture& engine) { engine.sources->transactionsDelay = std::chrono::seconds(1); });
    // Lets the first, delayed analysis finish before the reset, so the progress seen next comes
    // from the reset alone.
    slow.engine.clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(pumpUntil([&] { return !slow.engine.analysis.pendingAnalysis() || slow.engine.analysis.pendingAnalysis()->isFinished(); }));
    click(slow.section->gadgets()->resetButton());
    QApplication::processEvents();
    const auto analysed = slow.section->findChildren<GadgetStateDataAnalysisSupport*>();
    ASSERT_FALSE(analysed.isEmpty());
    // Right after the reset every analysis-backed gadget shows progress.
    for (auto* gadget : analysed) EXPECT_EQ(gadget->stateView(), GadgetStateDataAnalysisSupport::StateView::progress);
    // One more second releases the delayed transactions, after which every such gadget shows
    // content.
    slow.engine.clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(pumpUntil([&] { return slow.engine.analysis.pendingAnalysis()->isFinished(); }));
    QApplication::processEvents();
    for (auto* gadget : slow.section->findChildren<GadgetStateDataAnalysisSupport*>())
        EXPECT_EQ(gadget->stateView(), GadgetStateDataAnalysisSupport::StateView::content);
}

TEST(JournalSection, GridScreenshots) {
    // Two themes by two languages, four runs, each with its own fixture and screenshots.
    for (bool dark : {true, false})
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            const QString look = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", languageName(*texts));
            SCOPED_TRACE(look.toStdString());
            // Filter bar; win rate, realized PnL and trades count tiles; trends; drawdown.
            JournalFixture journal(dark, *texts,
                                   {gadgetAt(0, 0, 0), gadgetAt(3, 0, 1), gadgetAt(1, 5, 1), gadgetAt(6, 10, 1),
                                    gadgetAt(7, 0, 3), gadgetAt(15, 15, 3)},
                                   QStringLiteral("journal-1"), QSize(1400, 560), journalFixtureHistory);
            QWidget* root = journal.window.root();
            QApplication::processEvents();
            expectNoClippedText(root);
            EXPECT_TRUE(root->grab().save(screenshotFolder() + "/journal_grid_" + look + "_normal.png"));

            journal.section->controller().setEditing(true);
            QApplication::processEvents();
            expectNoClippedText(root);
            // Mouse positions below are in viewport pixels, moving in steps of 44 per cell as the
            // comments on them say.
            QWidget* viewport = journal.grid()->viewport();
            // The trades count five cells right, into free cells: a valid shadow.
            const QPoint trades(10 * 44 + 100, 44 + 20);
            hoverAt(viewport, trades);
            QTest::mousePress(viewport, Qt::LeftButton, {}, trades);
            // 220 px is five cells right, moving the tile to column 15 of row 1, where no item
            // sits.
            QTest::mouseMove(viewport, trades + QPoint(220, 0));
            EXPECT_FALSE(journal.grid()->session().actions.front()->itemSession().invalid);
            EXPECT_TRUE(root->grab().save(screenshotFolder() + "/journal_grid_" + look + "_edit_valid.png"));
            // Then down onto the drawdown: refused, the shadow stays where it was, red.
            QTest::mouseMove(viewport, trades + QPoint(220, 88));
            EXPECT_TRUE(journal.grid()->session().actions.front()->itemSession().invalid);
            EXPECT_TRUE(root->grab().save(screenshotFolder() + "/journal_grid_" + look + "_edit_refused.png"));
            // Releasing on the refused spot ends the drag before the catalogue dialog opens.
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, trades + QPoint(220, 88));

            click(journal.section->gadgets()->addButton());
            QPointer<ExtendedDialog> dialog = journal.window.openDialog();
            ASSERT_TRUE(dialog);
            auto* panel = dialog->findChild<EditableItemCreatePanel*>();
            ASSERT_TRUE(panel);
            // Entry 8, Metrics Per Period, is selected so the screenshot shows a chosen entry.
            click(panel->entries()[8]);
            QApplication::processEvents();
            expectNoClippedText(dialog);
            journal.window.screenshot(dialog, "journal_create_panel_" + look + ".png");
            click(panel->closeButton());
            EXPECT_TRUE(pumpUntil([&] { return !dialog || dialog->isClosed(); }));
        }
}

TEST(JournalSection, SectionScreenshotsOverThreeMonthsOfJournal) {
    for (bool dark : {true, false})
        for (const AppLocalizations* texts :
             {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
            const QString look = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", languageName(*texts));
            SCOPED_TRACE(look.toStdString());
            // The width of a 1280-pixel window beside the collapsed side bar, and a wide one.
            const int width = texts == &AppLocalizations::spanish() ? 1280 - 72 : 45 * 44 + 20;
            // The window is 12 * 44 = 528 px tall.
            JournalFixture journal(dark, *texts, {}, QStringLiteral("journal-1"), QSize(width, 12 * 44),
                                   journalFixtureHistory);
            QApplication::processEvents();
            auto bars = journal.gadgets<GadgetFilterBar>();
            ASSERT_EQ(bars.size(), 1);
            // Resets the filter bar's dates before checking states and saving the screenshot.
            bars.front()->resetDates();
            QApplication::processEvents();
            // Over the full history every analysis-backed gadget must end in its content state,
            // not progress or error.
            for (auto* gadget : journal.section->findChildren<GadgetStateDataAnalysisSupport*>())
                EXPECT_EQ(gadget->stateView(), GadgetStateDataAnalysisSupport::StateView::content);
            expectNoClippedText(journal.window.root());
            EXPECT_TRUE(journal.window.root()->grab().save(screenshotFolder() + "/journal_section_" + look + ".png"));
        }
}
