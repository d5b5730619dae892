/*
 * Drives the drawing tools through real mouse and key events on the fixture's chart views and
 * checks what the charts store. Covered are creating lines, paths and horizontal lines, selecting
 * and dragging, locked drawings, the all-drawings actions limited to the current chart, queued
 * actions, deletion through the confirming command sink, and a painter that throws. RecordedEvents
 * captures the repository events a test needs; lastSelection reads the latest selection change
 * from them. pixels() maps stored prices and times back to the main sub-window, so positions are
 * checked to within a pixel of where the mouse went.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "DrawingChartFixture.h"
#include "addin_default/commands/DrawingCommandArrow.h"
#include "addin_default/commands/DrawingCommandLine.h"
#include "addin_default/commands/DrawingCommandLineHorizontal.h"
#include "addin_default/commands/DrawingCommandParallels.h"
#include "addin_default/commands/DrawingCommandPath.h"
#include "addin_default/commands/DrawingCommandPointer.h"
#include "addin_default/commands/GlobalActionCommands.h"
#include "support/TestSupport.h"

namespace zt::test {

namespace {

// True only for a non-null command of the pointer class; the service is expected to fall back to
// the pointer once a tool finishes or is cancelled.
bool isPointer(const DrawingCommandPtr& command) {
    return command && command->className() == QLatin1String(DrawingCommandPointer::name);
}

// nullopt means the last selection event cleared the selection; with no event at all this returns
// a list holding one null, which equals neither nullopt nor any real selection, so a test
// expecting a cleared selection fails when no event was posted.
std::optional<std::vector<DrawingCommandPtr>> lastSelection(const RecordedEvents& recorded) {
    const auto events = recorded.ofType(RepositoryEventType::selectedCommandChanged);
    if (events.empty()) return std::vector<DrawingCommandPtr>{{nullptr}};  // no event at all
    return events.back().selectedCommands;
}

// A finished line drawn by two clicks.
std::shared_ptr<DrawingCommandLine> drawLine(DrawingChartFixture& f, QPointF a, QPointF b, int chart = 0) {
    // Each click ends with 400 ms of fake time, so the two are separate taps and never a double
    // tap.
    auto line = f.activateNew<DrawingCommandLine>();
    f.click(a, chart);
    f.click(b, chart);
    f.settle();
    return line;
}

}  // namespace

// Two clicks store the line, bring the pointer back and leave it unselected with the action queue
// drained.
TEST(DrawingEngineChartTest, TwoClicksStoreOneLineAndBringThePointerBack) {
    DrawingChartFixture f;
    RecordedEvents recorded(f.repositoryEvents);
    auto line = drawLine(f, {200, 150}, {400, 250});
    ASSERT_EQ(f.chart().drawings().size(), 1u);
    EXPECT_EQ(f.chart().drawings()[0], line);
    EXPECT_EQ(line->points.size(), 2u);
    EXPECT_EQ(line->anchorPath().points.size(), 2u);
    EXPECT_EQ(line->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_NEAR(f.pixels(line->points[0]).x(), 200, 1);
    EXPECT_NEAR(f.pixels(line->points[1]).y(), 250, 1);
    EXPECT_TRUE(isPointer(f.service.currentCommand()));
    // Selected when stored, then unselected by the pointer's return.
    EXPECT_EQ(line->anchorPath().status, AnchorPathStatus::none);
    // The last selection event carries no list: the selection was cleared.
    EXPECT_EQ(lastSelection(recorded), std::nullopt);
    EXPECT_FALSE(recorded.ofType(RepositoryEventType::activeCommandChanged).empty());
    EXPECT_TRUE(f.chart().chart().actions.empty());
}

// Escape after the first click cancels the tool, so the second click lands with the pointer and
// stores nothing; the line stays in progress because it was never finished.
TEST(DrawingEngineChartTest, EscapeDuringCreationStoresNothing) {
    DrawingChartFixture f;
    auto line = f.activateNew<DrawingCommandLine>();
    f.click({200, 150});
    QTest::keyClick(f.chart().view, Qt::Key_Escape);
    f.settle();
    EXPECT_NE(f.service.currentCommand(), line);
    f.click({400, 250});
    EXPECT_TRUE(f.chart().drawings().empty());
    EXPECT_EQ(line->interactionStatus, DrawingCommandInteractionStatus::inprogress);
    EXPECT_TRUE(isPointer(f.service.currentCommand()));
}

// The line binds to chart 0, where its first click landed; clicks on chart 1 are ignored and the
// finishing click on chart 0 stores it there alone.
TEST(DrawingEngineChartTest, AToolStartedOnOneChartIsFinishedOnlyThere) {
    DrawingChartFixture f(2);
    auto line = f.activateNew<DrawingCommandLine>();
    f.click({200, 150}, 0);
    f.hover({250, 200}, 1);
    f.click({300, 200}, 1);
    f.settle();
    EXPECT_TRUE(f.chart(1).drawings().empty());
    EXPECT_TRUE(f.chart(0).drawings().empty());
    EXPECT_EQ(line->interactionStatus, DrawingCommandInteractionStatus::inprogress);
    EXPECT_EQ(line->snapshot(), f.chart(0).data.controller->snapshot);
    f.click({400, 250}, 0);
    ASSERT_EQ(f.chart(0).drawings().size(), 1u);
    EXPECT_EQ(f.chart(0).drawings()[0], line);
    EXPECT_TRUE(f.chart(1).drawings().empty());
}

// (300, 200) is the line's midpoint, so the press hits its body; four steps of (7.5, 5) move both
// points by (30, 20).
TEST(DrawingEngineChartTest, APressSelectsTheLineAndADragMovesBothPoints) {
    DrawingChartFixture f;
    auto line = drawLine(f, {200, 150}, {400, 250});
    RecordedEvents recorded(f.repositoryEvents);
    const QPointF p0 = f.pixels(line->points[0]), p1 = f.pixels(line->points[1]);
    f.drag({300, 200}, {330, 220});
    ASSERT_TRUE(lastSelection(recorded).has_value());
    const auto events = recorded.ofType(RepositoryEventType::selectedCommandChanged);
    ASSERT_FALSE(events.empty());
    ASSERT_TRUE(events.front().selectedCommands);
    EXPECT_EQ(*events.front().selectedCommands, std::vector<DrawingCommandPtr>{line});
    EXPECT_EQ(line->anchorPath().status, AnchorPathStatus::selected);
    const QPointF moved0 = f.pixels(line->points[0]) - p0, moved1 = f.pixels(line->points[1]) - p1;
    EXPECT_NEAR(moved0.x(), 30, 1);
    EXPECT_NEAR(moved0.y(), 20, 1);
    EXPECT_NEAR(moved1.x(), 30, 1);
    EXPECT_NEAR(moved1.y(), 20, 1);
    // The chart did not pan under the drag.
    EXPECT_EQ(f.chart().data.controller->scrollIndex, TradingWidgetController::defaultScrollIndex);
}

// Both lines cross at (300, 200), so one press there hits both and selects them in storage order.
TEST(DrawingEngineChartTest, APressOnTwoOverlappingDrawingsSelectsBothInListOrder) {
    DrawingChartFixture f;
    auto first = drawLine(f, {200, 150}, {400, 250});
    auto second = drawLine(f, {200, 250}, {400, 150});
    RecordedEvents recorded(f.repositoryEvents);
    f.hover({300, 200});
    f.press({300, 200});
    f.release({300, 200});
    f.settle();
    const auto selection = lastSelection(recorded);
    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(*selection, (std::vector<DrawingCommandPtr>{first, second}));
}

// Pressing a locked line on its handle selects the line but no handle; dragging down 40 px moves
// both points by 40 and neither sideways.
TEST(DrawingEngineChartTest, ALockedLineIsSelectedAndDraggedWholeWithoutGrabbingItsHandles) {
    DrawingChartFixture f;
    auto line = drawLine(f, {200, 150}, {400, 250});
    line->setLocked(true);
    f.settle();
    const QPointF p0 = f.pixels(line->points[0]), p1 = f.pixels(line->points[1]);
    f.hover(p0);
    f.press(p0);
    EXPECT_EQ(line->anchorPath().status, AnchorPathStatus::selected);
    for (const auto& anchor : line->anchorPath().points) EXPECT_EQ(anchor->status, AnchorPointStatus::none);
    for (int k = 1; k <= 4; ++k) f.dragTo(p0 + QPointF(0, 10 * k));
    f.release(p0 + QPointF(0, 40));
    f.settle();
    EXPECT_NEAR((f.pixels(line->points[0]) - p0).y(), 40, 1);
    EXPECT_NEAR((f.pixels(line->points[1]) - p1).y(), 40, 1);
    EXPECT_NEAR((f.pixels(line->points[1]) - p1).x(), 0, 1);
}

// Dragging the first handle to (220, 120) moves only that point; the other stays within half a
// pixel.
TEST(DrawingEngineChartTest, AnUnlockedLinesHandleMovesOnlyItsPoint) {
    DrawingChartFixture f;
    auto line = drawLine(f, {200, 150}, {400, 250});
    const QPointF p1 = f.pixels(line->points[1]);
    f.drag(f.pixels(line->points[0]), {220, 120});
    EXPECT_NEAR(f.pixels(line->points[0]).x(), 220, 1);
    EXPECT_NEAR(f.pixels(line->points[0]).y(), 120, 1);
    EXPECT_NEAR(f.pixels(line->points[1]).x(), p1.x(), 0.5);
}

// Three clicks and a double click end the path at x 600 with one anchor per stored point.
TEST(DrawingEngineChartTest, APathOfThreePressesAndADoubleTapIsStoredWithAsManyPointsAsAnchors) {
    DrawingChartFixture f;
    auto path = f.activateNew<DrawingCommandPath>();
    f.click({150, 100});
    f.click({300, 300});
    f.click({450, 150});
    f.doubleClick({600, 250});
    ASSERT_EQ(f.chart().drawings().size(), 1u);
    EXPECT_EQ(f.chart().drawings()[0], path);
    EXPECT_EQ(path->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(path->points.size(), path->anchorPath().points.size());
    EXPECT_NEAR(f.pixels(path->points.back()).x(), 600, 1);
    EXPECT_TRUE(isPointer(f.service.currentCommand()));
}

// The line is at y 200; a click at x 40, y 204 selects it, while y 195, five pixels away, misses
// and clears the selection.
TEST(DrawingEngineChartTest, AHorizontalLineIsHitAtAnyXWithinFourPixels) {
    DrawingChartFixture f;
    auto line = f.activateNew<DrawingCommandLineHorizontal>();
    f.click({600, 200});
    f.settle();
    ASSERT_EQ(f.chart().drawings().size(), 1u);
    f.click({40, 204});
    EXPECT_EQ(line->anchorPath().status, AnchorPathStatus::selected);
    f.click({40, 195});
    EXPECT_EQ(line->anchorPath().status, AnchorPathStatus::none);
}

// The current chart points at chart 1 while b is drawn there and back at chart 0 afterwards, so
// the all-drawings tools below must act on chart 0 alone, each running once and handing back the
// pointer.
TEST(DrawingEngineChartTest, GlobalActionsActOnTheCurrentChartOnly) {
    DrawingChartFixture f(2);
    auto a = drawLine(f, {200, 150}, {400, 250}, 0);
    f.current = f.chart(1).data.chart;
    auto b = drawLine(f, {200, 150}, {400, 250}, 1);
    f.current = f.chart(0).data.chart;
    ASSERT_EQ(f.chart(1).drawings(), std::vector<DrawingCommandPtr>{b});

    f.activateNew<DrawingCommandHideAll>();
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(isPointer(f.service.currentCommand()));
    EXPECT_TRUE(f.chart(0).chart().actions.empty());

    f.activateNew<DrawingCommandLockAll>();
    EXPECT_TRUE(a->isLocked());
    EXPECT_FALSE(b->isLocked());

    f.activateNew<DrawingCommandShowAll>();
    f.activateNew<DrawingCommandUnlockAll>();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->isLocked());

    f.activateNew<DrawingCommandDeleteAll>();
    EXPECT_TRUE(f.chart(0).drawings().empty());
    EXPECT_EQ(f.chart(1).drawings(), std::vector<DrawingCommandPtr>{b});
    EXPECT_TRUE(isPointer(f.service.currentCommand()));
}

// A drawing pushed straight into the list has no snapshot yet; the hide-all action must bind it to
// the chart's snapshot before hiding it.
TEST(DrawingEngineChartTest, ALoadedDrawingIsBoundBeforeAnAllDrawingsActionChangesIt) {
    DrawingChartFixture f;
    auto loaded = std::make_shared<DrawingCommandLineHorizontal>();
    loaded->points = {DrawingPoint{fixtureNewest(), 100}};
    loaded->interactionStatus = DrawingCommandInteractionStatus::done;
    f.chart().drawings().push_back(loaded);
    ASSERT_EQ(loaded->snapshot(), nullptr);
    f.activateNew<DrawingCommandHideAll>();
    EXPECT_FALSE(loaded->isVisible());
    EXPECT_EQ(loaded->snapshot(), f.chart().data.controller->snapshot);
}

// Two actions queued in one turn are both applied by a single performActions call, which empties
// the queue.
TEST(DrawingEngineChartTest, TwoActionsQueuedInOneTurnRunInOnePass) {
    DrawingChartFixture f;
    auto line = drawLine(f, {200, 150}, {400, 250});
    ChartingSnapshot& chart = f.chart().chart();
    chart.executeAction({DrawingCommandActionType::visible_all_off, nullptr});
    chart.executeAction({DrawingCommandActionType::locked_all_on, nullptr});
    f.chart().engine().performActions();
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(line->isLocked());
    EXPECT_TRUE(chart.actions.empty());
    // The two stream events find an empty list; the notices of the pass are dropped.
    f.settle();
    EXPECT_TRUE(chart.actions.empty());
    EXPECT_FALSE(line->isVisible());
}

// Clicking the line selects it; Delete goes to the command sink once, and ConfirmingCommands
// answers by deleting it.
TEST(DrawingEngineChartTest, DeleteAnsweredYesRemovesTheSelectedLine) {
    DrawingChartFixture f;
    auto line = drawLine(f, {200, 150}, {400, 250});
    f.click({300, 200});
    ASSERT_EQ(line->anchorPath().status, AnchorPathStatus::selected);
    QTest::keyClick(f.chart().view, Qt::Key_Delete);
    f.settle();
    EXPECT_EQ(f.commands.executed, 1);
    EXPECT_TRUE(f.chart().drawings().empty());
}

// A delete for a line that is not in the list leaves the list alone but still clears the
// selection, posts a cleared selection and brings back the pointer.
TEST(DrawingEngineChartTest, ADeleteOfAnAbsentDrawingStillResetsTheSelection) {
    DrawingChartFixture f;
    auto line = drawLine(f, {200, 150}, {400, 250});
    f.click({300, 200});
    ASSERT_EQ(line->anchorPath().status, AnchorPathStatus::selected);
    RecordedEvents recorded(f.repositoryEvents);
    f.chart().chart().executeAction({DrawingCommandActionType::delete_, std::make_shared<DrawingCommandLine>()});
    f.settle();
    EXPECT_EQ(f.chart().drawings(), std::vector<DrawingCommandPtr>{line});
    EXPECT_EQ(line->anchorPath().status, AnchorPathStatus::none);
    EXPECT_EQ(lastSelection(recorded), std::nullopt);
    EXPECT_TRUE(isPointer(f.service.currentCommand()));
}

namespace {

// A drawing class whose only painter is the throwing one registered below.
class ThrowingDrawing final : public DrawingCommand {
public:
    QString className() const override { return QStringLiteral("DrawingCommandThrowing"); }
};

// Counts draw calls and throws from both draw and drawGlobal, so every repaint of the chart meets
// a failure.
class ThrowingPainter final : public DrawingCommandPainter {
public:
    int calls = 0;
    QString commandClassName() const override { return QStringLiteral("DrawingCommandThrowing"); }
    void draw(DrawingCommand&, QPainter&, ChartingSnapshot&, const SubWindowSnapshot&) override {
        ++calls;
        throw std::runtime_error("the painter broke");
    }
    void drawGlobal(DrawingCommand&, QPainter&, ChartingSnapshot&) override { throw std::runtime_error("again"); }
};

int countOf(const QString& text, const QString& part) { return static_cast<int>(text.count(part)); }

}  // namespace

// The throwing painter is registered under its class name before the drawing is added, so each
// paint reaches it; the orange line, the legend and a single log line must survive all those
// repaints.
TEST(DrawingEngineChartTest, AThrowingPainterLeavesTheOtherDrawingsPaintedAndLogsOneLine) {
    TempSupportFolder support;
    DrawingChartFixture f;
    auto painter = std::make_shared<ThrowingPainter>();
    f.chart().engine().painters[painter->commandClassName()] = painter;
    f.chart().drawings().push_back(std::make_shared<ThrowingDrawing>());
    auto line = f.activateNew<DrawingCommandLineHorizontal>();
    // A horizontal line near the bottom, at y 480, away from the hover point.
    f.click({300, 480});
    f.settle();
    line->findValue<BorderValue>(QStringLiteral("Line"))->color = Color::fromQColor(QColor(255, 152, 0));
    line->findValue<BorderValue>(QStringLiteral("Line"))->thickness = 2;
    f.hover({300, 200});
    const QImage image = f.grab();
    EXPECT_GT(painter->calls, 0);
    // The grab covers the whole view, so the sub-window point (30, 480) is mapped into the view's
    // pixels; a colour distance up to 40 absorbs antialiasing.
    EXPECT_TRUE(near(image.pixelColor(f.chart().main().mapTo(f.chart().view, QPoint(30, 480))), QColor(255, 152, 0), 40));
    EXPECT_TRUE(f.chart().engine().legendText().has_value());
    // However many times the painter threw, the log holds one such line.
    EXPECT_EQ(countOf(support.logText(), QStringLiteral("DrawEngine issue")), 1) << support.logText().toStdString();
}

}  // namespace zt::test
