/*
 * Tests the long and short position tools: one-press placement, their simulator's default risk and
 * reward figures, the dash for missing figures, the rules that keep the levels ordered and apart
 * when dragged or typed, risk unit conversion, restoring from JSON, and the painted areas and
 * bubble. A tool holds four points: 0 the entry at the left edge, 1 the upper and 2 the lower
 * level at the same time, and 3 the right edge at the entry price. The anchors mirror them one for
 * one. Numbers use the PaintBench mapping: one second per pixel, y 300 at 98, 0.01 per pixel.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "DrawingChartFixture.h"
#include "PaintBench.h"
#include "addin_default/commands/DrawingCommandOrder.h"
#include "core/drawing/ColorExtensions.h"
#include "models/addin/AddInsRepository.h"
#include "addin_default/AddInDefault.h"

namespace zt::test {

namespace {

// A tool placed by one press at (100, 300): the entry at 98.
template <typename T>
std::shared_ptr<T> placed(PaintBench& bench, double width = 600) {
    // The width is set before the press, because the press sizes the tool from the sub-window: the
    // spans expected at widths 600 and 1200 differ.
    bench.pane.width = width;
    auto tool = bench.tool<T>();
    // One press completes the tool; no drag is needed.
    tool->onPanDown(bench.pane, 100, 300);
    return tool;
}

// at() throws on an index past the four anchors instead of reading beyond them.
AnchorPoint& anchor(DrawingCommand& command, size_t i) { return *command.anchorPath().points.at(i); }

std::vector<double> prices(const DrawingCommand& command) {
    std::vector<double> out;
    for (const auto& p : command.points) out.push_back(p.price);
    return out;
}

}  // namespace

TEST(PositionToolsTest, OnePressPlacesTheLevelsAtASixthAndATwelfthOfTheHeightAndTheSpan) {
    struct Case {
        bool isLong;
        double width;
        double above, below;
        qint64 span;
    };
    // A long tool puts 99 100 px above the entry and 97.5 50 px below it; a short tool swaps the
    // sides, 98.5 50 px above and 97.0 100 px below. Of the 600 px height, 100 px is a sixth and
    // 50 px a twelfth. The span is 152 s (152 px) at width 600 and 200 s, a sixth, at width 1200.
    for (const Case c : {Case{true, 600, 99.0, 97.5, 152}, Case{true, 1200, 99.0, 97.5, 200},
                         Case{false, 600, 98.5, 97.0, 152}, Case{false, 1200, 98.5, 97.0, 200}}) {
        PaintBench bench;
        const std::shared_ptr<DrawingCommandOrder> tool =
            c.isLong ? std::shared_ptr<DrawingCommandOrder>(placed<DrawingCommandOrderLong>(bench, c.width))
                     : placed<DrawingCommandOrderShort>(bench, c.width);
        ASSERT_EQ(tool->points.size(), 4u);
        EXPECT_EQ(tool->interactionStatus, DrawingCommandInteractionStatus::done);
        EXPECT_DOUBLE_EQ(tool->points[0].price, 98);
        EXPECT_NEAR(tool->points[1].price, c.above, 1e-9);
        EXPECT_NEAR(tool->points[2].price, c.below, 1e-9);
        EXPECT_DOUBLE_EQ(tool->points[3].price, 98);
        EXPECT_EQ(tool->points[3].time - tool->points[0].time, c.span * 1000) << c.width;
        EXPECT_EQ(tool->points[0].time, tool->points[1].time);
        EXPECT_EQ(bench.anchorPoints(*tool), tool->points);
        // Placing sends the chart exactly one persist action.
        ASSERT_EQ(bench.chart->actions.size(), 1u);
        EXPECT_EQ(bench.chart->actions[0].type, DrawingCommandActionType::persist);
        // A second press changes nothing.
        const auto before = tool->points;
        // Once done, a further press leaves every point in place.
        tool->onPanDown(bench.pane, 300, 100);
        EXPECT_EQ(tool->points, before);
    }
}

TEST(PositionToolsTest, TheDefaultLongToolRisksOnePercentForTwiceTheReward) {
    PaintBench bench;
    auto tool = placed<DrawingCommandOrderLong>(bench);
    const PNLSimulator* simulator = tool->pnlSimulator();
    ASSERT_TRUE(simulator);
    EXPECT_EQ(simulator->side, OrderSide::buy);
    // The risk is 1 % of 10000, or 100 USDT, with the stop 0.50 under the entry and the profit
    // 1.00 over it. So the ratio is 1.00 / 0.50 = 2, the quantity 100 / 0.5 = 200, the profit
    // amount 10000 + 200 × 1 = 10200 and the loss amount 10000 - 100 = 9900.
    EXPECT_EQ(DrawingCommandOrderPainter::ratioText(simulator->getRiskRewardRatio()), "2.0");
    EXPECT_EQ(DrawingCommandOrderPainter::amountText(simulator->getProfitAmount()), "10200.0");
    EXPECT_EQ(DrawingCommandOrderPainter::amountText(simulator->getLossAmount()), "9900.0");
    EXPECT_NEAR(simulator->getQuantity(), 100 / 0.5, 1e-6);  // 100 USDT at risk over 0.50 to the stop
    // Shown in ticks, the figures stay those of the quote asset.
    tool->setPriceUnit(PriceUnit::tick);
    // Switching to ticks changes only how prices are expressed: the entry reads 98 / 0.01 = 9800.
    EXPECT_EQ(tool->pnlSimulator()->entryPrice.value(), BigFloat::parse("9800"));
    EXPECT_NEAR(tool->pnlSimulator()->getQuantity(), 100 / 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(tool->pnlSimulator()->getRiskRewardRatio(), 2);

    // The short tool's levels are the mirror: its profit below, its stop above.
    auto shortTool = placed<DrawingCommandOrderShort>(bench);
    EXPECT_EQ(shortTool->pnlSimulator()->side, OrderSide::sell);
    // The short profit is 98 - 1 = 97 and its stop 98 + 0.5 = 98.5.
    EXPECT_DOUBLE_EQ(shortTool->pnlSimulator()->profitPrice.quoteValue().toDouble(), 97);
    EXPECT_DOUBLE_EQ(shortTool->pnlSimulator()->stopPrice.quoteValue().toDouble(), 98.5);
    EXPECT_EQ(DrawingCommandOrderPainter::ratioText(shortTool->pnlSimulator()->getRiskRewardRatio()), "2.0");
}

TEST(PositionToolsTest, FiguresWithoutAValueShowADash) {
    // Infinite or NaN figures of either sign show a dash.
    EXPECT_EQ(DrawingCommandOrderPainter::ratioText(std::numeric_limits<double>::infinity()), "—");
    EXPECT_EQ(DrawingCommandOrderPainter::amountText(std::nan("")), "—");
    EXPECT_EQ(DrawingCommandOrderPainter::fixedText(-std::numeric_limits<double>::infinity(), 4), "—");
    // The cases fit two decimals below 1 and one from 1 up.
    EXPECT_EQ(DrawingCommandOrderPainter::ratioText(0.5), "0.50");
    EXPECT_EQ(DrawingCommandOrderPainter::ratioText(1.33), "1.3");
    // A stop on the entry paints without raising.
    PaintBench bench;
    auto tool = placed<DrawingCommandOrderLong>(bench);
    // A stop on the entry makes the risk distance zero, which painting has to survive.
    tool->points[2].price = tool->points[0].price;
    tool->updatePNLSimulator();
    DrawingCommandOrderLongPainter painter;
    EXPECT_NO_THROW(bench.paint(painter, *tool));
}

TEST(PositionToolsTest, AnchorDragsKeepFiveClearPixelsAroundTheEntry) {
    PaintBench bench;
    auto tool = placed<DrawingCommandOrderLong>(bench);  // entry y 300, right edge x 252
    const auto start = tool->points;
    // The take-profit 5 px above the entry is refused, 6 px accepted.
    tool->onAnchorPointMoved(bench.pane, anchor(*tool, 1), 100, 295);
    EXPECT_EQ(tool->points, start);
    tool->onAnchorPointMoved(bench.pane, anchor(*tool, 1), 100, 294);
    EXPECT_NEAR(tool->points[1].price, 98.06, 1e-9);
    // The stop likewise below.
    tool->onAnchorPointMoved(bench.pane, anchor(*tool, 2), 100, 305);
    EXPECT_NEAR(tool->points[2].price, 97.5, 1e-9);
    // The right anchor 5 px right of the left edge is refused.
    tool->onAnchorPointMoved(bench.pane, anchor(*tool, 3), 105, 300);
    EXPECT_EQ(tool->points[3].time, start[3].time);
    // Even after a refused drag the anchors still match the points.
    EXPECT_EQ(bench.anchorPoints(*tool), tool->points);
    tool->onAnchorPointMoved(bench.pane, anchor(*tool, 3), 106, 300);
    EXPECT_EQ(tool->points[3].time, 106000);
}

TEST(PositionToolsTest, AnchorDragsMoveTheCoupledPoints) {
    PaintBench bench;
    auto tool = placed<DrawingCommandOrderLong>(bench);
    int updates = 0;
    // Counts notifications; each of the three drags below sends one.
    tool->dataUpdatedListener = [&] { ++updates; };
    // The entry anchor carries the right anchor's price and the levels' time.
    tool->onAnchorPointMoved(bench.pane, anchor(*tool, 0), 90, 290);
    EXPECT_NEAR(tool->points[3].price, 98.1, 1e-9);
    EXPECT_EQ(tool->points[1].time, 90000);
    EXPECT_EQ(tool->points[2].time, 90000);
    // The right anchor carries the entry price.
    tool->onAnchorPointMoved(bench.pane, anchor(*tool, 3), 300, 310);
    EXPECT_NEAR(tool->points[0].price, 97.9, 1e-9);
    // A level anchor moved sideways moves the whole left edge.
    tool->onAnchorPointMoved(bench.pane, anchor(*tool, 1), 120, 200);
    EXPECT_EQ(tool->points[0].time, 120000);
    EXPECT_EQ(tool->points[2].time, 120000);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(bench.anchorPoints(*tool), tool->points);
    // The simulator's entry follows the drags.
    EXPECT_DOUBLE_EQ(tool->pnlSimulator()->entryPrice.quoteValue().toDouble(), tool->points[0].price);
}

TEST(PositionToolsTest, PriceSettersRefuseLevelsOutOfOrder) {
    PaintBench bench;
    for (bool isLong : {true, false}) {
        std::shared_ptr<DrawingCommandOrder> tool =
            isLong ? std::shared_ptr<DrawingCommandOrder>(placed<DrawingCommandOrderLong>(bench))
                   : placed<DrawingCommandOrderShort>(bench);
        const auto start = prices(*tool);
        // For a long tool upper is its profit and lower its stop, and for a short one the reverse;
        // profitIndex and stopIndex resolve this.
        const double upper = tool->points[1].price, lower = tool->points[2].price;
        const auto q = [](double v) { return BigFloat::num(v); };
        // The setters return whether the price was taken; an entry equal to either level is
        // refused.
        EXPECT_FALSE(tool->setEntryPrice(q(upper), PriceUnit::quoteAsset));
        EXPECT_FALSE(tool->setEntryPrice(q(lower), PriceUnit::quoteAsset));
        EXPECT_FALSE(tool->setProfitPrice(q(98), PriceUnit::quoteAsset));  // on the entry
        EXPECT_FALSE(tool->setStopPrice(q(98), PriceUnit::quoteAsset));
        // The wrong side is below the entry for a long profit and above it for a short one.
        EXPECT_FALSE(tool->setProfitPrice(q(isLong ? 97 : 99), PriceUnit::quoteAsset));  // on the wrong side
        EXPECT_EQ(prices(*tool), start);
        // A price on the right side and off the entry is taken and stored at that level's index.
        EXPECT_TRUE(tool->setProfitPrice(q(isLong ? 100 : 96), PriceUnit::quoteAsset));
        EXPECT_DOUBLE_EQ(tool->points[tool->profitIndex()].price, isLong ? 100 : 96);
        EXPECT_TRUE(tool->setStopPrice(q(isLong ? 97 : 99), PriceUnit::quoteAsset));
        EXPECT_DOUBLE_EQ(tool->points[tool->stopIndex()].price, isLong ? 97 : 99);
    }
}

TEST(PositionToolsTest, AnEntryInTicksIsReadWithTheTickSizeWithoutRefreshingThePanel) {
    PaintBench bench;
    auto tool = placed<DrawingCommandOrderLong>(bench);
    // The order matters: the profit goes to 101 first so the entry 100 stays below it, and the
    // stop moves to 99 only once the entry is above it.
    tool->setProfitPrice(BigFloat::parse("101"), PriceUnit::quoteAsset);
    tool->setEntryPrice(BigFloat::parse("100"), PriceUnit::quoteAsset);
    tool->setStopPrice(BigFloat::parse("99"), PriceUnit::quoteAsset);
    ASSERT_EQ(prices(*tool), (std::vector<double>{100, 101, 99, 100}));
    // Drops the earlier actions so only those of the tick entry are counted.
    bench.chart->clearActions();
    int refreshes = 0;
    tool->dataUpdatedListener = [&] { ++refreshes; };
    // 10050 ticks × 0.01 = 100.5, which moves the right edge and its anchor as well.
    EXPECT_TRUE(tool->setEntryPrice(BigFloat::parse("10050"), PriceUnit::tick));
    EXPECT_DOUBLE_EQ(tool->points[0].price, 100.5);
    EXPECT_DOUBLE_EQ(tool->points[3].price, 100.5);
    EXPECT_DOUBLE_EQ(tool->anchorPath().points[3]->price, 100.5);
    // The listener is not called for this update, so a panel that sent the price is not refreshed,
    // and it is set back afterwards; the chart gets just one repaint.
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(tool->dataUpdatedListener);  // restored
    ASSERT_EQ(bench.chart->actions.size(), 1u);
    EXPECT_EQ(bench.chart->actions[0].type, DrawingCommandActionType::repaint);
    EXPECT_DOUBLE_EQ(tool->pnlSimulator()->entryPrice.quoteValue().toDouble(), 100.5);
}

TEST(PositionToolsTest, TheRiskUnitConvertsTheRiskText) {
    PaintBench bench;
    auto tool = placed<DrawingCommandOrderLong>(bench);
    tool->setRiskUnit(RiskUnit::currency);
    // 1 % of 10000 converts to 100 in the quote currency.
    EXPECT_EQ(tool->text(DrawingCommandOrder::riskName), "100.000");
    EXPECT_EQ(tool->text(DrawingCommandOrder::riskUnitName), "currency");
    EXPECT_EQ(tool->pnlSimulator()->risk.unit, RiskUnit::currency);
    // Setting the current unit again leaves the text as it is.
    tool->setRiskUnit(RiskUnit::currency);
    EXPECT_EQ(tool->text(DrawingCommandOrder::riskName), "100.000");
    tool->setRiskUnit(RiskUnit::percent);
    EXPECT_EQ(tool->text(DrawingCommandOrder::riskName), "1.00000");
    // A risk of 200 USDT on 10000 is 2 %; a new account size keeps the percentage until the
    // next update derives it again.
    tool->setRiskUnit(RiskUnit::currency);
    tool->setRiskValue("200");
    // 200 on an account of 10000 gives the simulator 2 %.
    EXPECT_DOUBLE_EQ(tool->pnlSimulator()->risk.value, 2);
    tool->setAccountSize("20000");
    // A new account size alone keeps the stored 2 %; updatePNLSimulator then derives it again from
    // 200 on 20000, giving 1 %.
    EXPECT_DOUBLE_EQ(tool->pnlSimulator()->risk.value, 2);
    tool->updatePNLSimulator();
    EXPECT_DOUBLE_EQ(tool->pnlSimulator()->risk.value, 1);
    EXPECT_DOUBLE_EQ(tool->pnlSimulator()->capital, 20000);
}

TEST(PositionToolsTest, ARestoredDrawingGetsItsSimulatorWhenFirstPaintedAndKeepsItsPriceUnit) {
    PaintBench bench;
    auto original = placed<DrawingCommandOrderShort>(bench);
    original->setPriceUnit(PriceUnit::tick);
    AddInsRepository addIns;
    addIns.add(std::make_shared<AddInDefault>());
    // The repository holds the default add-in, so that fromJson can create the short tool again
    // from its JSON.
    const auto read = DrawingCommand::fromJson(original->toJson(), addIns.drawingCommands());
    auto* restored = dynamic_cast<DrawingCommandOrderShort*>(read.get());
    ASSERT_TRUE(restored);
    // Bound to the chart without its set-up, as a drawing painted before any hover.
    restored->setSnapshot(bench.chart);
    DrawingCommandOrderShortPainter painter;
    const QImage image = bench.paint(painter, *restored);
    ASSERT_TRUE(restored->pnlSimulator());
    // The restored tool keeps the tick unit, so its entry is 9800 ticks.
    EXPECT_EQ(restored->pnlSimulator()->entryPrice.unit(), PriceUnit::tick);
    EXPECT_DOUBLE_EQ(restored->pnlSimulator()->entryPrice.value().toDouble(), 9800);
    // The short profit at 97 lies at y 400, below the entry at y 300, so y 320 shows the profit
    // fill.
    EXPECT_TRUE(close(image.pixelColor(245, 320), over(QColor(27, 94, 32, 153))));  // profit below the entry

    // Without an instrument nothing is painted.
    auto bare = std::make_shared<DrawingCommandOrderLong>();
    bare->points = original->points;
    bare->interactionStatus = DrawingCommandInteractionStatus::done;
    bare->setSnapshot(std::make_shared<ChartingSnapshot>());
    EXPECT_FALSE(bare->pnlSimulator());
    const QImage empty = bench.paint(painter, *bare);
    EXPECT_EQ(empty.pixelColor(245, 320), QColor(20, 20, 20));
}

TEST(PositionToolsTest, TheLongToolPaintsProfitAboveAndStopBelowAnEntryLine) {
    PaintBench bench;
    bench.setCandles(dailyBars({{98, 99, 97, 98.5}}));
    // The placed long tool has its edges at x 100 and 252, the profit at y 200, the entry at y 300
    // and the stop at y 350.
    auto tool = placed<DrawingCommandOrderLong>(bench);  // x0 100, x3 252, y1 200, y0 300, y2 350
    DrawingCommandOrderLongPainter painter;
    const QImage image = bench.paint(painter, *tool, 400, 450);
    saveScreenshot(image, "position_long_tool.png");
    // y 230 lies in the profit area and y 330 in the stop area; the entry row has the opaque line
    // colour.
    EXPECT_TRUE(close(image.pixelColor(245, 230), over(QColor(27, 94, 32, 153))));
    EXPECT_TRUE(close(image.pixelColor(245, 330), over(QColor(183, 28, 28, 153))));
    EXPECT_EQ(image.pixelColor(245, 300), QColor(0xF5, 0xF5, 0xF5));
    // Nothing right of the span nor while in progress.
    EXPECT_EQ(image.pixelColor(260, 330), QColor(20, 20, 20));
    // x 260 lies right of the edge at 252. A tool with the same points but not done, as when it is
    // still being placed, paints nothing.
    auto inProgress = bench.tool<DrawingCommandOrderLong>();
    inProgress->points = tool->points;
    const QImage nothing = bench.paint(painter, *inProgress, 400, 450);
    EXPECT_EQ(nothing.pixelColor(245, 330), QColor(20, 20, 20));

    auto shortTool = placed<DrawingCommandOrderShort>(bench);
    DrawingCommandOrderShortPainter shortPainter;
    const QImage shortImage = bench.paint(shortPainter, *shortTool, 400, 450);
    saveScreenshot(shortImage, "position_short_tool.png");
    // For the short tool the stop area spans y 250 to 300 and the profit area y 300 to 400.
    EXPECT_TRUE(close(shortImage.pixelColor(245, 280), over(QColor(183, 28, 28, 153))));
    EXPECT_TRUE(close(shortImage.pixelColor(245, 390), over(QColor(27, 94, 32, 153))));
}

TEST(PositionToolsTest, ABubbleWidensToHoldItsWidestText) {
    PaintBench bench;
    bench.setCandles(dailyBars({{98, 99, 97, 98.5}}));
    auto tool = placed<DrawingCommandOrderLong>(bench);
    // At one second per pixel, 40 s past the left edge makes the tool 40 px wide, narrower than
    // its bubble's text.
    tool->points[3].time = tool->points[0].time + 40 * 1000;  // a tool 40 px wide
    DrawingCommandOrderLongPainter painter;
    const QImage image = bench.paint(painter, *tool, 400, 450);
    saveScreenshot(image, "position_long_narrow.png");
    // A row of the info bubble under its last text (the bubble ends 5 px above the entry at 300).
    const int row = 293;
    // The bubble's extent on the row is the span between the first and the last pixel differing
    // from the colour at x 0.
    const QColor ground = image.pixelColor(0, row);
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, row) == ground) continue;
        if (left < 0) left = x;
        right = x;
    }
    QFont font;
    // The text is measured at the tool's own font size, rounded to whole pixels.
    const double fontSize = tool->findValue<TextBasicStyleValue>(QStringLiteral("text"))->fontSize;
    font.setPixelSize(static_cast<int>(std::lround(fontSize)));
    const double text = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Position size: 19700 USDT"));
    EXPECT_GE(right - left, text) << left << ".." << right;
    // The bubble stays centred on the tool, midway between x 100 and 140.
    EXPECT_NEAR((left + right) / 2.0, 120, 2) << "centred on the tool";
}

TEST(PositionToolsTest, AStoredDrawingIsPaintedOnTheChartBeforeAnyHover) {
    DrawingChartFixture f;
    const SubWindowSnapshot& s = f.chart().snapshot();
    auto order = std::make_shared<DrawingCommandOrderLong>();
    // Times and prices come from the fixture's sub-window, so the tool spans x 300 to 460, with
    // the entry at y 250, the profit at y 170 and the stop at y 290.
    const qint64 left = s.computeTime(300), right = s.computeTime(460);
    const double entry = s.computePrice(250);
    order->points = {{left, entry}, {left, s.computePrice(170)}, {left, s.computePrice(290)}, {right, entry}};
    // Anchors are added by hand to match the points, since no press placed the tool.
    for (const DrawingPoint& p : order->points) order->anchorPath().addPoint(p.time, p.price);
    order->interactionStatus = DrawingCommandInteractionStatus::done;
    f.chart().drawings().push_back(order);
    // The chart paints the stored drawing before any hover, and that paint creates its simulator.
    const QImage image = f.grabMain();
    saveScreenshot(image, "position_long_on_chart.png");
    ASSERT_TRUE(order->pnlSimulator());
    // x 452 lies inside the tool; y 200 lies in the profit area and y 280 in the stop area.
    const QColor profit = image.pixelColor(452, 200), stop = image.pixelColor(452, 280);
    EXPECT_GT(profit.green(), profit.red() + 20) << profit.name().toStdString();
    EXPECT_GT(stop.red(), stop.green() + 20) << stop.name().toStdString();
    int entryRows = 0;
    // Exactly one row near the entry has the line colour, so the line is one pixel thick.
    for (int y = 245; y <= 255; ++y) entryRows += image.pixelColor(452, y) == QColor(0xF5, 0xF5, 0xF5);
    EXPECT_EQ(entryRows, 1);
}

}  // namespace zt::test
