/*
 * Builds one page holding each base widget and renders it in dark and light themes in English,
 * French and Spanish. The screenshots are saved to screenshotFolder(), and the test checks a few
 * layout and colour facts along the way. A second test switches the language at run time through
 * AppearanceSwitch and checks that the same button repaints with new text. Gallery::build must run
 * before its pointer fields are used; it returns the PanelTheme that holds the page.
 */
#include "presentation/PresentationFakes.h"

#include "presentation/ports/AvatarSourcePort.h"
#include "presentation/theming/AppearanceSwitch.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/Avatar.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/Divider.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/InfoPanel.h"
#include "presentation/widgets/LoadingOverlay.h"
#include "presentation/widgets/SvgIcon.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/ThemedTooltip.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/chip_tags/ChipTags.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/TabPanel.h"
#include "presentation/widgets/menu/MenuBuilder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// A user without a picture.
class NoPictureSource : public AvatarSourcePort {
public:
    // Completes at once with a null image for every request, so each Avatar is shown without a
    // picture.
    QCoro::Task<QImage> downloadAvatar(int, int) override { co_return QImage(); }
};

// One of each base view, as a page at level1 with its boxes at level3.
struct Gallery {
    // These pointers into the built tree stay null until build(); the tests use them to reach
    // widgets after layout.
    ClickableItem* cancel = nullptr;
    ClickableItem* dropdown = nullptr;
    ClickableItem* tooltipItem = nullptr;
    QWidget* page = nullptr;
    MenuLauncher* menu = nullptr;
    LoadingOverlay* overlay = nullptr;
    QWidget* gridHost = nullptr;

    QWidget* build(AvatarSourcePort* avatarSource) {
        page = new QWidget();
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(8);

        // Buttons: plain, hovered, toggle strip, dropdown, add, icons.
        auto* buttons = new QWidget();
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        cancel = new ClickableItem({.text = TextId::cancel});
        row->addWidget(cancel);
        auto* hovered = new ClickableItem({.text = TextId::reconnect});
        // The hover is forced to its end so the screenshot shows the hovered style without a
        // pointer.
        hovered->hoverAnimation()->setCurrentTime(ClickableItem::hoverAnimationMs);
        row->addWidget(hovered);
        auto strip = std::make_shared<ClickableItemGroup>();
        auto toggles = std::make_shared<ClickableItemToggleGroup>();
        // Index 1 makes "1h" the toggled member of the strip.
        toggles->setToggleIndex(1);
        auto* joined = new QWidget();
        auto* joinedRow = new QHBoxLayout(joined);
        joinedRow->setContentsMargins(0, 0, 0, 0);
        // Zero spacing lets the strip members touch so their shared corners join.
        joinedRow->setSpacing(0);
        for (const char* tf : {"1m", "1h", "1D", "1W"})
            joinedRow->addWidget(new ClickableItem({.text = tf, .group = strip, .toggleGroup = toggles}));
        row->addWidget(joined);
        dropdown = new ClickableItem({.text = "fr",
                                      .type = ClickableItemType::dropdown,
                                      .dropdownItems = {{"en", "en", {}, {}, {}},
                                                        {"fr", "fr", {}, {}, {}},
                                                        {"es", "es", {}, {}, {}}}});
        row->addWidget(dropdown);
        row->addWidget(new ClickableItem({.leftIcon = Icons::add, .type = ClickableItemType::add}));
        tooltipItem = new ClickableItem({.leftIcon = Icons::darkMode, .tooltip = LocalizedText(TextId::featuresTour)});
        row->addWidget(tooltipItem);
        row->addWidget(new DisableWidget(true, new ClickableItem({.text = TextId::save})));
        row->addStretch(1);
        column->addWidget(buttons);

        // A titled box holding a layout grid of labels and values.
        gridHost = new QWidget();
        LayoutGrid* grid = UIHelper::buildLayoutGrid(2, {.columns = 4});
        gridHost->setLayout(grid);
        grid->addPlacement({new TextView(TextId::layoutName), 2, 0, 0});
        grid->addPlacement({new ClickableItem({.text = TextId::saveAs, .expand = true}), 2, 0, 2});
        grid->addPlacement({UIHelper::buildTextWithBubble(TextId::profile, TextId::connectFirstDetail), 2, 1, 0});
        grid->addPlacement({new TextView("1,234.50"), 2, 1, 2});
        auto* boxRow = new QHBoxLayout();
        boxRow->addWidget(UIHelper::buildBox(gridHost, LocalizedText(TextId::reconnectMessage),
                                             LocalizedText(TextId::confirmation)));

        // Icons, avatar, spinner.
        auto* icons = new QWidget();
        auto* iconRow = new QHBoxLayout(icons);
        iconRow->addWidget(SvgIcon::asset(QStringLiteral("images/avatar.svg")));
        iconRow->addWidget(new SvgIcon(QStringLiteral("assets/fancy/bubbles.svg"),
                                       {.width = 32, .height = 30, .color = QColor(0xE5, 0x62, 0x62)}));
        iconRow->addWidget(new Avatar(avatarSource, 26, 1));
        iconRow->addWidget(new Avatar(avatarSource, 64, 2));
        auto* spinner = new ExtendedProgressIndicator(30);
        // A fixed phase and a paused animation keep the spinner's image the same in every shot.
        spinner->setPhase(0.25);
        spinner->animation()->pause();
        iconRow->addWidget(spinner);
        boxRow->addWidget(UIHelper::buildBox(icons));
        column->addLayout(boxRow);

        column->addWidget(new InfoPanel(LocalizedText(TextId::issue), TextId::connectFirstMessage));
        column->addWidget(new Divider());

        // Tabs holding chip tags and a context-menu target.
        auto tags = std::make_shared<QStringList>(QStringList{"technical", "volume", "pivot points"});
        auto* chips = new ChipTags({.hintText = LocalizedText(TextId::enterYourCategories),
                                    .tags = tags,
                                    .suggestions = {"technical", "volume", "volatility"}});
        auto* target = new TextView(TextId::deleteDrawingQuestion);
        // The result is treated as a MenuLauncher so the test can call openAt on it. The builder
        // yields an item, a divider and another item.
        menu = static_cast<MenuLauncher*>(MenuBuilder::launchOnRightClickOrLongPress(
            target, [](QWidget*, MenuBuilder& builder) {
                builder.addMenuItem(Icons::close, TextId::cancelThisOrder, [] {});
                builder.entries.push_back(CustomContextMenuItem::makeDivider());
                builder.addMenuItem(Icons::add, TextId::closeThePosition, [] {});
                return builder.entries;
            }));
        auto* tabs = new TabPanel({{TextId::enterYourCategories, chips}, {TextId::deleteDrawingQuestion, menu}});
        tabs->setMinimumHeight(90);
        column->addWidget(UIHelper::buildBox(tabs));

        // A loading overlay over a small page.
        auto* busyPage = new TextView(TextId::noSuchData);
        busyPage->setMinimumHeight(110);
        overlay = new LoadingOverlay(busyPage);
        column->addWidget(overlay);
        column->addStretch(1);

        auto* level1 = new PanelTheme(PanelThemeLevel::level1, page);
        // Auto-fill makes the level1 background paint, which the pixel check at (2, 2) relies on.
        level1->setAutoFillBackground(true);
        return level1;
    }
};

void save(const QImage& image, const QString& name) {
    // An ASSERT in a void helper only returns from the helper; the calling test goes on.
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(screenshotFolder() + QLatin1Char('/') + name));
}

}  // namespace

TEST(Gallery, EachBaseViewInDarkAndLightInEachLanguage) {
    NoPictureSource avatars;
    // Six runs in all, each with a fresh window and gallery. SCOPED_TRACE tags each failure with
    // its theme and language.
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts :
             {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
            const QString name = QStringLiteral("gallery_%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            SCOPED_TRACE(name.toStdString());
            ScopedWindow window(dark, *texts);
            Gallery gallery;
            window.scope->setContent(gallery.build(&avatars));
            window.scope->resize(720, 560);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
            gallery.overlay->showOverlay(LocalizedText(TextId::connectingToTheBroker));
            // The short wait gives the overlay time to lay out and paint before the checks.
            QTest::qWait(20);
            EXPECT_EQ(gallery.cancel->text(), texts->cancel());
            // Every label and button of the grid gets the width its text needs.
            for (QWidget* cell : gallery.gridHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_GE(cell->width(), cell->sizeHint().width()) << cell->metaObject()->className();
            EXPECT_TRUE(gallery.overlay->rect().contains(gallery.overlay->progressTextArea()));
            const QImage shot = window.scope->grab().toImage();
            save(shot, name + QStringLiteral(".png"));
            // The page is painted in the level1 colour.
            EXPECT_EQ(shot.pixelColor(2, 2).rgba(), window.scope->theme()->registry().level1().qbackground().rgba());

            // Floating parts: the dropdown menu, the context menu and a tooltip.
            DropdownMenuPopup* menu = gallery.dropdown->openDropdown();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            save(menu->grab().toImage(), name + QStringLiteral("_dropdown.png"));
            menu->close();
            // openAt may return null, and then the context-menu screenshot is skipped.
            ContextMenuPopup* context = gallery.menu->openAt(gallery.menu->mapToGlobal(QPoint(5, 5)));
            if (context) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(context));
                QTest::mouseMove(context->tiles()[2], context->tiles()[2]->rect().center());
                save(context->grab().toImage(), name + QStringLiteral("_context_menu.png"));
                context->close();
            }
            // showNow skips the tooltip's wait so it can be captured at once.
            gallery.tooltipItem->tooltip()->showNow();
            ASSERT_TRUE(gallery.tooltipItem->tooltip()->isShown());
            save(gallery.tooltipItem->tooltip()->popup()->grab().toImage(), name + QStringLiteral("_tooltip.png"));
        }
    }
}

TEST(Gallery, LanguageSwitchAtRunTimeChangesTheVisibleText) {
    DarkFlagGuard guard;
    ThemeBuilder::setDarkTheme(true);
    NoPictureSource avatars;
    FakeAppController controller;
    FakeUserAppearance user;
    ThemeScope scope(nullptr);
    // The scope follows the fake controller and user, so an appearance change made through them
    // reaches the gallery.
    scope.followApplication(&controller, &user);
    Gallery gallery;
    scope.setContent(gallery.build(&avatars));
    scope.resize(720, 560);
    scope.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
    ClickableItem* cancel = gallery.cancel;
    const QRect area = cancel->geometry();
    const QImage before = cancel->grab().toImage();
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));

    AppearanceSwitch::chooseLanguage(user, controller, QStringLiteral("fr"));
    // Processing events lets the language change reach the widgets before the checks.
    QApplication::processEvents();
    // The same button, now showing the French text, painted differently.
    EXPECT_EQ(gallery.cancel, cancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Annuler"));
    const QImage after = cancel->grab().toImage();
    EXPECT_NE(before, after);
    // The French text changes the button's width, so the layout gives it a different geometry.
    EXPECT_NE(cancel->geometry(), area);
    save(scope.grab().toImage(), QStringLiteral("gallery_switched_to_fr.png"));
}
