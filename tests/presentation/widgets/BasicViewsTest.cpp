/*
 * Exercises the basic views: the layout grid, SVG icons, the info panel, the disable wrapper, the
 * avatar, the loading overlay, context menus, chip tags, the multi-value rebuilding widget and the
 * divider. Most tests place their widgets under a PanelTheme inside a ScopedWindow, so colours,
 * sizes and texts come from the window's theme and language. FakeAvatarSource stands in for the
 * avatar port; its answers wait on a fake clock, so each test decides when a fetch completes and
 * what it returns. Pixel checks grab the widgets after they are exposed, so the painted result is
 * compared against the registry colours.
 */
#include "presentation/PresentationFakes.h"

#include "presentation/ports/AvatarSourcePort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/Avatar.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/Divider.h"
#include "presentation/widgets/InfoPanel.h"
#include "presentation/widgets/LoadingOverlay.h"
#include "presentation/widgets/MultiValueListenableBuilder.h"
#include "presentation/widgets/SvgIcon.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/chip_tags/ChipTags.h"
#include "presentation/widgets/menu/MenuBuilder.h"
#include "support/FakeClock.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace zt;
using namespace zt::test;

namespace {

// The authentication service's avatar side: answers after a short wait with the next result.
class FakeAvatarSource : public AvatarSourcePort {
public:
    // Chooses what the next downloadAvatar call produces: a filled picture, an empty image or a
    // thrown error.
    enum class Next { picture, none, failure };
    Next next = Next::picture;
    int requests = 0;
    QSize lastSize;
    // Each fetch answers when the test moves this clock on.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();

    QCoro::Task<QImage> downloadAvatar(int width, int height) override {
        ++requests;
        lastSize = QSize(width, height);
        // Read before the wait, so changing next while a fetch is suspended affects only later
        // fetches.
        const Next answer = next;
        // The fetch stays suspended until the test advances the fake clock by at least 5 ms, which
        // keeps the avatar in its loading state for as long as the test needs.
        co_await clock->sleep(std::chrono::milliseconds(5));
        // A failure is thrown as an exception from the coroutine; a none answer returns a null
        // QImage, and only a picture answer returns a red image of the requested size.
        if (answer == Next::failure) throw std::runtime_error("storage unreachable");
        if (answer == Next::none) co_return QImage();
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        co_return image;
    }
    // Emitting avatarChanged makes the avatar start a new fetch at once, as the request count
    // right after the call shows.
    void changeAvatar() { emit avatarChanged(); }
};

}  // namespace

TEST(LayoutGrid, FixedTracksAndAContentTrack) {
    QWidget host;
    // With 3 rows, the grid has six column tracks: five fixed tracks and a last one sized by its
    // content.
    LayoutGrid* grid = UIHelper::buildLayoutGrid(3);
    host.setLayout(grid);
    EXPECT_EQ(grid->columnTrackCount(), 6);
    auto* wide = new QPushButton(QStringLiteral("a fairly long value text"));
    auto* label = new QPushButton(QStringLiteral("L"));
    // Placements read as widget, column span, row and an optional column start; the label spans
    // columns 0 and 1 of row 1, and the wide button sits alone in the content column 5.
    grid->addPlacement({label, 2, 1, 0});
    grid->addPlacement({wide, 1, 1, 5});
    grid->addPlacement({new QPushButton(QStringLiteral("auto")), 2, 1});
    host.show();

    const auto widths = grid->columnTrackWidths();
    ASSERT_EQ(widths.size(), 6u);
    // The five fixed tracks stay at 45 pixels while the content track takes the wide button's size
    // hint.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(widths[static_cast<size_t>(i)], 45);
    EXPECT_EQ(widths[5], wide->sizeHint().width());
    // Without a column start a cell takes the first free columns of its row.
    EXPECT_EQ(grid->placements()[2].columnStart, 2);
    // The width is five fixed tracks plus five 4-pixel gaps plus the content track; the height is
    // three 26-pixel rows with two 6-pixel gaps, 3 * 26 + 2 * 6 = 90.
    EXPECT_EQ(grid->sizeHint(), QSize(5 * 45 + 5 * 4 + wide->sizeHint().width(), 3 * 26 + 2 * 6));
    // A cell is aligned left and centred vertically in its tracks.
    const QRectF cell = grid->cellRect(grid->placements()[0]);
    // Row 1 starts at 26 + 6 = 32, and the two spanned tracks with their gap give 45 + 4 + 45 = 94
    // pixels of width.
    EXPECT_EQ(cell, QRectF(0, 32, 94, 26));
    EXPECT_EQ(label->x(), 0);
    EXPECT_NEAR(label->geometry().center().y(), cell.center().y(), 1);
}

TEST(LayoutGrid, AFixedTrackWidensRatherThanCutALongLabel) {
    QWidget host;
    LayoutGrid* grid = UIHelper::buildLayoutGrid(2);
    host.setLayout(grid);
    auto* label = new QPushButton(QStringLiteral("Nom de l'agencement, a long label"));
    auto* field = new QPushButton(QStringLiteral("F"));
    auto* value = new QPushButton(QStringLiteral("a value in the content track"));
    grid->addPlacement({label, 2, 0, 0});
    grid->addPlacement({field, 2, 0, 2});
    grid->addPlacement({new QPushButton(QStringLiteral("S")), 2, 1, 0});
    grid->addPlacement({value, 1, 1, 5});
    host.show();

    const int need = label->sizeHint().width();
    // The label needs more than the 94 pixels of two fixed tracks, so the grid must widen a track
    // to fit it.
    ASSERT_GT(need, 94);
    const auto widths = grid->columnTrackWidths();
    // The label's last track takes the difference; the others keep their size.
    EXPECT_EQ(widths[0], 45);
    // Only the label's last track grows: 45 + 4 + widths[1] = need, so widths[1] = need - 49.
    EXPECT_EQ(widths[1], need - 49);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(widths[static_cast<size_t>(i)], 45);
    EXPECT_EQ(widths[5], value->sizeHint().width());
    EXPECT_EQ(label->width(), need);
    // The next cells of every row move right together.
    EXPECT_EQ(field->x(), need + 4);
    // The field starts at column 2, just after the label and one gap; the value starts at column
    // 5, three more tracks of 45 plus a 4-pixel gap each further right.
    EXPECT_EQ(value->x(), need + 4 + 3 * (45 + 4));
    // The total width is the label, a gap, three tracks with their gaps, and the content track.
    EXPECT_EQ(grid->sizeHint().width(), need + 4 + 3 * 49 + value->sizeHint().width());
}

TEST(SvgIcon, DefaultsFromTheSurroundingIconStyle) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* bare = SvgIcon::asset(QStringLiteral("images/avatar.svg"));
    auto* sized = new SvgIcon(QStringLiteral("images/avatar.svg"), {.width = 30, .height = 20, .color = Qt::red});
    auto* column = new QWidget();
    bare->setParent(column);
    sized->setParent(column);
    auto* panel = new PanelTheme(PanelThemeLevel::level1, column);
    window.scope->setContent(panel);
    // Outside any panel: 16 px and black.
    QWidget outside;
    // Built under a widget with no panel above it, so the icon falls back to 16 pixels and black.
    auto* lone = SvgIcon::asset(QStringLiteral("images/avatar.svg"), &outside);
    EXPECT_EQ(lone->iconSize(), QSizeF(16, 16));
    EXPECT_EQ(lone->iconColor(), QColor(Qt::black));
    // In a panel: its icon style (16 px in the level's font colour).
    EXPECT_EQ(bare->iconSize(), QSizeF(16, 16));
    EXPECT_EQ(bare->iconColor(), QColor::fromRgba(0xFFE4E4E4));
    // An explicit size in the options wins over the panel's icon size.
    EXPECT_EQ(sized->iconSize(), QSizeF(30, 20));
    // Tinted in source-in mode: only the picture's own pixels take the colour.
    const QImage image = SvgIcon::render(QStringLiteral("images/avatar.svg"), QSizeF(32, 32), Qt::red);
    EXPECT_EQ(image.pixelColor(16, 8), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    // A path that has no picture renders to a null image rather than failing.
    EXPECT_TRUE(SvgIcon::render(QStringLiteral("images/missing.svg"), QSizeF(16, 16), Qt::red).isNull());
}

TEST(InfoPanel, LayersAndTexts) {
    ScopedWindow window(true, AppLocalizations::french());
    auto* titled = new InfoPanel(LocalizedText(TextId::issue), "Quantity too small");
    auto* bare = new InfoPanel(std::nullopt, "Only a message");
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(titled);
    layout->addWidget(bare);
    window.scope->setContent(new PanelTheme(PanelThemeLevel::level3, column));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    // The title is localized in the window's French; a panel made with no title shows an empty
    // one.
    EXPECT_EQ(titled->title(), QStringLiteral("Problème..."));
    EXPECT_TRUE(bare->title().isEmpty());
    EXPECT_EQ(titled->height(), 50);
    const QImage image = titled->grab().toImage();
    // Box colour right of the bubbles, inside the 4 px margin; bubbles darker at the bottom left.
    EXPECT_EQ(image.pixelColor(image.width() - 10, 2), QColor::fromRgba(0xFFC72C41));
    // The left margin of the panel stays transparent, so the grab shows no box colour there.
    EXPECT_EQ(image.pixelColor(3, 25).alpha(), 0);
    const QColor bubble = titled->bubbleColor();
    // The bubbles are painted in a colour darker than the box, and the pixel inside a bubble
    // matches it within 2 per channel.
    EXPECT_LT(bubble.lightnessF(), QColor::fromRgba(0xFFC72C41).lightnessF());
    const QColor inBubble = image.pixelColor(13, 42);
    EXPECT_NEAR(inBubble.red(), bubble.red(), 2);
    EXPECT_NEAR(inBubble.green(), bubble.green(), 2);
    EXPECT_NEAR(inBubble.blue(), bubble.blue(), 2);
}

TEST(DisableWidget, BlocksThePointerAndFadesOnlyWhileDisabled) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    int clicks = 0;
    auto* button = new QPushButton(QStringLiteral("Press"));
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // The wrapper starts enabled, so the first click reaches the button and no opacity effect is
    // set.
    auto* wrapper = new DisableWidget(false, button);
    layout->addWidget(wrapper);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->graphicsEffect(), nullptr);

    wrapper->setDisabled(true);
    // The button's centre is mapped into window coordinates, so childAt tells which widget the
    // pointer would hit there.
    const QPoint inWindow = button->mapTo(&window, button->rect().center());
    QWidget* hit = window.childAt(inWindow);
    EXPECT_NE(hit, button);
    ASSERT_NE(button->graphicsEffect(), nullptr);
    // While disabled, the wrapped widget is drawn at 20% opacity.
    EXPECT_NEAR(static_cast<QGraphicsOpacityEffect*>(button->graphicsEffect())->opacity(), 0.2, 1e-9);

    wrapper->setDisabled(false);
    // Enabling again lets the pointer reach the button at the same point.
    EXPECT_EQ(window.childAt(inWindow), button);
}

TEST(DisableWidget, BlocksKeyboardFocusAndKeysWhileDisabled) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit();
    int clicks = 0;
    auto* button = new QPushButton(QStringLiteral("Press"));
    button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto* wrapper = new DisableWidget(true, button);
    layout->addWidget(before);
    layout->addWidget(wrapper);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    before->setFocus();
    // While disabled, Tab skips the button, an explicit setFocus is refused, and Space produces no
    // click.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_FALSE(button->hasFocus());
    button->setFocus();
    EXPECT_FALSE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);

    // Enabled again, the button takes focus from Tab and reacts to Space.
    wrapper->setDisabled(false);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);

    // A child that its owner disabled stays disabled when the wrapper is enabled again.
    button->setEnabled(false);
    wrapper->setDisabled(true);
    wrapper->setDisabled(false);
    // The wrapper keeps the child's own disabled state: enabling the wrapper does not enable a
    // child that was disabled directly.
    EXPECT_FALSE(button->isEnabled());
}

TEST(Avatar, FetchesShowsAndFallsBack) {
    ScopedWindow window(true, AppLocalizations::english());
    FakeAvatarSource source;
    int taps = 0;
    // The avatar is 64 pixels with a 2-pixel value; the tap callback counts clicks.
    auto* avatar = new Avatar(&source, 64, 2, [&] { ++taps; });
    window.scope->setContent(new PanelTheme(PanelThemeLevel::level1, avatar));
    window.show();

    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    EXPECT_EQ(source.requests, 1);
    // The fetch asks for 64 - 2 * 2 = 60 pixels square, so the picture fits inside the 2-pixel
    // band on each side.
    EXPECT_EQ(source.lastSize, QSize(60, 60));
    EXPECT_TRUE(avatar->isLoading());
    // Advancing the fake clock lets the suspended fetch resume; the wait then gives the event loop
    // time to deliver the result.
    source.clock->advance(std::chrono::milliseconds(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->isLoading(); }, 2000));
    EXPECT_TRUE(avatar->hasPicture());
    const QImage shown = avatar->grab().toImage();
    EXPECT_EQ(shown.pixelColor(32, 32), QColor(Qt::red));

    // A failed fetch after avatarChanged shows the default picture in the accent colour.
    source.next = FakeAvatarSource::Next::failure;
    // The change signal alone starts a second request; the new answer is a failure.
    source.changeAvatar();
    EXPECT_EQ(source.requests, 2);
    source.clock->advance(std::chrono::milliseconds(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->isLoading(); }, 2000));
    EXPECT_FALSE(avatar->hasPicture());
    const QImage fallback = avatar->grab().toImage();
    // After a failure there is no picture, and the default picture is painted in the accent
    // panel's background colour.
    EXPECT_EQ(fallback.pixelColor(32, 20), window.scope->theme()->registry().accent().qbackground());

    QTest::mouseClick(avatar, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // Deleting the avatar while a fetch runs is safe.
    source.next = FakeAvatarSource::Next::none;
    avatar->refresh();
    // The avatar is deleted while its fetch is suspended; advancing the clock afterwards resumes
    // that fetch.
    delete avatar;
    source.clock->advance(std::chrono::milliseconds(5));
    // The short wait lets the resumed fetch finish with no avatar left; the test passes if nothing
    // goes wrong here.
    QTest::qWait(20);
}

TEST(LoadingOverlay, ShownFromBelowWithAProgressText) {
    ScopedWindow window(false, AppLocalizations::spanish());
    auto* page = new QWidget();
    auto* deep = new QPushButton(QStringLiteral("inside"), page);
    auto* overlay = new LoadingOverlay(page);
    window.scope->setContent(overlay);
    window.show();
    // of walks up from a widget nested in the page to the overlay that wraps it.
    ASSERT_EQ(LoadingOverlay::of(deep), overlay);
    LoadingOverlay::of(deep)->showOverlay(LocalizedText(TextId::connectingToTheBroker));
    EXPECT_TRUE(overlay->isOverlayVisible());
    // The progress text is localized in the window's Spanish.
    EXPECT_EQ(overlay->progressText(), QStringLiteral("Conectando al Broker..."));
    // Passing nullopt clears the text, and an empty string is returned afterwards.
    overlay->setProgressText(std::nullopt);
    EXPECT_TRUE(overlay->progressText().isEmpty());
    overlay->hideOverlay();
    EXPECT_FALSE(overlay->isOverlayVisible());
}

TEST(LoadingOverlay, TheProgressTextStaysInsideAShortPage) {
    ScopedWindow window(true, AppLocalizations::french());
    auto* page = new QWidget();
    auto* overlay = new LoadingOverlay(page);
    window.scope->setContent(overlay);
    window.show();
    overlay->showOverlay(LocalizedText(TextId::connectingToTheBroker));
    // Tall enough: 46 pixels between the 50-pixel spinner and the plate, the column centred.
    overlay->resize(300, 300);
    QRect plate = overlay->progressTextArea();
    // At 300 pixels the column of spinner, gap and plate is centred: plate.top() - 46 - 50 is the
    // space above the spinner, and 300 - plate.bottom() - 1 is the space below the plate, since
    // QRect::bottom is one less than top plus height; the two agree within 2 pixels.
    EXPECT_NEAR(plate.top() - 46 - 50, 300 - plate.bottom() - 1, 2);
    // Short: the gap gives way, and the plate stays whole inside the page.
    for (int height : {110, 90}) {
        overlay->resize(300, height);
        plate = overlay->progressTextArea();
        EXPECT_TRUE(overlay->rect().contains(plate)) << height;
        // Even on a short page, the plate starts at least 8 pixels below the 50-pixel spinner.
        EXPECT_GE(plate.top(), 50 + 8) << height;
    }
}

TEST(MenuBuilder, RightClickAndLongPressOpenTheSameEntries) {
    ScopedWindow window(true, AppLocalizations::english());
    QStringList chosen;
    int builds = 0;
    auto* target = new TextView("target");
    target->setMinimumSize(200, 60);
    // The builder callback runs every time a menu opens and returns the entries it built, so right
    // click and long press show the same list.
    QWidget* launcher = MenuBuilder::launchOnRightClickOrLongPress(target, [&](QWidget*, MenuBuilder& builder) {
        ++builds;
        builder.addMenuItem(Icons::close, "Remove", [&] { chosen << "remove"; });
        builder.entries.push_back(CustomContextMenuItem::makeDivider());
        builder.addMenuItem(Icons::add, LocalizedText(TextId::reset), [&] { chosen << "reset"; });
        return builder.entries;
    });
    window.scope->setContent(new PanelTheme(PanelThemeLevel::level1, launcher));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    auto* menuLauncher = static_cast<MenuLauncher*>(launcher);

    const QPoint point = target->rect().center();
    QTest::mouseClick(target, Qt::RightButton, {}, point);
    ContextMenuPopup* byClick = menuLauncher->currentMenu();
    ASSERT_NE(byClick, nullptr);
    // A right click opens the popup at the global position of the click, 350 pixels wide.
    EXPECT_EQ(byClick->pos(), target->mapToGlobal(point));
    EXPECT_EQ(byClick->width(), 350);
    QStringList clickLabels;
    for (auto* tile : byClick->tiles()) clickLabels << tile->label();
    // The QPointer becomes null once the closed popup is deleted, so the wait below confirms the
    // popup is gone before the long press.
    QPointer<ContextMenuPopup> closing = byClick;
    byClick->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));

    // A 20 ms long-press delay keeps the test short; the press is held until the menu appears.
    menuLauncher->setLongPressMs(20);
    QTest::mousePress(target, Qt::LeftButton, {}, point);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuLauncher->currentMenu() != nullptr; }, 2000));
    ContextMenuPopup* byPress = menuLauncher->currentMenu();
    QStringList pressLabels;
    for (auto* tile : byPress->tiles()) pressLabels << tile->label();
    EXPECT_EQ(clickLabels, pressLabels);
    EXPECT_EQ(pressLabels, (QStringList{"Remove", "", "Reset..."}));
    // Two openings gave two builds; the divider tile has an empty label, and the localized reset
    // entry reads "Reset...".
    EXPECT_EQ(builds, 2);
    QTest::mouseRelease(target, Qt::LeftButton, {}, point);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(byPress));
    HoverListTile* reset = byPress->tiles()[2];
    // The pointer is moved over the tile before the click, as a user would.
    QTest::mouseMove(reset, reset->rect().center());
    QTest::mouseClick(reset, Qt::LeftButton, {}, reset->rect().center());
    EXPECT_EQ(chosen, QStringList{"reset"});
    // Choosing an entry runs only its action and closes the popup.
    EXPECT_FALSE(byPress->isVisible());
}

TEST(ChipTags, OptionsForTheInput) {
    const QStringList suggestions{"technical", "volume", "volatility", "sentiment"};
    struct Case {
        QString text;
        QStringList tags;
        QStringList expected;
    };
    // Each case is the input text, the tags already chosen and the options expected.
    const Case cases[] = {
        {"", {}, {}},
        // One character lists every suggestion, even one without that character.
        {"x", {}, suggestions},
        {"  VOL ", {}, {"volume", "volatility"}},
        {"vol", {"volume"}, {"volatility"}},
        {"zzz", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChipTags::optionsFor(c.text, suggestions, c.tags), c.expected) << c.text.toStdString();
    // One option removed for each equal tag.
    EXPECT_EQ(ChipTags::optionsFor("ab", {"ab", "ab", "abc"}, {"ab"}), (QStringList{"ab", "abc"}));
}

TEST(ChipTags, SelectingRemovingAndTheReadOnlyForm) {
    ScopedWindow window(true, AppLocalizations::french());
    auto tags = std::make_shared<QStringList>(QStringList{"technical"});
    auto* editor = new ChipTags({.hintText = LocalizedText(TextId::enterYourCategories),
                                 .tags = tags,
                                 .suggestions = {"technical", "volume", "volatility"}});
    auto readOnlyTags = std::make_shared<QStringList>(QStringList{"volume"});
    auto* readOnly = new ChipTags({.hintText = "", .tags = readOnlyTags, .suggestions = {}, .editable = false});
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(editor);
    layout->addWidget(readOnly);
    window.scope->setContent(new PanelTheme(PanelThemeLevel::level3, column));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    EXPECT_EQ(editor->input()->placeholderText(), QStringLiteral("Saisissez vos catégories..."));

    editor->input()->setFocus();
    QTest::keyClicks(editor->input(), "vol");
    ASSERT_TRUE(editor->suggestionsShown());
    // Typing "vol" opens the popup with the two matching suggestions, in suggestion order.
    EXPECT_EQ(editor->suggestionsPopup()->options(), (QStringList{"volume", "volatility"}));
    EXPECT_EQ(editor->suggestionsPopup()->width(), 200);
    EXPECT_EQ(editor->suggestionsPopup()->height(), 48);
    // Return picks the first option, "volume", appends it to the shared tag list and closes the
    // suggestions.
    QTest::keyClick(editor->input(), Qt::Key_Return);
    EXPECT_EQ(*tags, (QStringList{"technical", "volume"}));
    EXPECT_FALSE(editor->suggestionsShown());

    // A tag already present changes nothing.
    editor->select("technical");
    EXPECT_EQ(*tags, (QStringList{"technical", "volume"}));

    // A tap on a chip removes its tag.
    QApplication::processEvents();
    // chipRects lays out the chips for a given width; the events processed before it let the new
    // chip reach the chip view first.
    const auto rects = editor->chips()->chipRects(editor->chips()->width());
    ASSERT_EQ(rects.size(), 2u);
    QTest::mouseClick(editor->chips(), Qt::LeftButton, {}, rects[0].center().toPoint());
    EXPECT_EQ(*tags, QStringList{"volume"});

    // Read only: faded input that ignores the pointer, chips that stay.
    EXPECT_TRUE(readOnly->inputWrapper()->isDisabled());
    const auto fixed = readOnly->chips()->chipRects(readOnly->chips()->width());
    ASSERT_EQ(fixed.size(), 1u);
    QTest::mouseClick(readOnly->chips(), Qt::LeftButton, {}, fixed[0].center().toPoint());
    EXPECT_EQ(*readOnlyTags, QStringList{"volume"});
    // No cancel icon: the chip is only as wide as its text and paddings.
    EXPECT_LT(fixed[0].width(), rects[1].width());
}

TEST(ChipTags, ReadOnlyRefusesTheKeyboardToo) {
    ScopedWindow window(true, AppLocalizations::english());
    auto tags = std::make_shared<QStringList>();
    auto* before = new QLineEdit();
    auto* readOnly = new ChipTags(
        {.hintText = "", .tags = tags, .suggestions = {"volume", "volatility"}, .editable = false});
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(before);
    layout->addWidget(readOnly);
    window.scope->setContent(new PanelTheme(PanelThemeLevel::level3, column));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.scope));

    // Tab from the field before does not land in the input...
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_FALSE(readOnly->input()->hasFocus());
    // ...and keys sent to it type nothing, offer nothing and add nothing.
    QTest::keyClicks(readOnly->input(), "vo");
    QTest::keyClick(readOnly->input(), Qt::Key_Return);
    EXPECT_EQ(readOnly->input()->text(), QString());
    EXPECT_FALSE(readOnly->suggestionsShown());
    EXPECT_TRUE(tags->isEmpty());
    // Selecting from code is refused as well.
    readOnly->select("volume");
    EXPECT_TRUE(tags->isEmpty());
}

TEST(MultiValueListenableBuilder, RebuildsOnAnyChangeWithTheValuesInOrder) {
    ObservableValue<int> count(1);
    ObservableValue<QString> name(QStringLiteral("a"));
    std::vector<QString> seen;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The builder receives its context and a tuple of the current values in the order they were
    // tied; each call returns a new content widget.
    auto* builder = new MultiValueListenableBuilder(std::tie(count, name), [&](QWidget* context, const auto& values) {
        EXPECT_NE(context, nullptr);
        const auto& [n, text] = values;
        seen.push_back(QString::number(n) + text);
        return new QLabel(seen.back());
    });
    layout->addWidget(builder);
    auto labelText = [&] { return static_cast<QLabel*>(builder->content())->text(); };
    EXPECT_EQ(labelText(), QStringLiteral("1a"));

    QPointer<QWidget> first = builder->content();
    count.setValue(2);
    name.setValue(QStringLiteral("b"));
    // Setting a value equal to the current one sends no change, so three builds remain: the first
    // one and one per real change.
    count.setValue(2);  // no change, no rebuild
    EXPECT_EQ(seen, (std::vector<QString>{"1a", "2a", "2b"}));
    EXPECT_EQ(labelText(), QStringLiteral("2b"));
    EXPECT_EQ(builder->buildCount(), 3);
    QApplication::processEvents();
    // The replaced content is deleted later, not at once; sending the posted DeferredDelete events
    // flushes that deletion, so the QPointer becomes null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // Gone with its view: later changes reach no builder.
    delete builder;
    // After the builder is deleted, a change to a value it watched calls no builder, so seen keeps
    // its three entries.
    count.setValue(3);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Divider, TakesTheNearestPanelsNormalColourInABandOfNine) {
    ScopedWindow window(false, AppLocalizations::english());
    auto* outerDivider = new Divider();
    auto* innerDivider = new Divider();
    auto* inner = new PanelTheme(PanelThemeLevel::accent, innerDivider);
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(outerDivider);
    layout->addWidget(inner);
    layout->addStretch(1);
    auto* outer = new PanelTheme(PanelThemeLevel::level2, column);
    window.scope->setContent(outer);
    const auto& reg = window.scope->theme()->registry();

    // The divider style comes from the nearest panel: its normal text colour, a 9-pixel band, a
    // 1-pixel line and 4-pixel indents at both ends.
    const DividerStyle style = outer->dividerStyle();
    EXPECT_EQ(toArgb(style.color), toArgb(reg.level2().normal.color));
    EXPECT_EQ(style.space, 9);
    EXPECT_EQ(style.thickness, 1);
    EXPECT_EQ(style.indent, 4);
    EXPECT_EQ(style.endIndent, 4);
    // A divider inside the accent panel takes the accent's text colour, while the outer divider
    // still takes level2's.
    EXPECT_EQ(toArgb(ApplicationTheme::dividerOf(innerDivider).color), toArgb(reg.accent().normal.color));
    EXPECT_EQ(toArgb(ApplicationTheme::dividerOf(outerDivider).color), toArgb(reg.level2().normal.color));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    EXPECT_EQ(outerDivider->height(), 9);
    const QImage image = outerDivider->grab().toImage();
    const int w = image.width();
    const QColor line = reg.level2().normal.qcolor();
    // In the 9-pixel band, row 4 is the middle; the line runs from x = 4 to x = w - 5, inside the
    // 4-pixel indents.
    EXPECT_EQ(image.pixelColor(w / 2, 4).rgb(), line.rgb());
    EXPECT_EQ(image.pixelColor(4, 4).rgb(), line.rgb());
    EXPECT_EQ(image.pixelColor(w - 5, 4).rgb(), line.rgb());
    // Pixels inside the indents and the rows just above and below the line do not show the line
    // colour, so the line is one pixel thick and indented at both ends.
    for (QPoint off : {QPoint(2, 4), QPoint(w - 3, 4), QPoint(w / 2, 3), QPoint(w / 2, 5)})
        EXPECT_NE(image.pixelColor(off).rgb(), line.rgb()) << off.x() << "," << off.y();
}
