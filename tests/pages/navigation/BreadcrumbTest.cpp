/*
 * Tests the breadcrumb bar, a PageNavigationWidget drawn from a NavigationStackObserver that a
 * fake navigator feeds with pushes and pops. SetUp wires the observer to the navigator, so a
 * button press reaches the fake's popUntil, and the pops it makes flow back through didPop to
 * redraw the bar. open builds a themed window around a fresh bar, and settle pumps events and
 * forces button animations to end so geometry can be checked at once. The tests cover route
 * labels, how the observer drops repeated pages and names, button layout and hover growth, and
 * wrapping at a narrow width, with a screenshot for each theme and language.
 */
#include "pages/navigation/PageNavigationWidget.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>

#include "pages/navigation/NavigationButton.h"
#include "pages/navigation/NavigationStackObserver.h"
#include "presentation/PresentationFakes.h"
#include "presentation/ports/NavigatorPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "support/AsyncTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// A navigator stack of named pages that tells the observer of its pushes and pops.
class FakeNavigator final : public NavigatorPort {
public:
    explicit FakeNavigator(NavigationStackObserver& observer) : observer_(observer) {}
    // The page is owned by pages_, so pointers held in stack_ and by the observer stay valid after
    // it is popped; the observer hears of the push only once the page is on the stack.
    QWidget* push(const QString& name) {
        auto* page = new QWidget();
        pages_.push_back(std::unique_ptr<QWidget>(page));
        stack_ << page;
        observer_.didPush(page, name);
        return page;
    }
    void pop() {
        // Removes the top page and reports it to the observer; the widget itself stays alive in
        // pages_.
        QWidget* top = stack_.takeLast();
        observer_.didPop(top);
    }
    // Every call is counted, including one for a page not on the stack, which returns without
    // popping; otherwise it pops until route is on top, so route itself stays.
    void popUntil(QWidget* route) override {
        ++popUntilCalls;
        if (!stack_.contains(route)) return;
        while (stack_.last() != route) pop();
    }
    // Public so tests can read the stack depth directly.
    QList<QWidget*> stack_;
    int popUntilCalls = 0;

private:
    NavigationStackObserver& observer_;
    std::vector<std::unique_ptr<QWidget>> pages_;
};

struct BreadcrumbFixture : ::testing::Test {
    NavigationStackObserver observer;
    FakeNavigator navigator{observer};
    std::unique_ptr<ScopedWindow> window;
    PageNavigationWidget* bar = nullptr;

    // Must run before open, since presses on the bar reach the navigator through the observer.
    void SetUp() override { observer.setNavigator(&navigator); }
    // Each call replaces the previous window and builds a new bar, placed in the scope through a
    // level-3 PanelTheme, at the given width and a height of 120.
    void open(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(), int width = 500) {
        window = std::make_unique<ScopedWindow>(dark, texts);
        bar = new PageNavigationWidget(observer);
        window->scope->setContent(new PanelTheme(PanelThemeLevel::level3, bar));
        window->scope->resize(width, 120);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->scope));
        settle();
    }
    void settle() {
        // Three turns let queued layout run before the animations are forced to their end; the
        // last turn lays out again with the final widths.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        for (NavigationButton* button : bar->buttons()) button->finishAnimation();
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST(NavigationButton, RouteLabels) {
    // The last two cases show that an unknown route and a missing name both resolve to "***".
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {"/", "Home"},
        {"/account/login", "Account"},
        {"/account/reset_password", "Reset password"},
        {"/account/register", "Register"},
        {"/account/profile", "Profile"},
        {"/onboarding/register", "***"},
        {std::nullopt, "***"},
    };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(NavigationButton::routeTranslation(name).resolve(AppLocalizations::english()), label);
    EXPECT_EQ(NavigationButton::routeTranslation(QStringLiteral("/")).resolve(AppLocalizations::french()), "Accueil");
}

TEST(NavigationStackObserver, TracksPagesByIdentityAndDropsRepeatedNames) {
    NavigationStackObserver observer;
    QWidget home, login, again, first, second;
    int changes = 0;
    QObject::connect(&observer, &NavigationStackObserver::changed, [&] { ++changes; });
    observer.didPush(&home, "/");
    observer.didPush(&login, "/account/login");
    // Neither a second push of the same page nor a new page under a listed name adds an entry or
    // emits changed, so the six pushes leave three routes: "/", "/account/login" and one unnamed.
    observer.didPush(&login, "/account/login");   // the same page
    observer.didPush(&again, "/account/login");   // the same name
    observer.didPush(&first, QString());
    observer.didPush(&second, QString());         // two unnamed pages count as one name
    ASSERT_EQ(observer.routes().size(), 3);
    EXPECT_EQ(changes, 3);
    // again was never added, so popping it changes neither the list nor the count of changes.
    observer.didPop(&again);  // never listed: nothing
    EXPECT_EQ(observer.routes().size(), 3);
    EXPECT_EQ(changes, 3);
    // Popping login drops its entry and leaves home and first, so first is now at index 1.
    observer.didPop(&login);
    ASSERT_EQ(observer.routes().size(), 2);
    EXPECT_EQ(observer.routes()[1].route, &first);
    // A press pops only while its page is on the stack.
    observer.popTo(&login);
    EXPECT_EQ(observer.routes().size(), 2);
}

TEST_F(BreadcrumbFixture, HomeThenLoginAndBackHome) {
    navigator.push("/");
    open();
    navigator.push("/account/login");
    settle();
    QList<NavigationButton*> buttons = bar->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_FALSE(buttons[0]->isCurrent());
    EXPECT_FALSE(buttons[0]->showsLabel());  // the icon alone
    // A page that is not current shows only its icon, at a fixed width of 40.
    EXPECT_EQ(buttons[0]->width(), 40);
    EXPECT_TRUE(buttons[1]->isCurrent());
    EXPECT_EQ(buttons[1]->label(), "Account");
    const QFont font = ApplicationTheme::panelOf(buttons[1], PanelThemeLevel::accent).normal.font().resolve(buttons[1]->font());
    EXPECT_GE(buttons[1]->labelRect().width(), QFontMetrics(font).horizontalAdvance("Account"));
    // The first button sits 8 px in and 10 px down, and each next button starts 8 px after the
    // previous one's right edge; right() is inclusive, hence the + 1.
    EXPECT_EQ(buttons[0]->geometry().left(), 8);
    EXPECT_EQ(buttons[0]->geometry().top(), 10);
    EXPECT_EQ(buttons[1]->geometry().left(), buttons[0]->geometry().right() + 1 + 8);

    // Pointing at "Home" shows its label, growing over 200 ms.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // The enter event is sent directly, so the label shows at once while the width is still below
    // its target until the animation ends.
    QCoreApplication::sendEvent(buttons[0], &enter);
    EXPECT_TRUE(buttons[0]->showsLabel());
    EXPECT_EQ(buttons[0]->label(), "Home");
    EXPECT_LT(buttons[0]->width(), buttons[0]->targetWidth());
    EXPECT_TRUE(QTest::qWaitFor([&] { return buttons[0]->width() == buttons[0]->targetWidth(); }, 2000));

    // Pressing the current page changes nothing.
    QTest::mouseClick(bar->buttons()[1], Qt::LeftButton);
    settle();
    // The current page's button causes no pop, so both pages stay.
    EXPECT_EQ(navigator.stack_.size(), 2);
    EXPECT_EQ(bar->buttons().size(), 2);

    // A second login page adds nothing; pressing "Home" pops both login pages.
    navigator.push("/account/login");
    settle();
    EXPECT_EQ(bar->buttons().size(), 2);
    // Pressing "Home" calls popUntil with the home page, which pops both login pages, each one
    // through didPop.
    QTest::mouseClick(bar->buttons()[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator.stack_.size(), 1);
    ASSERT_EQ(bar->buttons().size(), 1);
    EXPECT_TRUE(bar->buttons()[0]->isCurrent());
    EXPECT_EQ(bar->buttons()[0]->label(), "Home");
}

TEST_F(BreadcrumbFixture, ButtonsWrapAndScreenshots) {
    navigator.push("/");
    navigator.push("/account/login");
    navigator.push("/account/reset_password");
    navigator.push("/onboarding/register");
    // Four combinations of theme and language; each open rebuilds the window at 150 px, narrow
    // enough that the four buttons must wrap.
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            const QString tag = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            open(dark, *texts, 150);
            QList<NavigationButton*> buttons = bar->buttons();
            ASSERT_EQ(buttons.size(), 4);
            EXPECT_EQ(buttons[3]->label(), "***");
            for (NavigationButton* button : buttons) {
                // Even at 150 px no button reaches past the bar's right edge.
                EXPECT_LE(button->geometry().right(), bar->width()) << button->label().toStdString();
                EXPECT_GE(button->width(), button->targetWidth());
            }
            EXPECT_GT(buttons[3]->geometry().top(), buttons[0]->geometry().top());  // wrapped
            // Every label fits when shown.
            for (NavigationButton* button : buttons) {
                QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                QCoreApplication::sendEvent(button, &enter);
                button->finishAnimation();
                const QFont font = ApplicationTheme::panelOf(button, PanelThemeLevel::accent).normal.font().resolve(button->font());
                // The label area is strictly wider than the text it shows, once the hover
                // animation has ended.
                EXPECT_GT(button->labelRect().width(), QFontMetricsF(font).horizontalAdvance(button->label()));
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(button, &leave);
                button->finishAnimation();
            }
            // Widened back to 500 before the screenshot, so it shows the bar on one row.
            window->scope->resize(500, 120);
            settle();
            {
                QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                QCoreApplication::sendEvent(bar->buttons()[2], &enter);  // "Reset password", pointed at
                bar->buttons()[2]->finishAnimation();
                settle();
            }
            // The tag joins the theme and the language code, e.g. "dark_" followed by the code.
            window->scope->grab().save(screenshotFolder() + QStringLiteral("/breadcrumb_") + tag + QStringLiteral(".png"));
        }
    }
}
