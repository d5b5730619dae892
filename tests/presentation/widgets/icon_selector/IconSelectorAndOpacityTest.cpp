/*
 * Tests the icon selector dialog and the opacity slider by driving real mouse input on shown
 * windows. Selector bundles a dialog host window, a settings store over an ini file and a shared
 * fake clock: open() starts the selector task and returns its content, tap and longPress click
 * grid cells at their rectangle centres, and stored reads a string list back from the store. The
 * recents and favourites tests check what the dialog writes to the store, including after a fresh
 * store reads the same file again. The slider test puts the slider in a themed panel, checks the
 * track and thumb geometry, and drags past the right end.
 */
#include "presentation/widgets/dialogs/DialogTestSupport.h"

#include "core/drawing/IconFonts.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/icon_selector/IconSelectorDialog.h"
#include "presentation/widgets/opacity_slider/OpacitySlider.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "support/FakeClock.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace zt;
using namespace zt::test;

namespace {

// Twenty-four distinct icons that the Material font has.
std::vector<IconData> offeredIcons() {
    // Built once per process, so every call returns the same list in the same order; the tests
    // index it by grid cell and compare it with what the dialog reports.
    static const std::vector<IconData> icons = [] {
        QFont font(IconFonts::materialIconsFamily());
        const QFontMetrics metrics(font);
        std::vector<IconData> found;
        // Tries every third code point from 0xE000 and keeps those the font has, stopping at 24
        // found or at 0xF000, whichever comes first.
        for (char32_t code = 0xE000; found.size() < 24 && code < 0xF000; code += 3)
            if (metrics.inFontUcs4(code)) found.push_back(IconData{code});
        return found;
    }();
    return icons;
}

struct Selector {
    explicit Selector(const QString& iniFile, bool dark = true,
                      const AppLocalizations& texts = AppLocalizations::english())
        : window(dark, texts, QSize(640, 640)), store(std::make_unique<SettingsStore>(iniFile)),
          clock(std::make_shared<FakeClock>()) {}

    // Opens the selector; returns its content.
    IconSelectorDialog* open() {
        // Cleared so that each opening's picks stand alone, and done is replaced by this opening's
        // outcome, so pumpUntil waits on the current task only.
        selected.clear();
        // The callback captures this, so the Selector must outlive the task it starts.
        done = startTask(showIconSelectorDialog(window.host, offeredIcons(),
                                                [this](IconData icon) { selected.push_back(icon); }, store.get(),
                                                clock));
        // The content is looked up as a child of the shown dialog; a null dialog gives null, which
        // the tests assert against.
        dialog = window.openDialog();
        return dialog ? dialog->findChild<IconSelectorDialog*>() : nullptr;
    }

    static void tap(IconGrid* grid, int cell) {
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(cell).center().toPoint());
    }
    void longPress(IconGrid* grid, int cell) {
        const QPoint at = grid->cellRect(cell).center().toPoint();
        QTest::mousePress(grid, Qt::LeftButton, {}, at);
        // Advancing the fake clock by exactly longPressMs between press and release makes the
        // press count as long; the second test shows that one millisecond less counts as a tap.
        clock->advance(std::chrono::milliseconds(IconGrid::longPressMs));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, at);
    }
    QStringList stored(const char* key) const {
        return store->getStringList(QString::fromLatin1(key)).value_or(QStringList{"<none>"});
    }

    DialogWindow window;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<TaskOutcome<void>> done;
    ExtendedDialog* dialog = nullptr;
    std::vector<IconData> selected;
};

}  // namespace

TEST(IconSelectorDialog, RecentsKeepOneEntryPerIconAndAtMostTenAcrossARestart) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("settings.ini");
    Selector selector(ini);
    IconSelectorDialog* content = selector.open();
    ASSERT_TRUE(content);
    // 500 px wide, 100 px from the top; no recents yet.
    EXPECT_EQ(selector.dialog->contentBox()->width(), 500);
    EXPECT_EQ(selector.dialog->box()->y(), 100);
    EXPECT_FALSE(content->recentsSection()->isVisible());

    // The all-icons grid shows the offered list in order, so cell 4 stands for offeredIcons()[4].
    Selector::tap(content->allIconsGrid(), 4);
    ASSERT_TRUE(pumpUntil([&] { return selector.done->done; }));
    ASSERT_EQ(selector.selected.size(), 1u);
    EXPECT_EQ(selector.selected[0], offeredIcons()[4]);

    // Picking the same icon twice keeps one entry, at the front.
    for (int cell : {7, 4}) {
        // A tap closes the dialog and finishes its task, so every pick needs a fresh opening.
        content = selector.open();
        ASSERT_TRUE(content);
        Selector::tap(content->allIconsGrid(), cell);
        ASSERT_TRUE(pumpUntil([&] { return selector.done->done; }));
    }
    // Recents are stored as decimal code points.
    const auto code = [](int cell) { return QString::number(static_cast<quint32>(offeredIcons()[cell].codePoint)); };
    // Picks 4, 7, 4 leave [4, 7]: the second pick of 4 moves the existing entry to the front
    // instead of adding a copy.
    EXPECT_EQ(selector.stored(SettingsKeys::recentIcons), (QStringList{code(4), code(7)}));

    // Eleven distinct icons: the oldest goes; ten are stored.
    for (int cell = 10; cell < 20; ++cell) {
        content = selector.open();
        ASSERT_TRUE(content);
        Selector::tap(content->allIconsGrid(), cell);
        ASSERT_TRUE(pumpUntil([&] { return selector.done->done; }));
    }
    QStringList expected;
    // The list held 4 and 7, then gained 10 through 19, newest first; keeping ten leaves 19 down
    // to 10, and 4 and 7 are gone.
    for (int cell = 19; cell >= 10; --cell) expected << code(cell);
    EXPECT_EQ(selector.stored(SettingsKeys::recentIcons), expected);

    // A new store on the same file: the recents come back, and a tap on a recent works too.
    selector.store = std::make_unique<SettingsStore>(ini);
    content = selector.open();
    ASSERT_TRUE(content);
    ASSERT_EQ(content->recents().size(), 10u);
    EXPECT_EQ(content->recents().front(), offeredIcons()[19]);
    EXPECT_TRUE(content->recentsSection()->isVisible());
    // Recents run newest first, so cell 9 is the oldest entry, icon 10; picking it moves it to the
    // front of the stored list.
    Selector::tap(content->recentsGrid(), 9);
    ASSERT_TRUE(pumpUntil([&] { return selector.done->done; }));
    EXPECT_EQ(selector.selected, std::vector<IconData>{offeredIcons()[10]});
    EXPECT_EQ(selector.stored(SettingsKeys::recentIcons).front(), code(10));
}

TEST(IconSelectorDialog, LongPressTogglesTheFavouriteAndUnknownRecentsShowHelp) {
    QTemporaryDir dir;
    Selector selector(dir.filePath("settings.ini"), false, AppLocalizations::french());
    // A stored recent the offered list does not have.
    selector.store->setStringList(QString::fromLatin1(SettingsKeys::recentIcons), {"1", "abc"});
    IconSelectorDialog* content = selector.open();
    ASSERT_TRUE(content);
    ASSERT_EQ(content->recents().size(), 1u);
    EXPECT_EQ(content->recents()[0], IconSelectorDialog::helpOutline);

    IconGrid* grid = content->allIconsGrid();
    selector.longPress(grid, 2);
    EXPECT_TRUE(content->isFavourite(offeredIcons()[2]));
    selector.longPress(grid, 5);
    const QString two = QString::number(static_cast<quint32>(offeredIcons()[2].codePoint));
    const QString five = QString::number(static_cast<quint32>(offeredIcons()[5].codePoint));
    // Favourites are stored in the order they were marked, as decimal code points.
    EXPECT_EQ(selector.stored(SettingsKeys::favoriteIcons), (QStringList{two, five}));
    // A long press selects nothing and keeps the dialog open.
    EXPECT_TRUE(selector.selected.empty());
    EXPECT_TRUE(selector.dialog->isVisible());

    // Hovering marks the cell.
    const QPointF over = grid->cellRect(3).center();
    // A move with no button held, sent straight to the grid, so only hover tracking runs and
    // nothing is pressed.
    QMouseEvent move(QEvent::MouseMove, over, grid->mapToGlobal(over), Qt::NoButton, {}, {});
    QApplication::sendEvent(grid, &move);
    EXPECT_EQ(grid->hoveredCell(), 3);
    EXPECT_EQ(content->hovered(), offeredIcons()[3]);
    // Taken while cell 3 is hovered, so the screenshot shows the hover mark.
    selector.window.screenshot(selector.dialog, QStringLiteral("icon_selector_light_fr.png"));

    // A second long press on the same icons leaves an empty stored list.
    selector.longPress(grid, 2);
    selector.longPress(grid, 5);
    EXPECT_FALSE(content->isFavourite(offeredIcons()[2]));
    EXPECT_EQ(selector.stored(SettingsKeys::favoriteIcons), QStringList{});
    // A press released before the long-press time is a tap.
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->cellRect(6).center().toPoint());
    // One millisecond short of the threshold, so the release counts as a tap: it selects icon 6
    // and finishes the task.
    selector.clock->advance(std::chrono::milliseconds(IconGrid::longPressMs - 1));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->cellRect(6).center().toPoint());
    ASSERT_TRUE(pumpUntil([&] { return selector.done->done; }));
    EXPECT_EQ(selector.selected, std::vector<IconData>{offeredIcons()[6]});
    EXPECT_FALSE(content->isFavourite(offeredIcons()[6]));
}

TEST(IconSelectorDialog, ScreenshotDarkEnglish) {
    QTemporaryDir dir;
    Selector selector(dir.filePath("settings.ini"));
    // 57344 and 57347 are 0xE000 and 0xE003 written in decimal.
    selector.store->setStringList(QString::fromLatin1(SettingsKeys::recentIcons), {"57344", "57347"});
    selector.store->setStringList(QString::fromLatin1(SettingsKeys::favoriteIcons), {"57347"});
    ASSERT_TRUE(selector.open());
    selector.window.screenshot(selector.dialog, QStringLiteral("icon_selector_dark_en.png"));
    // No cell is tapped, so the dialog is dismissed by hand to close it.
    selector.dialog->dismiss();
}

TEST(OpacitySlider, ThumbFollowsTheValueAndTheRightEndReportsOne) {
    // Runs the same checks under the dark and the light theme.
    for (bool dark : {true, false}) {
        ScopedWindow window(dark, AppLocalizations::english());
        std::vector<double> reported;
        // Starts at 0.37; every value the slider reports is collected so the last one can be
        // checked after the drag.
        auto* slider = new OpacitySlider(0.37, [&](double v) { reported.push_back(v); });
        auto* column = new QWidget();
        auto* layout = new QVBoxLayout(column);
        layout->addWidget(slider);
        layout->addStretch(1);
        auto* panel = new PanelTheme(PanelThemeLevel::level2, column);
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
        window.scope->resize(300, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));

        // The track spans the slider's whole width; the thumb stands at 37 % of it.
        const QRectF track = slider->trackRect();
        EXPECT_EQ(track.left(), slider->sliderRect().left());
        EXPECT_EQ(track.width(), slider->sliderRect().width());
        EXPECT_EQ(track.height(), 2);
        EXPECT_DOUBLE_EQ(track.center().y(), slider->sliderRect().center().y());
        // The thumb's distance from the track's left edge, divided by the track width, equals the
        // starting value 0.37.
        EXPECT_NEAR((slider->thumbCenter().x() - track.left()) / track.width(), 0.37, 1e-9);
        const QString name = QStringLiteral("opacity_slider_%1.png").arg(dark ? "dark" : "light");
        EXPECT_TRUE(window.scope->grab().save(screenshotFolder() + QLatin1Char('/') + name));

        // A drag to the right end and beyond reports 1.0.
        const int y = static_cast<int>(track.center().y());
        QTest::mousePress(slider, Qt::LeftButton, {}, slider->thumbCenter().toPoint());
        QTest::mouseMove(slider, QPoint(static_cast<int>(track.right()), y));
        // The move goes 40 px past the widget's right edge; the value is still clamped to 1.0, not
        // more.
        QTest::mouseMove(slider, QPoint(slider->width() + 40, y));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 40, y));
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), 1.0);
        EXPECT_EQ(slider->opacity(), 1.0);
        // A track of height 2 in a rect 20 tall is centred vertically, so top = 0 + (20 - 2) / 2 =
        // 9, while left and width are kept.
        EXPECT_EQ(CustomTrackShape::getPreferredRect(QRectF(10, 0, 100, 20), 2), QRectF(10, 9, 100, 2));
    }
}
