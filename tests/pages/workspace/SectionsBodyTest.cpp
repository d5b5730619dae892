/*
 * Tests SectionsSelectorWidget and SectionsController together over a user context holding one
 * page of charting, journal and metrics sections. The fake sections write their enter and leave
 * hooks to a shared list, and the charting one rebuilds from the layout it stored when last left,
 * so the tests can check the order of calls. SetUp initialises the network service; open builds
 * the selector with fakes for saving, entry recording, campaigns, dialogs and the clock; load runs
 * the application load and clears the hooks; settle pumps events and ends the side bar's
 * animation. The tests cover switching, adding, deleting and renaming journals, reloaded
 * workspaces, reconnection, marketing campaigns, unknown section types and screenshots.
 */
#include "pages/workspace/SectionsSelectorWidget.h"
#include "pages/workspace/screener/ScreenerSection.h"

#include <gtest/gtest.h>

#include <QTest>

#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/MetricsSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "pages/marketing/MarketingWPWidget.h"
#include "pages/workspace/PageWidget.h"
#include "pages/workspace/journal/JournalSection.h"
#include "pages/workspace/SectionsController.h"
#include "presentation/metrics/MetricsCompactDashboard.h"
#include "presentation/FakeBrokerConnection.h"
#include "presentation/PresentationFakes.h"
#include "presentation/network/NoConnectionState.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/side_bar/SideBar.h"
#include "presentation/widgets/side_bar/SideBarController.h"
#include "presentation/widgets/side_bar/SideBarItemWidget.h"
#include "presentation/widgets/side_bar/SideBarOverlayWrapper.h"
#include "services/marketing/MarketingService.h"
#include "services/network/FakeConnectivity.h"
#include "services/network/NetworkService.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// A section that writes its hooks into a shared journal; the charting one keeps its layout as
// text, as the charting section does.
template <class Base>
class HookedSection : public Base {
public:
    // hooks_ is a reference, so the list must outlive the section; the fixture declares hooks
    // before the sections that use it.
    HookedSection(QStringList& hooks, QString name) : hooks_(hooks), name_(std::move(name)) {}
    void onEnteringSection() override {
        // Entering reports the layout from the last leave, e.g. "enter journal from layout 1"
        // after one leave, and plain "enter journal" before any.
        hooks_ << QStringLiteral("enter ") + name_ + (layout.isEmpty() ? QString() : QStringLiteral(" from ") + layout);
    }
    void onLeavingSection() override {
        // Each leave increments saves_, so the layout text numbers the leaves: "layout 1" after
        // the first, "layout 2" after the second.
        layout = QStringLiteral("layout %1").arg(++saves_);
        hooks_ << QStringLiteral("leave ") + name_;
    }
    QString layout;

private:
    QStringList& hooks_;
    QString name_;
    int saves_ = 0;
};

class HookedCharting : public SectionContext {
public:
    // Tests that rebuild the workspace copy this object's id onto a new HookedCharting so both
    // stand for the same section.
    HookedCharting(QStringList& hooks) : SectionContext(QStringLiteral("charting_section"), QStringLiteral("default")), hooks_(hooks) {}
    void onEnteringSection() override {
        // The first entry, with no stored layout, logs "enter charting"; later entries log the
        // rebuild from the stored layout, e.g. "build charting from V1:layout 1".
        hooks_ << (layout.isEmpty() ? QStringLiteral("enter charting") : QStringLiteral("build charting from ") + layout);
    }
    void onLeavingSection() override {
        // Like HookedSection, the count in the text tells the leaves apart, here with a "V1:"
        // prefix.
        layout = QStringLiteral("V1:layout %1").arg(++saves_);
        hooks_ << QStringLiteral("store charting");
    }
    QString layout;

private:
    QStringList& hooks_;
    int saves_ = 0;
};

struct SectionsBodyFixture : ::testing::Test {
    TempSupportFolder support;
    // The network service shares this clock and connectivity; tests drive connectivity->change to
    // simulate losing and regaining the network.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    NetworkService network{connectivity, clock};
    FakeBrokerConnection brokers;
    QStringList hooks;
    UserContext context;
    std::shared_ptr<ChartPageContext> page = std::make_shared<ChartPageContext>();
    std::shared_ptr<HookedCharting> charting = std::make_shared<HookedCharting>(hooks);
    std::shared_ptr<HookedSection<JournalSectionContext>> journal =
        std::make_shared<HookedSection<JournalSectionContext>>(hooks, QStringLiteral("journal"));
    std::shared_ptr<HookedSection<MetricsSectionContext>> metrics =
        std::make_shared<HookedSection<MetricsSectionContext>>(hooks, QStringLiteral("metrics"));
    // The controller reads the user context through this callback, so a later change to
    // page->sectionsContexts is what it sees on the next load.
    SectionsController sections{[this]() -> UserContext& { return context; }};
    BroadcastStream<MarketingCampaignEvent> campaigns;
    // saves counts calls to saveLocal, and entries records each id passed to onEnterSection.
    int saves = 0;
    QStringList entries;
    std::unique_ptr<ScopedWindow> window;
    std::unique_ptr<WindowDialogHost> dialogs;
    SectionsSelectorWidget* area = nullptr;

    void SetUp() override {
        // initialize is a coroutine task; pumpUntil runs the event loop until it is done, and the
        // fixture fails if it never is.
        auto outcome = startTask(network.initialize());
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
        // This order, charting then journal then metrics, is the order the side bar lists them in.
        page->sectionsContexts = {charting, journal, metrics};
        context.pagesContexts = {page};
    }
    void open(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(), int width = 1000) {
        // Cleared before the old window is replaced, since that window owns the old selector.
        area = nullptr;
        window = std::make_unique<ScopedWindow>(dark, texts);
        dialogs = std::make_unique<WindowDialogHost>(window->scope);
        SectionsSelectorWidget::Dependencies deps{network, brokers, {}};
        deps.sections = &sections;
        deps.userContext = [this]() -> UserContext& { return context; };
        // The save finishes at once and only counts, so tests can check how many switches
        // triggered one.
        deps.saveLocal = [this]() -> QCoro::Task<void> {
            ++saves;
            co_return;
        };
        deps.onEnterSection = [this](const QString& id) { entries << id; };
        deps.campaigns = &campaigns;
        deps.dialogs = dialogs.get();
        // The campaign test checks that the posts URL is built from this base.
        deps.vendorSite = [] { return std::optional<QUrl>(QUrl("http://127.0.0.1:9/")); };
        deps.clock = clock;
        area = new SectionsSelectorWidget(std::move(deps));
        window->scope->setContent(new PageWidget(area));
        window->scope->resize(width, 520);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->scope));
        settle();
    }
    // The load of the account: the first charting section becomes current.
    void load() {
        // The load makes the first charting section current; its hooks are then cleared so each
        // test sees only the hooks of its own actions.
        sections.onApplicationLoaded();
        settle();
        hooks.clear();
    }
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        // area may still be null here, e.g. while open is replacing the window.
        if (area && area->sideBar()) area->sideBar()->finishAnimation();
        QCoreApplication::processEvents();
    }
    SideBarController& bar() const { return *area->sideBarController(); }
    SideBarItemWidget* entry(const QString& id) const { return area->sideBar()->itemView(id); }
    void tap(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    // Index 1 is the journal group because the sections are listed charting, journal, metrics;
    // valid only after open.
    const SideBarItem& journalGroup() const { return bar().items()[1]; }
    std::vector<std::shared_ptr<JournalSectionContext>> journals() const {
        std::vector<std::shared_ptr<JournalSectionContext>> found;
        for (const auto& section : page->sectionsContexts)
            if (auto j = std::dynamic_pointer_cast<JournalSectionContext>(section)) found.push_back(j);
        return found;
    }
    // Answers the open dialog with the button of that text.
    void answer(const QString& button) {
        // Finds the dialog shown over the scope, then presses the button whose text matches; a
        // missing dialog or button fails the test.
        ExtendedDialog* dialog = openDialogOver(window->scope);
        ASSERT_TRUE(dialog);
        ClickableItem* item = buttonWithText(dialog, button);
        ASSERT_TRUE(item) << button.toStdString();
        click(item);
        settle();
    }
};

}  // namespace

TEST_F(SectionsBodyFixture, TheSideBarListsTradingTheJournalsAndSignals) {
    open();
    load();
    // Three top-level entries: the journals sit as children of the group, not at the top level.
    ASSERT_EQ(bar().items().size(), 3u);
    EXPECT_EQ(bar().items()[0].id, charting->id);
    EXPECT_EQ(bar().items()[0].label, "Trading");
    EXPECT_EQ(journalGroup().id, "journal_section_group");
    EXPECT_EQ(journalGroup().label, "Journal");
    ASSERT_EQ(journalGroup().children.size(), 1u);
    EXPECT_EQ(journalGroup().children[0].label, "Summary Journal");
    EXPECT_EQ(bar().items()[2].id, metrics->id);
    EXPECT_EQ(bar().items()[2].label, "Signals");
    EXPECT_EQ(bar().selectedId(), charting->id);
    EXPECT_EQ(sections.currentSectionId(), charting->id);
    // Selecting charting during the load triggers no save.
    EXPECT_EQ(saves, 0);  // the load is no selection
    ASSERT_TRUE(area->currentSectionView());
    EXPECT_EQ(area->sectionViews().size(), 1);
}

TEST_F(SectionsBodyFixture, ASwitchLeavesThenEntersOnceSavesOnceAndRecordsTheEntryOnce) {
    open();
    load();
    // The switch runs the charting section's leave before the journal's enter.
    tap(entry(journal->id));
    EXPECT_EQ(hooks, (QStringList{"store charting", "enter journal"}));
    EXPECT_EQ(sections.currentSectionId(), journal->id);
    // The save and the entry record may arrive after later event turns, so the test waits for
    // both.
    EXPECT_TRUE(pumpUntil([&] { return saves == 1 && entries.size() == 1; }));
    settle();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(entries, QStringList{journal->id});

    // Tapping the entry already selected runs no hook, no save and records no entry.
    tap(entry(journal->id));  // selected already: nothing
    EXPECT_EQ(hooks.size(), 2);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(entries.size(), 1);

    // Back to charting: the layout stored on leaving is the one it is rebuilt from.
    tap(entry(charting->id));
    // Charting is rebuilt from "V1:layout 1", the layout stored when it was left for the journal.
    EXPECT_EQ(hooks, (QStringList{"store charting", "enter journal", "leave journal", "build charting from V1:layout 1"}));
    settle();
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(entries, (QStringList{journal->id, charting->id}));
}

TEST_F(SectionsBodyFixture, TheMetricsDashboardMovesTheSideBarToSignals) {
    open();
    load();
    const Ticker ticker = [] {
        Ticker t = Ticker::invalidTicker();
        t.symbol = QStringLiteral("BTCUSDT");
        return t;
    }();
    MetricsCompactDashboard::Dependencies deps;
    deps.userContext = [this]() -> UserContext& { return context; };
    deps.showSection = [this](const QString& id) { sections.showSection(id); };
    MetricsCompactDashboard dashboard(ticker, InstrumentTimeframe::h1, std::move(deps));
    // Opening the metrics section goes through the showSection callback, as a selection from the
    // bar would.
    dashboard._onOpenMetricsSection();
    settle();
    EXPECT_EQ(bar().selectedId(), metrics->id);
    EXPECT_EQ(sections.currentSectionId(), metrics->id);
    EXPECT_EQ(hooks, (QStringList{"store charting", "enter metrics"}));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(entries, QStringList{metrics->id});
    // The dashboard's ticker is handed to the metrics section.
    ASSERT_TRUE(metrics->ticker.value());
    EXPECT_EQ(metrics->ticker.value()->symbol, "BTCUSDT");
    EXPECT_TRUE(entry(metrics->id)->isSelected());
}

TEST_F(SectionsBodyFixture, AddedJournalsHaveTheirOwnEntriesAndViews) {
    open();
    load();
    // One journal is added through the group's add button; the window then narrows to 650 so the
    // bar collapses and a second is added through the hover panel's last row.
    tap(entry("journal_section_group")->addButton());
    // "Add item" of the collapsed bar's panel adds one as well.
    window->scope->resize(650, 520);
    settle();
    SideBarOverlayWrapper* wrapper = area->sideBar()->overlayWrapper("journal_section_group");
    ASSERT_TRUE(wrapper);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(wrapper, &enter);
    ASSERT_TRUE(wrapper->panel());
    tap(wrapper->panel()->rows().last());
    // The panel closes after its add row is pressed.
    EXPECT_FALSE(wrapper->panel());
    window->scope->resize(1000, 520);
    settle();

    ASSERT_EQ(journals().size(), 3u);
    ASSERT_EQ(journalGroup().children.size(), 3u);
    for (const SideBarItem& child : journalGroup().children) EXPECT_EQ(child.label, "Summary Journal");
    // Adding journals neither saves nor changes the selection.
    EXPECT_EQ(saves, 0);  // nothing saved, nothing selected
    EXPECT_EQ(bar().selectedId(), charting->id);

    tap(entry(journals()[1]->id));
    QWidget* second = area->currentSectionView();
    tap(entry(journals()[2]->id));
    QWidget* third = area->currentSectionView();
    ASSERT_TRUE(second && third);
    // Each journal gets its own view, kept in sectionViews under its id.
    EXPECT_NE(second, third);
    EXPECT_EQ(area->sectionViews().value(journals()[1]->id), second);
    auto* journal = qobject_cast<JournalSection*>(third);
    ASSERT_TRUE(journal) << "a journal entry shows its journal's gadgets";
    EXPECT_EQ(journal->context()->id, journals()[2]->id);
}

// The workspace loaded again (a sign-in, a sign-out) brings new section objects under the same
// ids: the views shown from then on are made from those, so what they change is what is saved.
TEST_F(SectionsBodyFixture, AWorkspaceLoadedAgainIsShownByViewsMadeFromIt) {
    open();
    load();
    tap(entry(journal->id));
    auto* before = qobject_cast<JournalSection*>(area->currentSectionView());
    ASSERT_TRUE(before);
    EXPECT_EQ(before->context(), journal);

    // New section objects under the old ids stand for the same workspace loaded again.
    auto loaded = std::make_shared<HookedSection<JournalSectionContext>>(hooks, QStringLiteral("loaded journal"));
    loaded->id = journal->id;
    auto loadedCharting = std::make_shared<HookedCharting>(hooks);
    loadedCharting->id = charting->id;
    page->sectionsContexts = {loadedCharting, loaded, metrics};
    load();
    EXPECT_EQ(sections.currentSectionId(), charting->id);
    tap(entry(journal->id));
    auto* after = qobject_cast<JournalSection*>(area->currentSectionView());
    ASSERT_TRUE(after);
    // The view now shown is made from the loaded object, not the one shown before.
    EXPECT_EQ(after->context(), loaded);
    EXPECT_EQ(area->sectionViews().value(journal->id), after);
}

TEST_F(SectionsBodyFixture, DeletingTheShownJournalShowsTradingThroughARealSwitch) {
    open();
    load();
    tap(entry(journal->id));
    hooks.clear();
    const QString id = journal->id;
    // The delete button asks for confirmation first; answering "No" keeps the journal.
    tap(entry(id)->deleteButton());
    answer("No");
    EXPECT_EQ(journals().size(), 1u);

    tap(entry(id)->deleteButton());
    {
        ExtendedDialog* dialog = openDialogOver(window->scope);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(showsText(dialog, "Are you sure you wish to delete this journal?"));
    }
    answer("Yes");
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(sections.currentSectionId(), charting->id);
    EXPECT_EQ(bar().selectedId(), charting->id);
    // The journal's context is gone before the switch: only the charting section's hook runs.
    EXPECT_EQ(hooks, QStringList{"build charting from V1:layout 1"});
    EXPECT_FALSE(area->sectionViews().contains(id));
    EXPECT_TRUE(journalGroup().children.empty());  // the group stays, empty
    EXPECT_TRUE(entry("journal_section_group"));
}

TEST_F(SectionsBodyFixture, RenamingTakesTheConfirmedTextOnly) {
    open();
    load();
    // Cancelling the rename dialog keeps the name unchanged.
    tap(entry(journal->id)->editButton());
    answer("Cancel");
    EXPECT_EQ(journal->displayName, "Summary Journal");

    tap(entry(journal->id)->editButton());
    ExtendedDialog* dialog = openDialogOver(window->scope);
    ASSERT_TRUE(dialog);
    auto* content = dialog->findChild<TextFieldDialogContent*>();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->field()->text(), "Summary Journal");
    // Selecting all first lets the typed text replace the old name rather than add to it.
    content->field()->lineEdit()->selectAll();
    QTest::keyClicks(content->field()->lineEdit(), "Swing trades");
    answer("Edit");
    EXPECT_EQ(journal->displayName, "Swing trades");
    EXPECT_EQ(journalGroup().children[0].label, "Swing trades");
    EXPECT_EQ(entry(journal->id)->shownText(), "Swing trades");
}

TEST_F(SectionsBodyFixture, ALossDuringAnAwaitedReconnectionStaysDisconnected) {
    open();
    load();
    brokers.current = QStringLiteral("Kraken");
    brokers.ids << QStringLiteral("Kraken");
    // On losing the network the selector remembers the broker that was connected, "Kraken".
    connectivity->change({ConnectivityResult::none});
    settle();
    EXPECT_EQ(area->rememberedBrokerId(), "Kraken");
    // The network comes back, and goes again while the exchange connects.
    brokers.whileConnecting = [this] { connectivity->change({ConnectivityResult::none}); };
    connectivity->change({ConnectivityResult::wifi});
    settle();
    EXPECT_EQ(area->networkStatus(), NetworkServiceStateStatus::disconnected);
    EXPECT_TRUE(area->isShowingNoConnection());
    EXPECT_EQ(area->rememberedBrokerId(), "Kraken");
    // The broker calls: a disconnect on the first loss, a connect on the return, a disconnect on
    // the second loss.
    EXPECT_EQ(brokers.journal, (QStringList{"disconnect", "connect Kraken", "disconnect"}));

    brokers.whileConnecting = {};
    connectivity->change({ConnectivityResult::wifi});
    settle();
    EXPECT_EQ(area->networkStatus(), NetworkServiceStateStatus::connected);
    EXPECT_EQ(brokers.current, "Kraken");
    // After a reconnection that succeeds, the remembered broker is cleared, empty or absent.
    EXPECT_FALSE(area->rememberedBrokerId().value_or(QString()).size());
}

TEST_F(SectionsBodyFixture, ACampaignWaitsForTheExpandedBarAndItsCloseRemovesIt) {
    // At 650 px the side bar is collapsed, so the campaign's widget is added but its area stays
    // hidden.
    open(true, AppLocalizations::english(), 650);
    load();
    campaigns.post(MarketingCampaignEvent{MarketingDefaultCampaigns::createDefaultRegistrationCampaign(QDateTime::currentDateTime())});
    settle();
    ASSERT_EQ(bar().bottomWidgets().size(), 1);
    EXPECT_FALSE(area->sideBar()->bottomArea()->isVisible());  // collapsed
    window->scope->resize(1000, 620);
    settle();
    EXPECT_TRUE(area->sideBar()->bottomArea()->isVisible());
    auto* campaign = qobject_cast<MarketingWPWidget*>(bar().bottomWidgets().first());
    ASSERT_TRUE(campaign);
    EXPECT_EQ(campaign->height(), 300);
    // The posts URL is the vendorSite base with a WordPress posts path and the campaign's slug.
    EXPECT_EQ(campaign->postsUrl(), QUrl("http://127.0.0.1:9/wp-json/wp/v2/posts?slug=app-marketing-register-sidebar"));
    tap(campaign->closeButton());
    EXPECT_TRUE(bar().bottomWidgets().isEmpty());
}

TEST_F(SectionsBodyFixture, ClosingRightAfterANewThemeFreesTheCampaignWithTheBars) {
    open();
    load();
    campaigns.post(MarketingCampaignEvent{MarketingDefaultCampaigns::createDefaultRegistrationCampaign(QDateTime::currentDateTime())});
    settle();
    ASSERT_EQ(bar().bottomWidgets().size(), 1);
    // The QPointer becomes null once the campaign widget is deleted, which is how the test sees it
    // freed.
    const QPointer<QWidget> campaign = bar().bottomWidgets().first();
    // A new theme makes a new bar; the old one is deleted on a later loop turn, which never comes.
    ThemeBuilder::setDarkTheme(false);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    window->scope->setTheme(ThemeBuilder::root());
    // The dialog host is built on the window's scope, so it is released before the window.
    dialogs.reset();
    window.reset();
    EXPECT_TRUE(campaign.isNull());
}

TEST_F(SectionsBodyFixture, AnUnknownTypeShowsTheInvalidSectionText) {
    // An unknown type gives a placeholder view with the invalid-section text rather than failing.
    auto odd = std::make_shared<SectionContext>();
    odd->type = QStringLiteral("odd_section");
    page->sectionsContexts.push_back(odd);
    open();
    load();
    sections.showSection(odd->id);
    settle();
    auto* view = qobject_cast<SectionPlaceholder*>(area->currentSectionView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text(), "Invalid section - please contact support.");
}

TEST_F(SectionsBodyFixture, ScreenerAndWatchListsSectionsShowTheirOwnViews) {
    auto screener = std::make_shared<SectionContext>();
    screener->type = QStringLiteral("screener_section");
    auto lists = std::make_shared<SectionContext>();
    lists->type = QStringLiteral("watchlists_section");
    page->sectionsContexts.push_back(screener);
    page->sectionsContexts.push_back(lists);
    open();
    load();
    sections.showSection(screener->id);
    settle();
    EXPECT_NE(qobject_cast<ScreenerSection*>(area->currentSectionView()), nullptr);
    sections.showSection(lists->id);
    settle();
    EXPECT_NE(qobject_cast<WatchlistsSection*>(area->currentSectionView()), nullptr);
}

TEST_F(SectionsBodyFixture, Screenshots) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts :
             {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
            const QString tag = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            SCOPED_TRACE(tag.toStdString());
            // Each pass adds a journal with a long name, removed again at the end of the pass, so
            // every pass starts from the same sections.
            page->sectionsContexts.push_back(std::make_shared<JournalSectionContext>());
            journals().back()->displayName = QStringLiteral("Journal des opérations à moyen terme");
            open(dark, *texts, 1000);
            window->scope->resize(1000, 720);
            settle();
            load();
            campaigns.post(MarketingCampaignEvent{MarketingDefaultCampaigns::createDefaultRegistrationCampaign(QDateTime::currentDateTime())});
            settle();
            // A real-time wait, since the fade-in is not finished by settle.
            QTest::qWait(350);  // the campaign popup's fade-in
            tap(entry(journal->id));
            const QString folder = screenshotFolder() + QStringLiteral("/sections_");
            window->scope->grab().save(folder + QStringLiteral("expanded_") + tag + QStringLiteral(".png"));
            for (const SideBarItem& child : journalGroup().children) {
                SideBarItemWidget* view = entry(child.id);
                ASSERT_TRUE(view);
                // Even with the long name, each journal entry keeps at least 40 px for its label.
                EXPECT_GE(view->labelRect().width(), 40);
                // The default journal name shows whole beside its buttons.
                if (child.label == "Summary Journal") {
                    EXPECT_EQ(view->shownText(), child.label);
                }
            }
            EXPECT_EQ(entry(charting->id)->shownText(), texts->sectionTrading());
            EXPECT_EQ(entry(metrics->id)->shownText(), texts->sectionSignals());

            // The toggle collapses the bar; pressing it again later expands it.
            tap(area->sideBar()->toggleButton());
            window->scope->grab().save(folder + QStringLiteral("collapsed_") + tag + QStringLiteral(".png"));
            SideBarOverlayWrapper* wrapper = area->sideBar()->overlayWrapper("journal_section_group");
            ASSERT_TRUE(wrapper);
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(wrapper, &enter);
            ASSERT_TRUE(wrapper->panel());
            settle();
            window->scope->grab().save(folder + QStringLiteral("hover_") + tag + QStringLiteral(".png"));
            for (SideBarOverlayRow* row : wrapper->panel()->rows()) {
                if (row->label() == "Summary Journal" || row->isAddRow()) {
                    EXPECT_EQ(row->shownLabel(), row->label());
                }
            }
            tap(area->sideBar()->toggleButton());

            tap(entry(journal->id)->deleteButton());
            ExtendedDialog* dialog = openDialogOver(window->scope);
            ASSERT_TRUE(dialog);
            QApplication::processEvents();
            QImage image = window->scope->grab().toImage();
            {
                // The dialog's own grab is painted at its position within the scope, so the
                // screenshot shows it over the page.
                QPainter painter(&image);
                painter.drawPixmap(dialog->mapTo(window->scope, QPoint(0, 0)), dialog->grab());
            }
            image.save(folder + QStringLiteral("delete_") + tag + QStringLiteral(".png"));
            answer(texts->no());

            tap(entry(journal->id)->editButton());
            dialog = openDialogOver(window->scope);
            ASSERT_TRUE(dialog);
            QApplication::processEvents();
            image = window->scope->grab().toImage();
            {
                QPainter painter(&image);
                painter.drawPixmap(dialog->mapTo(window->scope, QPoint(0, 0)), dialog->grab());
            }
            image.save(folder + QStringLiteral("rename_") + tag + QStringLiteral(".png"));
            answer(texts->cancel());
            // Removes the long-named journal added at the start of this pass.
            page->sectionsContexts.pop_back();
        }
    }
}

// The controller alone, with no selector widget, over a charting and a journal section.
TEST(SectionsController, SwitchesLeaveThenEnterAndAReloadReentersTheLoadedSection) {
    QStringList hooks;
    UserContext context;
    auto page = std::make_shared<ChartPageContext>();
    auto charting = std::make_shared<HookedCharting>(hooks);
    auto journal = std::make_shared<HookedSection<JournalSectionContext>>(hooks, QStringLiteral("journal"));
    page->sectionsContexts = {charting, journal};
    context.pagesContexts = {page};
    SectionsController sections{[&]() -> UserContext& { return context; }};

    // With no onActivateSection set, the load still enters charting, logging "enter charting", and
    // reports nothing.
    sections.onApplicationLoaded();  // no selector yet: no activation, no error
    EXPECT_EQ(sections.currentSectionId(), charting->id);
    QStringList activations;
    sections.onActivateSection = [&](const QString& id) { activations << id; };
    sections.showSection(journal->id);
    sections.showSection(journal->id);  // current already
    // An id with no context becomes current and is reported, but runs no enter hook; the journal
    // is still left.
    sections.showSection(QStringLiteral("gone"));  // no context: no hook, but it is current
    // The repeated show of the journal adds nothing, so the hooks are those of two switches only.
    EXPECT_EQ(hooks, (QStringList{"enter charting", "store charting", "enter journal", "leave journal"}));
    EXPECT_EQ(activations, (QStringList{journal->id, "gone"}));

    // The stored workspace is loaded again: a new charting object under the same id is entered.
    sections.showSection(charting->id);
    auto reloaded = std::make_shared<HookedCharting>(hooks);
    reloaded->id = charting->id;
    reloaded->layout = QStringLiteral("V1:stored");
    page->sectionsContexts = {reloaded};
    hooks.clear();
    // The reload enters the current section through the new object, rebuilt from its stored
    // layout, and reports the charting id again.
    sections.onApplicationLoaded();
    EXPECT_EQ(hooks, QStringList{"build charting from V1:stored"});
    EXPECT_EQ(activations.last(), charting->id);
}
