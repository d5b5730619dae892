#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "pages/onboarding/FeaturesTourCard.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/SectionsSelectorWidget.h"
#include "pages/workspace/charting/ChartingSectionFixture.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"
#include "presentation/widgets/showcaseview/Showcase.h"
#include "presentation/widgets/showcaseview/ShowcaseOverlay.h"
#include "presentation/widgets/side_bar/SideBar.h"
#include "presentation/widgets/side_bar/SideBarController.h"
#include "presentation/widgets/side_bar/SideBarItemWidget.h"

using namespace zt;
using namespace zt::test;

namespace features_tour_test {

using Step = FeaturesTourServiceStep;

// A workspace under a tour: the account menu on top, the side bar with the journal group, and a
// real charting section whose default layout has the watch list behind its right tabs and the
// brokers and indicators panels behind the bottom ones. Each panel wraps its target as the
// application's panels do; each chart view's toolbar wraps the order buttons.
struct TourWorkspace {
    explicit TourWorkspace(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                           bool withToolbars = true)
        : charting(2, dark, texts) {
        auto factory = std::make_shared<ChartingPanelFactory>();
        factory->setBuilder("watch_list", [this](const QString&, const ChartingPanelServices&) {
            auto* panel = new QWidget();
            auto* row = new QHBoxLayout(panel);
            row->addWidget(new QLabel("Watch list"));
            row->addStretch(1);
            addTicker = new ClickableItem({.text = LocalizedText("+"), .height = 24});
            row->addWidget(tour.build(Step::charting_add_ticker, addTicker), 0, Qt::AlignTop);
            return panel;
        });
        factory->setBuilder("brokers", [this](const QString&, const ChartingPanelServices&) {
            brokers = new QLabel("Brokers");
            return tour.build(Step::charting_connect_broker, brokers);
        });
        factory->setBuilder("indicators", [this](const QString&, const ChartingPanelServices&) {
            indicators = new QLabel("Indicators");
            return tour.build(Step::indicators, indicators);
        });
        factory->setBuilder("tools", [this](const QString&, const ChartingPanelServices&) {
            tools = new QLabel("Tools");
            return tour.build(Step::charting_tooling, tools);
        });
        ChartingSectionDependencies deps;
        deps.chartingSection = [this] { return charting.section; };
        deps.layoutHolder = charting.holder;
        deps.globalState = &charting.global;
        deps.panels.chart.repositoryEvents = &charting.sink->stream;
        deps.brokerEvents = &charting.brokerEvents;
        deps.clock = charting.clock;
        deps.factory = factory;
        if (withToolbars) {
            deps.toolbar = [this](const TradingWidgetControllerPtr&) {
                auto* buttons = new QLabel("Bid | Ask");
                orderButtons.push_back(buttons);
                return tour.build(Step::charting_create_order, buttons);
            };
        }

        SideBarItem journals{.id = SectionsSelectorWidget::journalGroupId, .label = "Journal"};
        journals.children.push_back({.id = "summary", .label = "Summary Journal"});
        journals.initiallyExpanded = true;
        journals.wrapView = [this](QWidget* view) { return tour.build(Step::journal_access, view); };
        sideBarItems.setItems({SideBarItem{.id = "trading", .label = "Trading"}, journals});

        root = new ShowCaseWidget([&](QWidget*) {
            auto* page = new QWidget();
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            auto* top = new QHBoxLayout();
            top->addStretch(1);
            account = new ClickableItem({.text = LocalizedText("Account"), .height = 28});
            top->addWidget(tour.build(Step::connect_user, account));
            column->addLayout(top);
            auto* row = new QHBoxLayout();
            sideBar = new SideBar(sideBarItems, SectionsSelectorWidget::sideBarTheme(charting.window.scope),
                                  SectionsSelectorWidget::sideBarConfig(), charting.clock);
            row->addWidget(sideBar);
            charting.view = new ChartingSection(std::move(deps));
            row->addWidget(charting.view, 1);
            column->addLayout(row, 1);
            return page;
        });
        charting.window.scope->setContent(root);
        charting.window.scope->resize(1200, 800);
        charting.window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(charting.window.scope));
        settle();
        sideBar->finishAnimation();
        settle();
    }

    void settle() {
        for (int i = 0; i < 3; ++i) charting.settle();
    }
    DockingController& docking() { return charting.view->controller(); }
    int selectedTab(const QString& id) { return docking().findDockingTabsWithItem(id)->selectedIndex(); }
    void selectTab(const QString& id, int index) {
        docking().selectDockingTabs(docking().findDockingTabsWithItem(id), index);
        settle();
    }
    std::optional<Step> activeStep() const {
        const auto key = root->activeKey();
        if (!key) return std::nullopt;
        return static_cast<Step>(tour.stepKeys().indexOf(*key));
    }
    // The active step's view on screen, and its card.
    Showcase* shownStep() const {
        const auto key = root->activeKey();
        return key ? root->findShownStep(*key) : nullptr;
    }
    FeaturesTourCard* card() const {
        Showcase* step = shownStep();
        return step ? qobject_cast<FeaturesTourCard*>(step->options().content) : nullptr;
    }
    QList<ShowcaseOverlay*> visibleOverlays() const {
        QList<ShowcaseOverlay*> shown;
        for (ShowcaseOverlay* overlay : charting.window.scope->findChildren<ShowcaseOverlay*>())
            if (overlay->isVisible()) shown.append(overlay);
        return shown;
    }
    void tapNext() {
        FeaturesTourCard* shown = card();
        ASSERT_TRUE(shown && shown->nextItem());
        QTest::mouseClick(shown->nextItem(), Qt::LeftButton, {}, shown->nextItem()->rect().center());
        settle();
    }
    void saveScreenshot(const QString& name) {
        EXPECT_TRUE(charting.window.scope->grab().save(screenshotFolder() + QLatin1Char('/') + name));
    }

    ChartingSectionFixture charting;
    FeaturesTourService tour{[this] { return charting.section; }};
    SideBarController sideBarItems;
    ShowCaseWidget* root = nullptr;
    ClickableItem* account = nullptr;
    SideBar* sideBar = nullptr;
    ClickableItem* addTicker = nullptr;
    QLabel* brokers = nullptr;
    QLabel* indicators = nullptr;
    QLabel* tools = nullptr;
    std::vector<QPointer<QLabel>> orderButtons;
};

// The active step highlights that target: its overlay alone is shown, the hole over the target,
// and its card numbered k / 7 shows the step's picture.
void expectHighlighted(TourWorkspace& w, Step step, QWidget* target) {
    SCOPED_TRACE(enumName(step));
    ASSERT_EQ(w.activeStep(), step);
    ASSERT_TRUE(target && target->isVisible());
    Showcase* shown = w.shownStep();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->target(), target);
    const QList<ShowcaseOverlay*> overlays = w.visibleOverlays();
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_EQ(overlays[0], shown->overlay());
    QWidget* layer = overlays[0]->parentWidget();
    EXPECT_EQ(overlays[0]->targetRect(), QRectF(QPointF(target->mapTo(layer, QPoint(0, 0))), QSizeF(target->size())));

    FeaturesTourCard* card = w.card();
    ASSERT_TRUE(card && card->isVisible());
    const int number = static_cast<int>(step) + 1;
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("%1 / 7").arg(number));
    ASSERT_TRUE(card->picture());
    EXPECT_TRUE(card->picture()->isLoaded());
    EXPECT_EQ(card->picture()->path(),
              QStringLiteral(":/assets/features/%1.svg").arg(QString::fromStdString(enumName(step))));
    // The picture is drawn: its dark backdrop below the title, on the white card.
    const QImage shot = card->grab().toImage();
    const QPoint inPicture = card->picture()->geometry().topLeft() + QPoint(6, 6);
    EXPECT_LT(shot.pixelColor(inPicture).lightness(), 80);
    EXPECT_EQ(shot.pixelColor(card->picture()->geometry().bottomLeft() + QPoint(5, 4)), QColor(Qt::white));
}

// The whole tour over a workspace whose watch list, brokers and indicators panels sit behind
// other tabs: leaving steps 1, 2 and 6 brings the next panel to the front first.
TEST(FeaturesTour, EachStepHighlightsItsTargetAndBringsTheNextPanelToTheFront) {
    TourWorkspace w;
    w.selectTab("watch_list", 1);  // the properties panel in front
    w.selectTab("brokers", 1);     // the indicators panel in front
    ASSERT_TRUE(w.addTicker == nullptr || !w.addTicker->isVisible());

    w.tour.start(w.account);
    w.settle();
    expectHighlighted(w, Step::connect_user, w.account);
    EXPECT_EQ(w.card()->nextItem()->text(), "Next");
    EXPECT_FALSE(w.card()->nextItem()->options().leftIcon.isNull());
    EXPECT_EQ(w.card()->titleLabel()->text(), "Connect & Unlock Your Trading Potential");

    w.tapNext();
    EXPECT_EQ(w.selectedTab("watch_list"), 0);
    expectHighlighted(w, Step::charting_add_ticker, w.addTicker);
    EXPECT_EQ(w.selectedTab("brokers"), 1) << "brought forward before its step";

    w.tapNext();
    EXPECT_EQ(w.selectedTab("brokers"), 0);
    expectHighlighted(w, Step::charting_connect_broker, w.brokers);
    w.tapNext();
    expectHighlighted(w, Step::charting_tooling, w.tools);
    w.tapNext();
    // The toolbar of the chart on screen is highlighted.
    QWidget* shownButtons = nullptr;
    for (const QPointer<QLabel>& buttons : w.orderButtons)
        if (buttons && buttons->isVisible()) shownButtons = buttons;
    expectHighlighted(w, Step::charting_create_order, shownButtons);

    w.tapNext();
    SideBarItemWidget* journal = w.sideBar->itemView(SectionsSelectorWidget::journalGroupId);
    expectHighlighted(w, Step::journal_access, journal);
    EXPECT_EQ(w.selectedTab("indicators"), 0) << "the brokers panel is still in front";

    w.tapNext();
    EXPECT_EQ(w.selectedTab("indicators"), 1);
    expectHighlighted(w, Step::indicators, w.indicators);
    EXPECT_EQ(w.card()->nextItem()->text(), "Done");
    EXPECT_TRUE(w.card()->nextItem()->options().leftIcon.isNull());

    w.tapNext();
    EXPECT_FALSE(w.root->isRunning());
    EXPECT_TRUE(w.visibleOverlays().isEmpty());
}

// A step whose target is not on screen is passed over (the tour never waits on it); a step left
// that way still prepares the next one.
TEST(FeaturesTour, StepsWhoseTargetIsHiddenOrAbsentArePassedOver) {
    TourWorkspace w(true, AppLocalizations::english(), false);  // no chart toolbar at all
    w.sideBar->hide();                                           // the journal entry is not on screen
    w.selectTab("brokers", 2);
    w.tour.start(w.account);
    w.settle();
    for (int i = 0; i < 3; ++i) w.tapNext();
    expectHighlighted(w, Step::charting_tooling, w.tools);
    w.tapNext();
    // Steps 5 and 6 have nothing on screen: the tour lands on the indicators, brought forward.
    EXPECT_EQ(w.selectedTab("indicators"), 1);
    expectHighlighted(w, Step::indicators, w.indicators);

    // A watch list in no tab group: completing step 1 changes no tab (and step 2, with nothing on
    // screen, is passed over).
    w.root->dismiss();
    w.docking().removeItemByIds({DockingId("watch_list")});
    w.settle();
    w.tour.start(w.account);
    w.settle();
    int changes = 0;
    const int listener = w.docking().addListener([&changes] { ++changes; });
    FeaturesTourCard* first = w.card();
    ASSERT_TRUE(first);
    QTest::mouseClick(first->nextItem(), Qt::LeftButton, {}, first->nextItem()->rect().center());
    EXPECT_EQ(changes, 0);
    w.docking().removeListener(listener);
    w.settle();
    EXPECT_EQ(w.activeStep(), Step::charting_connect_broker);
}

// The close control ends the tour at any step, and nothing else changes: no preparation runs.
TEST(FeaturesTour, TheCloseControlEndsTheTourWithoutPreparingTheNextStep) {
    TourWorkspace w;
    w.selectTab("watch_list", 1);
    w.tour.start(w.account);
    w.settle();
    FeaturesTourCard* card = w.card();
    ASSERT_TRUE(card && card->closeItem());
    QTest::mouseClick(card->closeItem(), Qt::LeftButton, {}, card->closeItem()->rect().center());
    w.settle();
    EXPECT_FALSE(w.root->isRunning());
    EXPECT_TRUE(w.visibleOverlays().isEmpty());
    EXPECT_EQ(w.selectedTab("watch_list"), 1);

    // Started again, it begins at step 1.
    w.tour.start(w.account);
    w.settle();
    expectHighlighted(w, Step::connect_user, w.account);
}

// The cards speak the language of the workspace; the picture serves every language.
TEST(FeaturesTour, CardsShowTheirTitleTextAndControlInTheActiveLanguage) {
    struct Case {
        const AppLocalizations* texts;
        const char* title;
        const char* textStart;
        const char* next;
    };
    const Case cases[] = {
        {&AppLocalizations::english(), "Connect & Unlock Your Trading Potential", "Take the first step", "Next"},
        {&AppLocalizations::french(), "Connectez-vous et lib\u00e9rez votre potentiel de trading",
         "Faites le premier pas", "Suivant"},
        {&AppLocalizations::spanish(), "Con\u00e9ctate y libera tu potencial de trading", "Da el primer paso",
         "Siguiente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts->languageCode().toStdString());
        TourWorkspace w(true, *c.texts);
        w.tour.start(w.account);
        w.settle();
        FeaturesTourCard* card = w.card();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_TRUE(card->textLabel()->text().startsWith(QString::fromUtf8(c.textStart)));
        EXPECT_EQ(card->nextItem()->text(), QString::fromUtf8(c.next));
        EXPECT_TRUE(card->picture()->isLoaded());
    }
}

// A language switch while a card shows reaches the card at once, like the window's other texts.
// As in the application, the scope that holds the language sits inside the window, and the card
// in the window's top layer outside it.
TEST(FeaturesTour, AShownCardFollowsALanguageSwitchAtOnce) {
    ScopedWindow theming(true, AppLocalizations::english());
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scope = new ThemeScope(ThemeBuilder::root(), &AppLocalizations::english());
    column->addWidget(scope);
    FeaturesTourService tour;
    ClickableItem* account = nullptr;
    auto* root = new ShowCaseWidget([&](QWidget*) {
        auto* page = new QWidget();
        auto* rows = new QVBoxLayout(page);
        account = new ClickableItem({.text = LocalizedText("Account"), .height = 28});
        rows->addWidget(tour.build(Step::connect_user, account), 0, Qt::AlignRight);
        rows->addStretch(1);
        return page;
    });
    scope->setContent(root);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tour.start(account);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    Showcase* step = root->activeKey() ? root->findShownStep(*root->activeKey()) : nullptr;
    ASSERT_TRUE(step);
    auto* card = qobject_cast<FeaturesTourCard*>(step->options().content);
    ASSERT_TRUE(card && card->isVisible());
    ASSERT_FALSE(scope->isAncestorOf(card)) << "the card stands outside the scope";
    EXPECT_EQ(card->titleLabel()->text(), "Connect & Unlock Your Trading Potential");

    scope->setLocalizations(AppLocalizations::french());
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->titleLabel()->text(), QString::fromUtf8("Connectez-vous et lib\u00e9rez votre potentiel de trading"));
    EXPECT_TRUE(card->textLabel()->text().startsWith("Faites le premier pas"));
    EXPECT_EQ(card->nextItem()->text(), "Suivant");
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    for (QLabel* label : {card->titleLabel(), card->textLabel()})
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
    EXPECT_LE(card->textLabel()->geometry().bottom(), card->countLabel()->geometry().top());
    EXPECT_GE(card->nextItem()->width(), card->nextItem()->sizeHint().width());
    EXPECT_TRUE(window.grab().save(screenshotFolder() + QStringLiteral("/features_tour_card_after_switch_fr.png")));
}

// Cards 1 and 7 over the workspace, dark and light, English and French: the texts fit the card.
TEST(FeaturesTour, ScreenshotsOfTheFirstAndLastCards) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            const QString name = QStringLiteral("features_tour_%1_%2_card%3.png").arg(dark ? "dark" : "light",
                                                                                      texts->languageCode());
            SCOPED_TRACE(name.toStdString());
            TourWorkspace w(dark, *texts);
            w.tour.start(w.account);
            w.settle();
            for (int card : {1, 7}) {
                if (card == 7)
                    for (int i = 0; i < 6; ++i) w.tapNext();
                ASSERT_EQ(w.activeStep(), static_cast<Step>(card - 1));
                FeaturesTourCard* shown = w.card();
                ASSERT_TRUE(shown);
                // Every text is whole: wrapped within the card, above the bottom row.
                for (QLabel* label : {shown->titleLabel(), shown->textLabel()}) {
                    const int needed = label->heightForWidth(label->width());
                    EXPECT_LE(needed, label->height()) << label->text().toStdString();
                }
                EXPECT_LE(shown->textLabel()->geometry().bottom(), shown->countLabel()->geometry().top());
                EXPECT_GE(shown->nextItem()->width(), shown->nextItem()->sizeHint().width());
                w.saveScreenshot(name.arg(card));
            }
        }
    }
}

}  // namespace features_tour_test
