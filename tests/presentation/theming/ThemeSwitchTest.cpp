/*
 * Checks how themes and languages reach live widgets. ApplicationTheme::panelOf resolves a
 * widget's panel from the nearest PanelTheme above it, or from a requested level of the nearest
 * theme scope. ThemeManager derives its text, tabbed-view and split-view styles from the global
 * dark flag and from the scope's registry; where the panels set nothing, it falls back to a dark
 * base theme. AppearanceSwitch updates language, dark mode and colour scheme through a controller
 * and the stored user appearance, and the widgets already on screen are updated and resized in
 * place. Tests that change the dark flag restore it with DarkFlagGuard.
 */
#include "presentation/PresentationFakes.h"

#include "presentation/theming/AppearanceSwitch.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <QApplication>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

TEST(PanelTheme, NearestPanelAnswersWhileLevelLookupsIgnoreIt) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* inner = new QWidget();
    auto* innerPanel = new PanelTheme(PanelThemeLevel::level1, inner);
    auto* outerPanel = new PanelTheme(PanelThemeLevel::level3, innerPanel);
    window.scope->setContent(outerPanel);
    const auto& registry = window.scope->theme()->registry();

    // Without a level argument, the lookup walks up to the nearest PanelTheme, so inner answers
    // level1 even though a level3 panel encloses it, and a PanelTheme answers its own level.
    EXPECT_EQ(&ApplicationTheme::panelOf(inner), &registry.level1());
    EXPECT_EQ(&ApplicationTheme::panelOf(outerPanel), &registry.level3());
    // With an explicit level, the nearest panel is ignored and the registry entry for that level
    // is returned.
    EXPECT_EQ(&ApplicationTheme::panelOf(inner, PanelThemeLevel::accent), &registry.accent());
    // Plain widgets below inherit the level's text colour.
    EXPECT_EQ(inner->palette().color(QPalette::WindowText), registry.level1().normal.qcolor());

    // A widget with no PanelTheme above it has no panel to answer, so panelOf throws
    // NoPanelStyleError with the message checked below rather than returning a default.
    QWidget orphan;
    try {
        ApplicationTheme::panelOf(&orphan);
        FAIL() << "no error outside any PanelTheme";
    } catch (const NoPanelStyleError& error) {
        EXPECT_STREQ(error.what(), "No PanelStyle present at the hierarchy level.");
    }
}

TEST(PanelTheme, SiteScopeInsideTheApplicationAnswersFromTheSiteTheme) {
    ScopedWindow window(true, AppLocalizations::french());
    auto* site = new ThemeScope(ThemeBuilder::buildSiteTheme());
    auto* view = new QWidget();
    site->setContent(view);
    window.scope->setContent(site);
    // Panel lookups take the nearest theme scope, so a view under the nested site scope gets the
    // site theme's level1 background, not the window's.
    EXPECT_EQ(toArgb(ApplicationTheme::panelOf(view, PanelThemeLevel::level1).backgroundColor), 0xFF232325u);
    // The site scope has no language of its own: the application's applies.
    EXPECT_EQ(appLocalizationsOf(view).cancel(), QStringLiteral("Annuler"));
}

TEST(ThemeManager, FollowsOnlyTheDarkFlag) {
    DarkFlagGuard guard;
    for (bool dark : {true, false}) {
        ThemeBuilder::setDarkTheme(dark);
        // The expected colour depends only on the dark flag: both schemes give the same font
        // colour in the same mode.
        const uint32_t expected = dark ? 0xFFCFD8DC : 0xFF616161;
        for (ThemeScheme scheme : {ThemeScheme::purple, ThemeScheme::pistach}) {
            ThemeBuilder::build(themeSchemeColor(scheme));
            EXPECT_EQ(toArgb(ThemeManager::fontColor()), expected);
            EXPECT_EQ(toArgb(ThemeManager::defaultTextStyle().color), expected);
        }
        EXPECT_EQ(ThemeManager::defaultTitleTextStyle().weight, 600);
        EXPECT_EQ(ThemeManager::defaultCodeEditorTextStyle().family, QStringLiteral("Fira Code"));
        EXPECT_EQ(toArgb(ThemeManager::candleSticksStyle().upColor), dark ? 0xFF5DD69Cu : 0xF026A69Au);
    }
}

TEST(ThemeManager, TabbedAndSplitViewThemesFromThePanels) {
    ScopedWindow window(true, AppLocalizations::english(), ThemeScheme::red);
    const auto& reg = window.scope->theme()->registry();
    // The tabbed view theme is assembled from the scope's registry and application data.
    const TabbedViewThemeData tabs = ThemeManager::getTabbedViewThemeData(window.scope);
    const TabThemeData& tab = tabs.tab;
    // The selected tab's font uses the red accent 0xFFE56262, while normal tabs and the
    // highlighted tab's buttons use the dark font colour that ThemeManager::fontColor gives.
    EXPECT_EQ(toArgb(*tab.selectedStatus.fontColor), 0xFFE56262u);
    EXPECT_EQ(toArgb(*tabs.normalStatus.fontColor), 0xFFCFD8DCu);
    EXPECT_EQ(toArgb(*tab.highlightedStatus.normalButtonColor), 0xFFCFD8DCu);
    EXPECT_NEAR(tabs.normalStatus.decoration->color.a, 0.9, 1e-9);
    EXPECT_EQ(tabs.normalStatus.decoration->radius, BorderRadius::all(3));
    // The selected tab and the content area round different corners, so the two shapes join where
    // the tab meets the area.
    EXPECT_EQ(tab.selectedStatus.decoration->radius, (BorderRadius{3, 3, 0, 0}));
    EXPECT_EQ(toArgb(tab.selectedStatus.decoration->color), toArgb(reg.level2().backgroundColor));
    EXPECT_EQ(toArgb(tab.selectedStatus.hoverButtonBackground->color), toArgb(reg.level3().backgroundColor));
    EXPECT_EQ(*tab.selectedStatus.padding, QMarginsF(2, 2, 2, 2));
    EXPECT_EQ(tab.buttonPadding, QMarginsF(2, 2, 2, 2));
    EXPECT_EQ(tab.textStyle, reg.level2().normal);
    EXPECT_EQ(tab.padding, QMarginsF(2, 2, 2, 2));
    EXPECT_EQ(tab.closeIconName, QStringLiteral("close"));
    EXPECT_EQ(tabs.contentArea.decoration.radius, (BorderRadius{0, 3, 3, 3}));
    EXPECT_EQ(toArgb(tabs.contentArea.decoration.color), toArgb(reg.level1().backgroundColor));
    EXPECT_EQ(tabs.contentArea.padding, QMarginsF());
    EXPECT_EQ(tabs.tabsArea.tabsGap, 2);
    EXPECT_EQ(tabs.tabsArea.minimalFinalGap, 0);
    EXPECT_EQ(tabs.tabsArea.buttonPadding, QMarginsF());
    ASSERT_TRUE(tabs.tabsArea.color);
    EXPECT_EQ(toArgb(*tabs.tabsArea.color), toArgb(window.scope->theme()->applicationData().tabsAreaColor));

    // What the panels leave alone comes from the dark base theme of the level2 text colour.
    const MaterialColor swatch = MaterialColorGenerator::from(reg.level2().normal.color);
    // The fallback theme is built from a swatch of the level2 text colour; it sets no tabs-area
    // colour and no selected font colour, so those two values in the result come only from the
    // panels.
    const TabbedViewThemeData base = DarkTheme::build(swatch);
    EXPECT_FALSE(base.tabsArea.color);
    EXPECT_EQ(toArgb(base.contentArea.decoration.color), toArgb(swatch[800]));
    EXPECT_FALSE(base.tab.selectedStatus.fontColor);
    // Button colours that the panels leave unset take the swatch's 100 shade; the menu divider
    // takes the 700 shade.
    EXPECT_EQ(toArgb(tab.hoverButtonColor), toArgb(swatch[100]));
    EXPECT_EQ(toArgb(tabs.tabsArea.normalButtonColor), toArgb(swatch[100]));
    EXPECT_EQ(tabs.tabsArea.equalHeights, EqualHeights::all);
    EXPECT_EQ(tabs.menu.textStyle, base.menu.textStyle);
    for (auto [ours, theirs] : {std::pair{tabs.menu.color, base.menu.color}, {tabs.menu.hoverColor, base.menu.hoverColor},
                                {tabs.menu.borderColor, base.menu.borderColor}, {tabs.menu.dividerColor, swatch[700]}})
        EXPECT_EQ(toArgb(ours), toArgb(theirs));
    const MultiSplitViewThemeData split = ThemeManager::getMultiSplitViewThemeData(window.scope);
    EXPECT_EQ(split.dividerThickness, 4);
    // The split divider uses the application divider colour of the dark theme, and the highlighted
    // divider uses the accent.
    EXPECT_EQ(toArgb(split.dividerColor), 0xFF0D0D0Du);
    EXPECT_EQ(toArgb(split.highlightedDividerColor), 0xFFE56262u);
    EXPECT_EQ(ThemeManager::getDockingThemeData().iconSize, 15);
}

TEST(AppearanceSwitch, LanguageAndThemeReachOpenViewsWithoutRebuildingThem) {
    DarkFlagGuard guard;
    ThemeBuilder::setDarkTheme(true);
    FakeAppController controller;
    FakeUserAppearance user;
    ThemeScope scope(nullptr);
    // The scope follows the controller and the stored user appearance, so switches made through
    // AppearanceSwitch reach it without being passed to it.
    scope.followApplication(&controller, &user);

    auto* content = new PanelTheme(PanelThemeLevel::level1);
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    auto* label = new TextView(TextId::cancel);
    ClickableItemOptions options;
    options.text = TextId::cancel;
    auto* button = new ClickableItem(options);
    layout->addWidget(label);
    layout->addWidget(button);
    content->setChild(column);
    scope.setContent(content);
    scope.resize(300, 100);
    scope.show();
    // Recorded so that the width after the switch can be compared: a translated label must also
    // change the button's size hint.
    const int widthInEnglish = button->sizeHint().width();
    EXPECT_EQ(label->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(button->text(), QStringLiteral("Cancel"));

    AppearanceSwitch::chooseLanguage(user, controller, QStringLiteral("fr"));
    // One language switch gives exactly one notification to the controller and stores the new
    // locale on the user.
    EXPECT_EQ(controller.notifyCount, 1);
    EXPECT_EQ(user.storedLocale, QStringLiteral("fr"));
    // The same widgets, now in French and sized for the new text.
    EXPECT_EQ(label->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(button->text(), QStringLiteral("Annuler"));
    EXPECT_NE(button->sizeHint().width(), widthInEnglish);
    EXPECT_EQ(scope.content(), content);

    const QColor darkLevel1 = content->palette().color(QPalette::Window);
    // toggleDarkTheme flips the global flag; the open panel's window colour then becomes the light
    // level1 background, 0xFFF5F5FA, on the same widget.
    AppearanceSwitch::toggleDarkTheme(controller);
    EXPECT_FALSE(ThemeBuilder::isDarkTheme());
    EXPECT_EQ(content->palette().color(QPalette::Window), QColor::fromRgba(0xFFF5F5FA));
    EXPECT_NE(content->palette().color(QPalette::Window), darkLevel1);

    AppearanceSwitch::chooseColorScheme(user, controller, themeSchemeColor(ThemeScheme::cyan));
    EXPECT_EQ(toArgb(ApplicationTheme::panelOf(button, PanelThemeLevel::accent).backgroundColor), 0xFF62DCE5u);
    EXPECT_EQ(scope.rebuildCount(), 4);

    // An unknown stored language shows English.
    AppearanceSwitch::chooseLanguage(user, controller, QStringLiteral("de"));
    EXPECT_EQ(label->text(), QStringLiteral("Cancel"));
}

// Views made before they join a French window (a panel built first, placed after) are laid out
// at their French widths when the window shows them: no label keeps its English size.
TEST(AppearanceSwitch, ViewsMadeOutsideTheirWindowAreSizedInItsLanguage) {
    ScopedWindow window(true, AppLocalizations::french());
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new TextView(TextId::cancel);
    layout->addWidget(label);
    layout->addStretch(1);
    const int english = row->sizeHint().width();  // measured outside any window: English
    window.scope->setContent(row);
    window.show();
    // Several rounds of event processing let the window apply its language and lay the row out
    // before the sizes are read.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(label->text(), QStringLiteral("Annuler"));
    EXPECT_NE(label->sizeHint().width(), english);
    // The label gets at least its French size hint, so the translated text is not cut to the
    // English width.
    EXPECT_GE(label->width(), label->sizeHint().width());
}
