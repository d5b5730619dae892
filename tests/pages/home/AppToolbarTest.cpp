/*
 * Tests AppToolbar through its Dependencies: a fake controller and appearance, a UserContext with
 * one chart page holding one charting section, a counting MetricsCache, a features tour, a getter
 * for the site URL, an opener that records URLs, and account hooks that write to journal. The
 * toolbar is built inside a ShowCaseWidget's builder and wrapped in a level-1 PanelTheme, so tours
 * started from it run on tourRoot. Tests open dropdowns, choose entries, then check the charting
 * context, controller.notifyCount, the dialogs and saved screenshots. addLayout writes the context
 * and then notifies the controller, and later checks rely on that order.
 */
#include "pages/home/AppToolbar.h"

#include <gtest/gtest.h>

#include <QTest>

#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "pages/home/AppMenu.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/SectionsController.h"
#include "presentation/PresentationFakes.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"
#include "presentation/widgets/showcaseview/Showcase.h"
#include "presentation/widgets/showcaseview/ShowcaseOverlay.h"
#include "services/settings/MetricsCache.h"
#include "support/AsyncTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

class CountingMetrics final : public MetricsCache {
public:
    // Counts clearCache calls; a language switch must clear exactly once.
    int clears = 0;
    void clearCache() override { ++clears; }
};

// The toolbar in a shown window that follows a fake controller, over a workspace with one
// charting section.
struct ToolbarFixture : ::testing::Test {
    DialogWindow window{true, AppLocalizations::english(), QSize(900, 500)};
    FakeAppController controller;
    FakeUserAppearance appearance;
    UserContext context;
    std::shared_ptr<ChartingSectionContext> charting = std::make_shared<ChartingSectionContext>();
    // Reads the same context as the toolbar through the getter.
    SectionsController sections{[this]() -> UserContext& { return context; }};
    CountingMetrics metrics;
    FeaturesTourService tour;
    // nullopt means no site, and the help menu then offers no Feedback entry.
    std::optional<QUrl> site;
    QList<QUrl> opened;
    // Read by the account menu each time it opens, so flipping it changes the next menu.
    bool signedIn = false;
    QStringList journal;
    ShowCaseWidget* tourRoot = nullptr;
    AppToolbar* toolbar = nullptr;

    void SetUp() override {
        // The single chart page whose charting section the layouts menu reads and writes.
        auto page = std::make_shared<ChartPageContext>();
        page->sectionsContexts.push_back(charting);
        context.pagesContexts.push_back(page);
        // The inner brace group holds the account hooks: a null first member, the signed-in
        // getter, a disconnect task that logs "disconnect", and a navigation hook that logs the
        // route it gets.
        AppToolbar::Dependencies deps{controller,
                                      appearance,
                                      window.host,
                                      [this]() -> UserContext& { return context; },
                                      sections,
                                      &metrics,
                                      &tour,
                                      [this] { return site; },
                                      [this](const QUrl& url) {
                                          opened.append(url);
                                          return true;
                                      },
                                      {nullptr, [this] { return signedIn; },
                                       [this]() -> QCoro::Task<void> {
                                           journal.append(QStringLiteral("disconnect"));
                                           co_return;
                                       },
                                       [this](const QString& route) { journal.append(route); }}};
        // The builder creates the toolbar, so tour targets inside it belong to tourRoot.
        tourRoot = new ShowCaseWidget([&](QWidget*) {
            toolbar = new AppToolbar(deps);
            return new PanelTheme(PanelThemeLevel::level1, toolbar);
        });
        window.window.scope->setContent(tourRoot);
        // Tests call controller.notify and then read the toolbar's updated entries and colours
        // through this scope.
        window.window.scope->followApplication(&controller, &appearance);
        QApplication::processEvents();
    }

    void addLayout(const QString& name, const QString& text) {
        // Appended at the end, so saved layouts follow the three fixed entries, from index 3 on.
        charting->dockingTemplates.push_back(std::make_shared<DockingLayoutContext>(DockingLayoutContext{name, text}));
        controller.notify();
    }
    static DropdownMenuPopup* open(ClickableItem* item) {
        // Processing events after opening lets the popup lay out before its items are read.
        DropdownMenuPopup* menu = item->openDropdown();
        QApplication::processEvents();
        return menu;
    }
    QStringList layoutEntries() {
        QStringList texts;
        DropdownMenuPopup* menu = open(toolbar->layoutsItem());
        for (int i = 0; i < menu->count(); ++i) texts.append(menu->itemText(i));
        // Closed so that the next open starts from a fresh popup.
        menu->close();
        return texts;
    }
    // Chooses the layouts menu's entry and lets the choice run.
    void chooseLayout(int index) {
        open(toolbar->layoutsItem())->choose(index);
        QApplication::processEvents();
    }
    ExtendedDialog* dialog() const { return window.openDialog(); }
    // Answers the layout-name dialog with the text.
    void answerName(const QString& text) {
        ExtendedDialog* asking = dialog();
        ASSERT_TRUE(asking);
        auto* content = asking->findChild<TextFieldDialogContent*>();
        ASSERT_TRUE(content);
        QTest::keyClicks(content->field()->lineEdit(), text);
        click(content->confirmButton());
        // The dialog closes after the confirm is handled, so later checks see the save or the
        // refusal.
        ASSERT_TRUE(pumpUntil([&] { return asking->isClosed(); }));
    }
    void screenshot(QWidget* menu, const QString& name) const {
        QApplication::processEvents();
        QImage image = window.root()->grab().toImage();
        QPainter painter(&image);
        // The popup is a separate window; its grab is drawn onto the root image at the offset
        // between their global positions, so one picture shows both.
        painter.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) - window.root()->mapToGlobal(QPoint(0, 0)), menu->grab());
        painter.end();
        EXPECT_TRUE(image.save(screenshotFolder() + QLatin1Char('/') + name));
    }
};

}  // namespace

TEST_F(ToolbarFixture, WithoutSavedLayoutsTheMenuHoldsSaveResetAndTheDivider) {
    // Without saved layouts only the three fixed entries remain.
    EXPECT_EQ(layoutEntries(), (QStringList{"Save as...", "Reset...", "---"}));
    DropdownMenuPopup* menu = open(toolbar->layoutsItem());
    EXPECT_TRUE(menu->item(2).divider);
    // Choosing the divider does nothing; the menu stays open.
    menu->choose(2);  // the divider takes no choice
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    // Opening and closing menus does not notify the controller.
    EXPECT_EQ(controller.notifyCount, 0);
}

TEST_F(ToolbarFixture, ASavedNameIsTrimmedAndANameDifferingOnlyInCaseIsRefused) {
    // The current layout string is what a saved template copies.
    charting->dockingLayout.dockingLayout = QStringLiteral("V1:current");
    chooseLayout(0);
    answerName(QStringLiteral("  Mine  "));
    ASSERT_TRUE(pumpUntil([&] { return charting->dockingTemplates.size() == 1; }));
    EXPECT_EQ(charting->dockingTemplates[0]->name, QStringLiteral("Mine"));
    EXPECT_EQ(charting->dockingTemplates[0]->dockingLayout, QStringLiteral("V1:current"));
    // One notification per successful save.
    EXPECT_EQ(controller.notifyCount, 1);
    EXPECT_EQ(layoutEntries(), (QStringList{"Save as...", "Reset...", "---", "Mine"}));

    chooseLayout(0);
    // "MINE" differs from "Mine" only in case and is refused with an error dialog; no template is
    // added and nothing is notified.
    answerName(QStringLiteral("MINE"));
    ExtendedDialog* refused = dialog();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(showsText(refused, QStringLiteral("Unable to save")));
    EXPECT_TRUE(showsText(refused, QStringLiteral("This name is already used")));
    window.screenshot(refused, QStringLiteral("toolbar_layout_name_used_en.png"));
    click(buttonWithText(refused, QStringLiteral("Ok")));
    ASSERT_TRUE(pumpUntil([&] { return refused->isClosed(); }));
    EXPECT_EQ(charting->dockingTemplates.size(), 1u);
    EXPECT_EQ(controller.notifyCount, 1);

    // Blank names are not saved.
    chooseLayout(0);
    // Spaces alone trim to an empty name, which is not saved.
    answerName(QStringLiteral("      "));
    QApplication::processEvents();
    EXPECT_EQ(charting->dockingTemplates.size(), 1u);
}

TEST_F(ToolbarFixture, LayoutsApplyByTheirRoleWhateverTheirName) {
    // Templates named like the fixed entries land at indices 3, 4 and 5; entries apply by
    // position, not by text.
    addLayout(QStringLiteral("Reset..."), QStringLiteral("V1:reset-named"));
    addLayout(QStringLiteral("---"), QStringLiteral("V1:dashes"));
    addLayout(QStringLiteral("Save as..."), QStringLiteral("V1:save-named"));
    EXPECT_EQ(layoutEntries(), (QStringList{"Save as...", "Reset...", "---", "Reset...", "---", "Save as..."}));
    const int notified = controller.notifyCount;
    chooseLayout(3);
    EXPECT_EQ(charting->dockingLayout.dockingLayout, QStringLiteral("V1:reset-named"));
    chooseLayout(4);
    EXPECT_EQ(charting->dockingLayout.dockingLayout, QStringLiteral("V1:dashes"));
    chooseLayout(5);
    EXPECT_EQ(charting->dockingLayout.dockingLayout, QStringLiteral("V1:save-named"));
    // The real "Reset..." entry empties the layout.
    chooseLayout(1);
    EXPECT_EQ(charting->dockingLayout.dockingLayout, QString());
    // Each of the four choices notifies once.
    EXPECT_EQ(controller.notifyCount, notified + 4);
}

TEST_F(ToolbarFixture, TheTrashIconAsksBeforeDeletingThatLayout) {
    addLayout(QStringLiteral("One"), QStringLiteral("V1:one"));
    addLayout(QStringLiteral("Two"), QStringLiteral("V1:two"));
    DropdownMenuPopup* menu = open(toolbar->layoutsItem());
    screenshot(menu, QStringLiteral("toolbar_layouts_menu_dark_en.png"));
    // The trash icon of the first saved layout, "One"; a non-empty rect shows that saved entries
    // have one.
    const QRectF trash = menu->trailingRect(3);
    ASSERT_FALSE(trash.isEmpty());
    QTest::mouseClick(menu, Qt::LeftButton, {}, trash.center().toPoint());
    ExtendedDialog* question = dialog();
    ASSERT_TRUE(question);
    EXPECT_TRUE(showsText(question, QStringLiteral("Confirmation")));
    EXPECT_TRUE(showsText(question, QStringLiteral("Are you sure you wish to delete this layout?")));
    // "No" keeps both layouts.
    click(buttonWithText(question, QStringLiteral("No")));
    ASSERT_TRUE(pumpUntil([&] { return question->isClosed(); }));
    EXPECT_EQ(charting->dockingTemplates.size(), 2u);

    // tapTrailing reaches the same trash action without a mouse click.
    open(toolbar->layoutsItem())->tapTrailing(3);
    question = dialog();
    ASSERT_TRUE(question);
    click(buttonWithText(question, QStringLiteral("Yes")));
    ASSERT_TRUE(pumpUntil([&] { return charting->dockingTemplates.size() == 1; }));
    // "One" was removed, leaving "Two".
    EXPECT_EQ(charting->dockingTemplates[0]->name, QStringLiteral("Two"));
    // The tap deleted without applying.
    EXPECT_EQ(charting->dockingLayout.dockingLayout, QString());
}

TEST_F(ToolbarFixture, ALanguageSwitchStoresItClearsTheMetricsAndRetextsTheEntries) {
    EXPECT_EQ(toolbar->languageItem()->text(), "en");
    DropdownMenuPopup* languages = open(toolbar->languageItem());
    // Three languages; index 1 is French.
    ASSERT_EQ(languages->count(), 3);
    EXPECT_EQ(languages->itemText(1), "fr");
    languages->choose(1);
    QApplication::processEvents();
    EXPECT_EQ(controller.currentLocale, "fr");
    EXPECT_EQ(appearance.storedLocale, "fr");
    EXPECT_EQ(metrics.clears, 1);
    EXPECT_EQ(controller.notifyCount, 1);
    EXPECT_EQ(toolbar->languageItem()->text(), "fr");
    // The fixed layout entries are re-texted in French.
    EXPECT_EQ(layoutEntries(), (QStringList{"Enregistrer sous...", "R\u00e9initialiser...", "---"}));
    // A site makes the help menu offer Feedback before the tour.
    site = QUrl(QStringLiteral("https://vendor.example/"));
    controller.notify();
    DropdownMenuPopup* help = open(toolbar->helpItem());
    EXPECT_EQ(help->itemText(0), QStringLiteral("Retour d'exp\u00e9rience"));
    EXPECT_EQ(help->itemText(1), QStringLiteral("Tour des fonctionnalit\u00e9s"));
    screenshot(help, QStringLiteral("toolbar_help_menu_dark_fr.png"));
    help->close();
}

// The menus measure their entries in the active language: a longer French or Spanish text widens
// the menu instead of being cut; and the Feedback entry shows its bullhorn.
TEST_F(ToolbarFixture, MenuEntriesAreMeasuredInFrenchAndSpanishAndFeedbackShowsItsIcon) {
    site = QUrl(QStringLiteral("https://vendor.example/"));
    addLayout(QStringLiteral("Disposition du matin pour les cryptomonnaies"), QStringLiteral("V1:"));
    // The second and third languages, which the comment above names French and Spanish.
    for (int language : {1, 2}) {
        open(toolbar->languageItem())->choose(language);
        QApplication::processEvents();
        const QString code = controller.currentLocale;
        SCOPED_TRACE(code.toStdString());
        for (ClickableItem* button : {toolbar->helpItem(), toolbar->layoutsItem()}) {
            DropdownMenuPopup* menu = open(button);
            const QFontMetricsF metrics(ApplicationTheme::panelOf(menu, PanelThemeLevel::level3).normal.font());
            for (int i = 0; i < menu->count(); ++i) {
                const DropdownMenuItem& entry = menu->item(i);
                if (entry.divider) continue;
                // The width an entry needs: 16 on each side, the text's advance, and 16 plus 5 for
                // each leading or trailing icon; e.g. a 100-pixel text with a leading icon needs
                // 16 + 100 + 21 + 16 = 153.
                const double needed = 16 + metrics.horizontalAdvance(menu->itemText(i)) +
                                      (entry.icon.isNull() ? 0 : 16 + 5) +
                                      (entry.trailingIcon.isNull() ? 0 : 16 + 5) + 16;
                EXPECT_LE(needed, menu->itemRect(i).width()) << menu->itemText(i).toStdString();
            }
            screenshot(menu, QStringLiteral("toolbar_%1_menu_dark_%2.png")
                                 .arg(button == toolbar->helpItem() ? "help" : "layouts", code));
            if (button == toolbar->helpItem()) {
                // Ink in the icon's box of the Feedback entry, against the menu's own surface.
                const QImage image = menu->grab().toImage();
                // The icon box is 16 pixels wide from x = 16, spanning the height of entry 0, the
                // Feedback entry.
                const QRectF icon(16, menu->itemRect(0).top(), 16, menu->itemRect(0).height());
                // The surface colour is sampled 2 pixels right of the box and 1 pixel below its
                // top, outside the icon.
                const QColor surface = image.pixelColor(QPoint(int(icon.right()) + 2, int(icon.top()) + 1));
                int ink = 0;
                for (int y = int(icon.top()); y < int(icon.bottom()); ++y)
                    for (int x = int(icon.left()); x < int(icon.right()); ++x)
                        ink += std::abs(qGray(image.pixel(x, y)) - qGray(surface.rgb())) > 60;
                EXPECT_GT(ink, 20) << "the Feedback entry shows no icon";
            }
            menu->close();
            QApplication::processEvents();
        }
    }
}

TEST_F(ToolbarFixture, TheColourBoxShowsTheStoredColourEvenOutsideTheTen) {
    // A colour outside the ten scheme colours.
    appearance.scheme = colorFromArgb(0xFF123456);
    controller.notify();
    // The box shows the stored colour as it is, not a nearest scheme colour.
    EXPECT_EQ(toolbar->colorSchemeBoxColor(), QColor(0x12, 0x34, 0x56));
    DropdownMenuPopup* colors = open(toolbar->colorSchemeItem());
    ASSERT_EQ(colors->count(), 10);
    EXPECT_EQ(colors->item(0).colorBox, toQColor(themeSchemeColor(ThemeScheme::purple)));
    EXPECT_EQ(colors->item(9).colorBox, toQColor(themeSchemeColor(ThemeScheme::pistach)));
    // Index 8 is cyan.
    colors->choose(8);
    QApplication::processEvents();
    EXPECT_EQ(appearance.scheme, themeSchemeColor(ThemeScheme::cyan));
    EXPECT_EQ(toolbar->colorSchemeBoxColor(), toQColor(themeSchemeColor(ThemeScheme::cyan)));
}

TEST_F(ToolbarFixture, TheThemeButtonFlipsTheFlagAndItsIcon) {
    // The notify lets the toolbar pick up the dark flag before its icon is read.
    ThemeBuilder::setDarkTheme(true);
    controller.notify();
    QApplication::processEvents();
    EXPECT_EQ(toolbar->themeItem()->options().leftIcon, Icons::darkMode);
    click(toolbar->themeItem());
    QApplication::processEvents();
    EXPECT_FALSE(ThemeBuilder::isDarkTheme());
    EXPECT_EQ(toolbar->themeItem()->options().leftIcon, Icons::lightMode);
    // Two notifications: the one in this test and the one from the toggle.
    EXPECT_EQ(controller.notifyCount, 2);
}

TEST_F(ToolbarFixture, FeedbackIsOfferedOnlyWithTheVendorSiteAndTheTourStartsFromTheToolbar) {
    DropdownMenuPopup* help = open(toolbar->helpItem());
    ASSERT_EQ(help->count(), 1);  // no feedback page to open: the tour alone
    EXPECT_EQ(help->itemText(0), "Features tour");
    help->close();

    // With a port and path, the feedback URL keeps scheme, host and port but takes /feedback/ as
    // its path.
    site = QUrl(QStringLiteral("https://vendor.example:8443/app/"));
    controller.notify();
    help = open(toolbar->helpItem());
    ASSERT_EQ(help->count(), 2);
    EXPECT_TRUE(help->item(0).enabled);
    help->choose(0);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://vendor.example:8443/feedback/"))});

    // The tour entry starts the tour at its connect_user step.
    open(toolbar->helpItem())->choose(1);
    EXPECT_TRUE(tourRoot->isRunning());
    EXPECT_EQ(tourRoot->activeKey(), tour.keyOf(FeaturesTourServiceStep::connect_user));
    // Ends the tour so it does not stay active.
    tourRoot->dismiss();
}

// The account menu was wrapped when the toolbar was built, before any tour: each start from the
// help menu highlights it.
TEST_F(ToolbarFixture, EachFeaturesTourHighlightsTheAccountMenu) {
    // The account menu's wrapper, a Showcase created with the toolbar.
    auto* target = qobject_cast<Showcase*>(toolbar->appMenuTarget());
    ASSERT_TRUE(target);
    // Two starts show that a tour ended by dismiss can be started again and still highlights the
    // menu.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        DropdownMenuPopup* help = open(toolbar->helpItem());
        help->choose(help->count() - 1);  // the tour, the last entry
        QApplication::processEvents();
        EXPECT_TRUE(target->isActive());
        ASSERT_TRUE(target->overlay());
        EXPECT_TRUE(target->overlay()->isVisible());
        EXPECT_FALSE(target->overlay()->targetRect().isEmpty());
        // Ended by the card's close control, the tour can be started again.
        tourRoot->dismiss();
        QApplication::processEvents();
        EXPECT_FALSE(target->overlay()->isVisible());
    }
}

TEST_F(ToolbarFixture, TheAccountMenuOffersConnectWhileSignedOutAndRunsTheDisconnectSequenceFirst) {
    AppMenu* menu = toolbar->appMenu();
    DropdownMenuPopup* entries = menu->openMenu();
    QApplication::processEvents();
    // Signed out: Profile, a divider and Connect....
    ASSERT_EQ(entries->count(), 3);
    EXPECT_EQ(entries->itemText(0), "Profile");
    EXPECT_TRUE(entries->item(1).divider);
    EXPECT_EQ(entries->itemText(2), "Connect...");
    screenshot(entries, QStringLiteral("account_menu_signed_out_dark_en.png"));
    entries->choose(2);
    // Connect runs the disconnect hook first and then navigates to /account/login.
    ASSERT_TRUE(pumpUntil([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal, (QStringList{"disconnect", "/account/login"}));

    signedIn = true;
    journal.clear();
    entries = menu->openMenu();
    EXPECT_EQ(entries->itemText(2), "Disconnect");
    // Signed in, entry 2 reads Disconnect and only disconnects, with no navigation.
    entries->choose(2);
    ASSERT_TRUE(pumpUntil([&] { return !journal.isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(journal, QStringList{"disconnect"});

    journal.clear();
    // Profile, chosen while signedIn is still true, logs only the /account/login route.
    menu->openMenu()->choose(0);
    EXPECT_EQ(journal, QStringList{"/account/login"});
}
