/*
 * Tests the tooltip placement arithmetic of GetPosition and tooltipContentRect, then runs a
 * ShowCaseWidget tour in a real window. TourWindow lays out four ClickableItem targets, wraps each
 * in a Showcase whose tooltip content is a TourCard, and records completion hooks and target taps
 * in two lists the tests read back. The tour shares a FakeClock with the tests, so the delay
 * before a tap moves the tour on is stepped to the exact millisecond. Each window test calls
 * startShowCase first, then drives the tour with next, completed, dismiss or mouse clicks, and
 * checks activeKey and overlay visibility after each step.
 */
#include "presentation/PresentationFakes.h"

#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/showcaseview/GetPosition.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"
#include "presentation/widgets/showcaseview/Showcase.h"
#include "presentation/widgets/showcaseview/ShowcaseOverlay.h"
#include "presentation/widgets/showcaseview/ToolTipWidget.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// A NaN position stands for a target that has not been laid out; the test below shows the padded
// edges then collapse to the padding alone.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Equals TourCard's fixed size, so the placement tests and the window tests centre and clamp the
// same 350 x 400 content.
const QSizeF declared(350, 400);

// Padded edges of a target box at (x, y) of size (w, h), padding 4.
GetPosition box(double x, double y, double w, double h, double padding = 4) {
    // No widget and no root are given, so setBox is the only source of the box.
    GetPosition position(nullptr, QMarginsF(padding, padding, padding, padding), nullptr);
    position.setBox({x, y}, {w, h});
    return position;
}

// A tooltip content of a fixed size with the caller's own buttons.
class TourCard : public QWidget {
public:
    // The buttons keep a pointer to the tour pointer and read it only when tapped, so the cards
    // can be built before TourWindow::tour has been assigned.
    TourCard(ShowCaseWidget** root, const QString& text) {
        setFixedSize(350, 400);
        auto* inner = new QWidget();
        auto* panel = new PanelTheme(PanelThemeLevel::level3, inner, this);
        panel->setAutoFillBackground(true);
        (new QVBoxLayout(this))->addWidget(panel);
        // Zero margins let the panel fill the whole fixed size of the card.
        layout()->setContentsMargins(0, 0, 0, 0);
        auto* column = new QVBoxLayout(inner);
        auto* title = new TextView(text, TextView::panelNormal());
        title->setWordWrap(true);
        column->addWidget(title);
        // The stretch pushes the button row to the bottom of the card.
        column->addStretch(1);
        auto* row = new QHBoxLayout();
        // Cancel ends the whole tour and Next moves it on at once; TapsMoveOnOnceAfterTheDelay
        // clicks card->next directly to show that it skips the tap delay.
        dismiss = new ClickableItem({.text = TextId::cancel, .onTap = [root](QPointF) { (*root)->dismiss(); }});
        next = new ClickableItem({.text = TextId::next, .onTap = [root](QPointF) { (*root)->next(); }});
        row->addStretch(1);
        row->addWidget(dismiss);
        row->addWidget(next);
        column->addLayout(row);
    }
    ClickableItem* dismiss;
    ClickableItem* next;
};

// A window with a tour over four buttons: a1 and a2 in a top row, a3 near the right edge and a4
// in the lower left corner.
struct TourWindow {
    // The constructor sets the tour as the scope's content at 1000 x 700 and waits for exposure;
    // the final processEvents lets the layouts settle, so later geometry checks see final
    // positions.
    explicit TourWindow(const AppLocalizations& texts = AppLocalizations::english(), bool dark = true)
        : window(dark, texts) {
        // The builder ignores its argument and wraps the page in a level1 PanelTheme, whose
        // background colour the screenshot test compares against.
        tour = new ShowCaseWidget(
            [this](QWidget*) {
                auto* page = new QWidget();
                page->setAutoFillBackground(true);
                auto* column = new QVBoxLayout(page);
                // With a 20-pixel margin a1 sits near the left edge, so its centred tooltip is
                // pushed in to x = 16 in OverlayGeometryAndHole.
                column->setContentsMargins(20, 20, 20, 20);
                auto* top = new QHBoxLayout();
                top->addWidget(step("a1", TooltipPosition::bottom));
                top->addSpacing(200);
                top->addWidget(step("a2", TooltipPosition::top_right));
                // The stretch pushes a3 against the right edge, which exercises the clamp from the
                // right.
                top->addStretch(1);
                top->addWidget(step("a3", TooltipPosition::bottom));
                column->addLayout(top);
                // The stretch pushes the bottom row down, which is why a4 places its tooltip on
                // top.
                column->addStretch(1);
                auto* bottom = new QHBoxLayout();
                bottom->addWidget(step("a4", TooltipPosition::top));
                bottom->addStretch(1);
                column->addLayout(bottom);
                return new PanelTheme(PanelThemeLevel::level1, page);
            },
            clock);
        window.scope->setContent(tour);
        window.scope->resize(1000, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
        QCoreApplication::processEvents();
    }

    // Records the target, the card and the Showcase under one key; a tap on the target appends the
    // key to targetTaps and the step's onComplete hook appends it to completedSteps, which is how
    // the tests see each hook run.
    Showcase* step(const QString& key, TooltipPosition position) {
        auto* target = new ClickableItem({.text = key, .onTap = [this, key](QPointF) { targetTaps.append(key); }});
        auto* card = new TourCard(&tour, QStringLiteral("Step ") + key);
        cards[key] = card;
        auto* s = new Showcase({.key = key,
                                .child = target,
                                .content = card,
                                .tooltipPosition = position,
                                .onComplete = [this, key] { completedSteps.append(key); }});
        steps[key] = s;
        return s;
    }
    ShowcaseOverlay* overlay(const QString& key) const { return steps.at(key)->overlay(); }
    // The point lies 5 pixels in from the lower-left corner, inside the 20-pixel page margin, so
    // it misses every target, including a4 in the lower left.
    QPoint greyPoint() const { return {5, window.scope->height() - 5}; }
    // A click on the overlay itself at greyPoint, meaning a tap on the grey layer and not on the
    // hole.
    void tapGrey(const QString& key) { QTest::mouseClick(overlay(key), Qt::LeftButton, {}, greyPoint()); }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ScopedWindow window;
    ShowCaseWidget* tour = nullptr;
    std::map<QString, Showcase*> steps;
    std::map<QString, TourCard*> cards;
    QStringList completedSteps;
    QStringList targetTaps;
};

}  // namespace

// For top and bottom the content is centred on the target and pushed back inside the window:
// centre 600 gives 600 - 175 = 425, centre 100 and centre 175 both give 16, and centre 1820 gives
// 1920 - 358.
TEST(ToolTipPlacement, TopAndBottomMoveInFromTheWindowEdges) {
    struct Case {
        const char* name;
        double centre, screenWidth, left;
    };
    // Box widths are even so that the padded centre is the box's centre.
    for (const Case& c : {Case{"centred at 600 in 1,920", 600, 1920, 425}, Case{"100 from the left", 100, 1920, 16},
                          Case{"100 from the right", 1820, 1920, 1920 - 358}, Case{"at 175: not too far left", 175, 800, 16},
                          Case{"at 350", 350, 800, 175}, Case{"fits just at the right", 625, 800, 450}}) {
        SCOPED_TRACE(c.name);
        // The box is 40 wide and starts 20 before the centre, so its padded centre is exactly
        // c.centre.
        const GetPosition p = box(c.centre - 20, 100, 40, 30);
        for (TooltipPosition position : {TooltipPosition::top, TooltipPosition::bottom})
            EXPECT_DOUBLE_EQ(tooltipContentRect(p, {c.screenWidth, 900}, declared, declared, position).left(), c.left);
    }
}

// With padding 4: left 500 - 4 = 496, right 500 + 60 + 4 = 564, top 300 - 4 = 296, bottom 300 + 30
// + 4 = 334, centre 530 and height 38.
TEST(ToolTipPlacement, DistancesFromThePaddedTarget) {
    // Target box at (500, 300), 60 x 30, padding 4.
    const GetPosition p = box(500, 300, 60, 30);
    EXPECT_DOUBLE_EQ(p.getLeft(), 496);
    EXPECT_DOUBLE_EQ(p.getRight(), 564);
    EXPECT_DOUBLE_EQ(p.getTop(), 296);
    EXPECT_DOUBLE_EQ(p.getBottom(), 334);
    EXPECT_DOUBLE_EQ(p.getCenter(), 530);
    EXPECT_DOUBLE_EQ(p.getHeight(), 38);
    const QSizeF screen(1920, 1080);
    // The content's actual size differs from the declared one; the rectangle takes small's size,
    // while bottom_right and bottom_left place it with the declared height, as in 334 - 400.
    const QSizeF small(200, 120);

    struct Case {
        TooltipPosition position;
        QPointF topLeft;
    };
    for (const Case& c : {
             Case{TooltipPosition::bottom, {355, 330 + 19}},          // content 19 below the target
             Case{TooltipPosition::top, {355, 300 - 19 - 120}},       // content ends 19 above it
             Case{TooltipPosition::top_right, {560 + 7, 300 - 4}},    // 7 right, 4 up
             Case{TooltipPosition::bottom_right, {567, 334 - 400}},   // bottom with the declared height
             Case{TooltipPosition::top_left, {500 - 7 - 200, 296}},   // mirrors top_right
             Case{TooltipPosition::bottom_left, {293, 334 - 400}},    // mirrors bottom_right
         }) {
        // The enum's text names the failing case in the trace; the last check pins the form of
        // that text.
        SCOPED_TRACE(enumInfoOf<TooltipPosition>().text(c.position));
        const QRectF r = tooltipContentRect(p, screen, declared, small, c.position);
        EXPECT_EQ(r.topLeft(), c.topLeft);
        EXPECT_EQ(r.size(), small);
    }
    EXPECT_EQ(enumInfoOf<TooltipPosition>().text(TooltipPosition::top_right), "TooltipPosition.top_right");
}

// With a NaN position the edges come out as minus and plus the padding, as if the box were empty
// at the origin; the width of 60 does not appear, and the height is 2 x 4 = 8.
TEST(ToolTipPlacement, ATargetWithoutPositionGivesThePaddingAlone) {
    const GetPosition p = box(notANumber, notANumber, 60, 30, 4);
    EXPECT_DOUBLE_EQ(p.getLeft(), -4);
    EXPECT_DOUBLE_EQ(p.getRight(), 4);
    EXPECT_DOUBLE_EQ(p.getTop(), -4);
    EXPECT_DOUBLE_EQ(p.getBottom(), 4);
    EXPECT_DOUBLE_EQ(p.getHeight(), 8);
    // A hidden target has no position, and an empty rectangle at the origin.
    QWidget root;
    auto* hidden = new QWidget(&root);
    hidden->hide();
    // A hidden target yields an empty rectangle; GetPosition then keeps a NaN offset after
    // getRenderBox, the case the first half of this test covers.
    EXPECT_EQ(targetRectIn(hidden, &root), QRectF());
    GetPosition fromWidget(hidden, QMarginsF(4, 4, 4, 4), &root);
    fromWidget.getRenderBox();
    EXPECT_TRUE(std::isnan(fromWidget.boxOffset().x()));
}

// of() throws ShowCaseContextError for a parentless widget with no tour above it.
TEST(ShowCaseWidget, OfWithoutATourRaises) {
    QWidget lonely;
    try {
        ShowCaseWidget::of(&lonely);
        FAIL() << "no error";
    } catch (const ShowCaseContextError& error) {
        EXPECT_STREQ(error.what(), "Please provide ShowCaseView context");
    }
}

TEST(ShowCaseWidget, Sequencing) {
    TourWindow w;
    EXPECT_FALSE(w.tour->isRunning());
    for (const auto& [key, step] : w.steps) EXPECT_FALSE(w.overlay(key)->isVisible()) << key.toStdString();

    w.tour->startShowCase({"a1", "a2", "a3"});
    EXPECT_EQ(w.tour->activeKey(), QStringLiteral("a1"));
    // Asked through a4's Showcase, the answer is still a1, because the active key belongs to the
    // tour and not to the step being asked.
    EXPECT_EQ(ShowCaseWidget::activeTargetWidget(w.steps["a4"]), QStringLiteral("a1"));
    EXPECT_TRUE(w.steps["a1"]->isActive());
    EXPECT_TRUE(w.overlay("a1")->isVisible());
    EXPECT_FALSE(w.overlay("a2")->isVisible());

    // completed with another key changes nothing.
    w.tour->completed("a2");
    EXPECT_EQ(w.tour->activeKey(), QStringLiteral("a1"));
    EXPECT_TRUE(w.completedSteps.isEmpty());

    // completed("a1") runs a1's hook and moves on to a2; next then runs a2's hook and moves on to
    // a3.
    w.tour->completed("a1");
    w.tour->next();
    EXPECT_EQ(w.completedSteps, (QStringList{"a1", "a2"}));
    EXPECT_EQ(w.tour->activeKey(), QStringLiteral("a3"));
    EXPECT_TRUE(w.overlay("a3")->isVisible());
    EXPECT_FALSE(w.overlay("a1")->isVisible());

    // next on the last step runs its hook and ends the tour.
    w.tour->next();
    EXPECT_EQ(w.completedSteps, (QStringList{"a1", "a2", "a3"}));
    EXPECT_FALSE(w.tour->isRunning());
    EXPECT_FALSE(w.tour->activeKey());
    EXPECT_FALSE(w.overlay("a3")->isVisible());
    // Once the tour has ended, next runs no further hook.
    w.tour->next();
    EXPECT_EQ(w.completedSteps.size(), 3);

    // dismiss ends a tour without any hook; a key without a step shows nothing until next.
    w.tour->startShowCase({"missing", "a2"});
    EXPECT_FALSE(w.tour->findStep("missing"));
    for (const auto& [key, step] : w.steps) EXPECT_FALSE(w.overlay(key)->isVisible());
    w.tour->next();
    EXPECT_TRUE(w.overlay("a2")->isVisible());
    w.tour->dismiss();
    EXPECT_EQ(w.completedSteps.size(), 3);
    EXPECT_FALSE(w.tour->isRunning());
    EXPECT_FALSE(w.overlay("a2")->isVisible());
}

TEST(ShowCaseWidget, TapsMoveOnOnceAfterTheDelay) {
    TourWindow w;
    w.tour->startShowCase({"a1", "a2", "a3", "a4"});
    // A grey tap only marks the tooltip as dismissed; the move to a2 waits exactly 300 ms on the
    // FakeClock, so at 299 ms a1 is still active.
    w.tapGrey("a1");
    EXPECT_TRUE(w.steps["a1"]->isTooltipDismissed());
    w.clock->advance(std::chrono::milliseconds(299));
    EXPECT_EQ(w.tour->activeKey(), QStringLiteral("a1"));
    w.clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(w.tour->activeKey(), QStringLiteral("a2"));
    EXPECT_FALSE(w.steps["a1"]->isTooltipDismissed());

    // Two quick taps on step 2 lead to step 3, not to step 4.
    w.tapGrey("a2");
    w.clock->advance(std::chrono::milliseconds(100));
    w.tapGrey("a2");
    w.clock->advance(std::chrono::milliseconds(400));
    EXPECT_EQ(w.tour->activeKey(), QStringLiteral("a3"));
    EXPECT_EQ(w.completedSteps, (QStringList{"a1", "a2"}));

    // Taps on the tooltip content do nothing; its own buttons act.
    TourCard* card = w.cards["a3"];
    // (10, 200) lies inside the 350 x 400 card, in its stretch area, so it reaches no button and
    // the tour stays on a3.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 200));
    w.clock->advance(std::chrono::milliseconds(400));
    EXPECT_EQ(w.tour->activeKey(), QStringLiteral("a3"));
    QTest::mouseClick(card->next, Qt::LeftButton);
    EXPECT_EQ(w.tour->activeKey(), QStringLiteral("a4"));

    // A tap on the target itself reaches the target and moves on.
    QWidget* target = w.steps["a4"]->target();
    // The click passes through the hole to the target's own onTap and also schedules the same 300
    // ms move, which ends the tour after the last step.
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(w.targetTaps, QStringList{"a4"});
    w.clock->advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(w.tour->isRunning());
    EXPECT_EQ(w.completedSteps, (QStringList{"a1", "a2", "a3", "a4"}));

    // Without a running tour a tap does nothing.
    w.steps["a4"]->nextIfAny();
    EXPECT_FALSE(w.steps["a4"]->isTooltipDismissed());
    EXPECT_EQ(w.clock->pendingCount(), 0);
}

// Per step: the overlay covers the whole scope, the hole matches the target mapped into the scope,
// the tap area is padded by 4, and both the grey clip and the mask leave out the hole's centre so
// clicks reach the target.
TEST(ShowCaseWidget, OverlayGeometryAndHole) {
    TourWindow w;
    w.tour->startShowCase({"a1", "a2", "a3", "a4"});
    QCoreApplication::processEvents();
    auto check = [&](const QString& key) {
        SCOPED_TRACE(key.toStdString());
        ShowcaseOverlay* overlay = w.overlay(key);
        QWidget* target = w.steps[key]->target();
        const QRectF box(QPointF(target->mapTo(w.window.scope, QPoint(0, 0))), QSizeF(target->size()));
        EXPECT_EQ(overlay->geometry(), w.window.scope->rect());
        EXPECT_EQ(overlay->targetRect(), box);
        EXPECT_EQ(overlay->tapArea(), box.adjusted(-4, -4, 4, 4));
        // The grey layer has the hole; its mask lets taps through there only.
        EXPECT_FALSE(overlay->clipper().getClip(overlay->rect()).contains(box.center()));
        EXPECT_TRUE(overlay->clipper().getClip(overlay->rect()).contains(QPointF(2, 2)));
        EXPECT_FALSE(overlay->mask().contains(box.center().toPoint()));
        return std::make_pair(box, QRectF(overlay->tooltip()->geometry()));
    };
    auto [b1, t1] = check("a1");
    // a1 places below, 19 under its box, and its left is clamped to 16.
    EXPECT_EQ(t1.top(), b1.bottom() + 19);
    EXPECT_EQ(t1.left(), 16);  // a target near the left edge
    w.tour->next();
    auto [b2, t2] = check("a2");
    // a2 places top_right: 7 to the right of its box and 4 above its top.
    EXPECT_EQ(t2.left(), b2.right() + 7);
    EXPECT_EQ(t2.top(), b2.top() - 4);
    w.tour->next();
    auto [b3, t3] = check("a3");
    // a3 is clamped from the right, 358 before the window's right edge.
    EXPECT_EQ(t3.left(), w.window.scope->width() - 358);  // near the right edge
    w.tour->next();
    auto [b4, t4] = check("a4");
    // a4 places on top, ending 19 above its box.
    EXPECT_EQ(t4.bottom(), b4.top() - 19);

    // The content changes its size: the tooltip is placed again the same way.
    w.cards["a4"]->setFixedSize(300, 200);
    QCoreApplication::processEvents();
    const QRectF resized(w.overlay("a4")->tooltip()->geometry());
    EXPECT_EQ(resized.size(), QSizeF(300, 200));
    EXPECT_EQ(resized.bottom(), b4.top() - 19);

    // The window grows: the overlay follows.
    w.window.scope->resize(1100, 760);
    QCoreApplication::processEvents();
    check("a4");
}

// Covers dark and light themes in English and French: the card's Next text must follow the scope's
// language, the PNG is saved, the grey point must differ from the level1 page background, and the
// target's centre must differ from the grey.
TEST(ShowCaseWidget, ScreenshotsOfAStep) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            const QString name = QStringLiteral("showcase_%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            TourWindow w(*texts, dark);
            w.tour->startShowCase({"a2", "a1"});
            QCoreApplication::processEvents();
            EXPECT_EQ(w.cards["a2"]->next->text(), texts->next());
            const QImage shot = w.window.scope->grab().toImage();
            EXPECT_TRUE(shot.save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
            // Grey over the page, the target clear in the hole.
            const QRect target(w.steps["a2"]->target()->mapTo(w.window.scope, QPoint(0, 0)),
                               w.steps["a2"]->target()->size());
            const QColor page = w.window.scope->theme()->registry().level1().qbackground();
            EXPECT_NE(shot.pixelColor(w.greyPoint()).rgb(), page.rgb());
            EXPECT_NE(shot.pixelColor(target.center()).rgb(), shot.pixelColor(w.greyPoint()).rgb());
        }
    }
}
