/*
 * Tests a segmented toggle switch: segment geometry, dividers and clamping of the selection,
 * selection gated by an asynchronous veto where only the latest tap counts, the border-ring paint
 * helper, and screenshots across themes and languages. ticketOptions builds the options,
 * SwitchWindow hosts the switches in a themed column, and tapSegment clicks a segment's centre.
 * Every switch must be added before show(), which appends the stretch and waits for the window to
 * be exposed.
 */
#include "presentation/PresentationFakes.h"

#include "core/async/Completer.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/toggle_switch/ToggleSwitch.h"
#include "support/AsyncTestSupport.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// The order ticket's use: 80 px segments, the accent look when selected, level3 otherwise.
ToggleSwitchOptions ticketOptions(const PanelThemeRegistry& registry, int count, int selected) {
    // The active look comes from the registry's accent entry and the inactive look from level3,
    // and every segment is 80 px wide.
    ToggleSwitchOptions o;
    o.activeBackground = {registry.accent().backgroundColor};
    o.activeForeground = registry.accent().normal.color;
    o.inactiveBackground = registry.level3().backgroundColor;
    o.inactiveForeground = registry.level3().normal.color;
    const LocalizedText labels[] = {TextId::orderTypeMarket, TextId::orderTypeLimit, TextId::orderTypeStop,
                                    TextId::orderTypeStopLimit};
    // The modulo keeps the index inside the four-entry label array, so counts above four repeat
    // labels instead of reading past the array.
    for (int i = 0; i < count; ++i) o.labels.push_back(labels[i % 4]);
    o.itemCount = count;
    o.itemWidths.assign(static_cast<size_t>(count), 80);
    o.selectedIndex = selected;
    return o;
}

// Hosts switches in a vertical column with 10 px margins, inside a level2 PanelTheme that becomes
// the scoped window's content.
struct SwitchWindow {
    explicit SwitchWindow(bool dark = true, const AppLocalizations& texts = AppLocalizations::english())
        : window(dark, texts) {
        column = new QWidget();
        layout = new QVBoxLayout(column);
        layout->setContentsMargins(10, 10, 10, 10);
        auto* panel = new PanelTheme(PanelThemeLevel::level2, column);
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
    }
    const PanelThemeRegistry& registry() const { return window.scope->theme()->registry(); }
    // The switch is aligned left, so it keeps its own width instead of stretching across the
    // column.
    ToggleSwitch* add(ToggleSwitchOptions options) {
        auto* s = new ToggleSwitch(std::move(options));
        layout->addWidget(s, 0, Qt::AlignLeft);
        return s;
    }
    // The stretch pushes the switches to the top. Call this once, after the last add: a later add
    // would land below the stretch.
    void show() {
        layout->addStretch(1);
        window.show();
        // ASSERT_TRUE in a void function only returns from show(), so the calling test carries on
        // after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }
    ScopedWindow window;
    QWidget* column;
    QVBoxLayout* layout;
};

void tapSegment(ToggleSwitch* s, int index) {
    // Clicking the centre of segmentRect means the click follows the widget's own geometry,
    // including the equal-share case.
    QTest::mouseClick(s, Qt::LeftButton, {}, s->segmentRect(index).center().toPoint());
}

}  // namespace

TEST(ToggleSwitch, CornersDividersAndClamping) {
    SwitchWindow window;
    auto* one = window.add(ticketOptions(window.registry(), 1, 0));
    auto* three = window.add(ticketOptions(window.registry(), 3, 1));
    auto* clamped = window.add(ticketOptions(window.registry(), 3, 7));
    window.show();

    // One segment: the last-segment rule wins, only the right corners are round.
    EXPECT_EQ(one->segmentCorners(0), (BorderRadius{0, 3, 3, 0}));
    EXPECT_EQ(three->segmentCorners(0), (BorderRadius{3, 0, 0, 3}));
    EXPECT_EQ(three->segmentCorners(1), BorderRadius{});
    EXPECT_EQ(three->segmentCorners(2), (BorderRadius{0, 3, 3, 0}));

    // Segments of 80 px with 1 px dividers, 40 px high.
    EXPECT_EQ(three->sizeHint(), QSize(242, 40));
    // Segment 1 starts after segment 0 and one divider: 80 + 1 = 81.
    EXPECT_EQ(three->segmentRect(1), QRectF(81, 0, 80, 40));

    // Dividers hide beside the selection.
    EXPECT_FALSE(three->isDividerVisible(0));
    // With segment 1 selected, both dividers touch it; after selecting 0, only divider 0 does.
    EXPECT_FALSE(three->isDividerVisible(1));
    three->setOptions(ticketOptions(window.registry(), 3, 0));
    EXPECT_FALSE(three->isDividerVisible(0));
    EXPECT_TRUE(three->isDividerVisible(1));

    // An index past the count is clamped to the count: nothing shows as selected.
    EXPECT_EQ(clamped->selectedIndex(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(clamped->activeFraction(k), 0.0);
    EXPECT_TRUE(clamped->isDividerVisible(0));
    EXPECT_TRUE(clamped->isDividerVisible(1));

    // Narrower than its segments, each takes an equal share.
    clamped->setFixedWidth(122);
    // 122 px minus the two 1 px dividers leaves 120 px, split three ways into 40 px each.
    EXPECT_EQ(clamped->segmentRect(0).width(), 40);
}

TEST(ToggleSwitch, VetoKeepsTheSelectionOnlyTheLatestTapCounts) {
    SwitchWindow window;
    std::vector<int> toggled;
    std::vector<int> asked;
    std::map<int, Completer<bool>> answers;
    ToggleSwitchOptions options = ticketOptions(window.registry(), 3, 0);
    options.onToggled = [&](int k) { toggled.push_back(k); };
    // Each call is numbered by its position in asked and awaits answers[n], so the test decides
    // which tap resolves when. A true answer vetoes the change.
    options.vetoToggle = [&](int k) -> QCoro::Task<bool> {
        asked.push_back(k);
        co_return co_await answers[static_cast<int>(asked.size())].future();
    };
    auto* s = window.add(options);
    window.show();

    // Vetoed: the selection stays, nothing is called.
    tapSegment(s, 2);
    answers[1].complete(true);
    QApplication::processEvents();
    EXPECT_EQ(asked, std::vector<int>{2});
    EXPECT_EQ(s->selectedIndex(), 0);
    EXPECT_TRUE(toggled.empty());

    // Allowed: selected, animated over 300 ms, then reported.
    tapSegment(s, 1);
    answers[2].complete(false);
    QApplication::processEvents();
    EXPECT_EQ(s->selectedIndex(), 1);
    EXPECT_EQ(toggled, std::vector<int>{1});
    EXPECT_EQ(s->animation()->duration(), 300);
    // Jumping to the end of the 300 ms animation makes segment 1 fully active and segment 0 fully
    // inactive.
    s->animation()->setCurrentTime(300);
    EXPECT_EQ(s->activeFraction(1), 1.0);
    EXPECT_EQ(s->activeFraction(0), 0.0);
    EXPECT_EQ(s->labelColor(1), toQColor(window.registry().accent().normal.color));

    // Overlapping taps: the earlier answer, arriving last, changes nothing.
    tapSegment(s, 2);
    tapSegment(s, 0);
    // Tap 4 (on segment 0) is answered first and selects 0. The later answer to tap 3 (on segment
    // 2) is stale and must be ignored.
    answers[4].complete(false);
    QApplication::processEvents();
    answers[3].complete(false);
    QApplication::processEvents();
    EXPECT_EQ(s->selectedIndex(), 0);
    EXPECT_EQ(toggled, (std::vector<int>{1, 0}));

    // The selected segment tapped again reports again.
    tapSegment(s, 0);
    answers[5].complete(false);
    QApplication::processEvents();
    EXPECT_EQ(toggled, (std::vector<int>{1, 0, 0}));
}

TEST(ToggleSwitch, BorderPaintFillsOnlyTheRing) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Both gradient stops are red, so the painted ring is solid red. The second border, whose
    // first field is 0, paints over it and must leave the ring unchanged.
    CustomBorderPaint border{4, 3, QLinearGradient(0, 0, 40, 40)};
    border.gradient.setColorAt(0, Qt::red);
    border.gradient.setColorAt(1, Qt::red);
    border.paint(painter, QRectF(0, 0, 40, 40));
    CustomBorderPaint invisible{0, 3, QLinearGradient(0, 0, 40, 40)};
    invisible.paint(painter, QRectF(0, 0, 40, 40));
    painter.end();
    // A pixel near the top edge lies on the ring, while the centre must stay fully transparent.
    EXPECT_EQ(image.pixelColor(20, 1), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);
}

TEST(ToggleSwitch, Screenshots) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts :
             {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
            SwitchWindow window(dark, *texts);
            // Segments as wide as the longest translation ("Stop-Límite") needs.
            ToggleSwitchOptions four = ticketOptions(window.registry(), 4, 1);
            // Widening the four segments to 90 px keeps the longest label from being clipped.
            four.itemWidths.assign(4, 90);
            window.add(four);
            window.add(ticketOptions(window.registry(), 3, 0));
            ToggleSwitchOptions gradient = ticketOptions(window.registry(), 2, 1);
            gradient.activeBackground = {colorFromArgb(0xFF3897F1), colorFromArgb(0xFFA208BA)};
            // This switch has a two-colour active background and no active foreground.
            gradient.activeForeground.reset();
            window.add(gradient);
            window.window.scope->resize(400, 180);
            window.show();
            // Each picture is named by theme and language code, so the six runs write six separate
            // files.
            const QString name = QStringLiteral("toggle_switch_%1_%2.png").arg(dark ? "dark" : "light", texts->languageCode());
            EXPECT_TRUE(window.window.scope->grab().save(screenshotFolder() + QLatin1Char('/') + name));
        }
    }
}
