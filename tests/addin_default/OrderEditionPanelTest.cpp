/*
 * Exercises the edition panel of the order tools through the widgets it builds: field texts, unit
 * buttons, prices typed in ticks, refused input, risk conversion, refreshing from chart drags and
 * the colour pickers. PanelBench places a long tool with one press, builds its panel and shows it
 * in a window. Every action it drives is followed by a few event-loop passes, so queued updates
 * reach the widgets before the checks read them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "PaintBench.h"
#include "addin_default/commands/DrawingCommandOrder.h"
#include "addin_default/panels/OrderEditionPanel.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"

namespace zt::test {

namespace {

// The panel of a long tool placed at the entry 98 (take-profit 99, stop 97.5), shown in a
// window of the theme and language.
struct PanelBench {
    // A missing or zero tick size gives an instrument without a tick button.
    explicit PanelBench(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                        std::optional<double> tickSize = 0.01)
        : window(dark, texts) {
        // Replaces the bench's instrument before the tool is set up on the chart, so the tool and
        // its panel see the requested tick size.
        bench.chart->symbolInformation.instrument = usdtInstrument(tickSize);
        order = bench.tool<DrawingCommandOrderLong>();
        // One press places the whole tool, with the entry at y 300, which is 98 on the bench's
        // mapping.
        order->onPanDown(bench.pane, 100, 300);
        window.scope->resize(360, 520);
        // The panel is built without a parent; the window's scope takes it as its content right
        // after.
        panel = static_cast<OrderEditionPanel*>(order->getCustomEditionPanel()->build(nullptr));
        window.scope->setContent(panel);
        window.show();
        settle();
    }
    void settle() {
        // Three passes let events posted by handlers that themselves post events be delivered too.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Types the text, submits it and signals the end of editing as the line edit would, so
    // whichever path the panel listens to is taken.
    void submit(ExtendedTextField* field, const QString& text) {
        field->lineEdit()->setText(text);
        field->submit();
        emit field->lineEdit()->editingFinished();
        settle();
    }
    void tap(ClickableItem* item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, item->rect().center());
        settle();
    }
    QImage grab() {
        settle();
        return window.scope->grab().toImage();
    }

    PaintBench bench;
    ScopedWindow window;
    std::shared_ptr<DrawingCommandOrderLong> order;
    OrderEditionPanel* panel = nullptr;
};

}  // namespace

TEST(OrderEditionPanelTest, FieldsShowTheDrawingsValues) {
    PanelBench b;
    EXPECT_NE(dynamic_cast<OrderLongEditionPanel*>(b.panel), nullptr);
    // Each field has its own format: the account size with one decimal, the risk with five, the
    // prices with four.
    EXPECT_EQ(b.panel->accountSizeField()->text(), "10000.0");
    EXPECT_EQ(b.panel->riskField()->text(), "1.00000");
    EXPECT_EQ(b.panel->entryField()->text(), "98.0000");
    EXPECT_EQ(b.panel->profitField()->text(), "99.0000");
    EXPECT_EQ(b.panel->stopField()->text(), "97.5000");
    EXPECT_TRUE(b.panel->riskUnitButton(RiskUnit::percent)->isToggled());
    EXPECT_EQ(b.panel->riskUnitButton(RiskUnit::currency)->text(), "USDT");
    ASSERT_TRUE(b.panel->priceUnitButton(PriceUnit::tick));
    EXPECT_TRUE(b.panel->priceUnitButton(PriceUnit::quoteAsset)->isToggled());
    // Large values switch to exponent form with five decimals.
    EXPECT_EQ(OrderEditionPanel::decimalText(1000000), "1.00000e+6");
    saveScreenshot(b.grab(), "order_long_edition_panel_dark.png");
    // Account size in exponent form reads back as the same number.
    b.order->setAccountSize("1000000");
    b.order->updatePNLSimulator();
    b.settle();
    EXPECT_EQ(b.panel->accountSizeField()->text(), "1.00000e+6");
}

TEST(OrderEditionPanelTest, NoTicksButtonWithoutAUsableTickSize) {
    // An absent tick size and a zero one are both unusable.
    for (std::optional<double> tick : {std::optional<double>(), std::optional<double>(0.0)}) {
        PanelBench b(true, AppLocalizations::english(), tick);
        EXPECT_FALSE(b.panel->priceUnitButton(PriceUnit::tick));
        EXPECT_TRUE(b.panel->priceUnitButton(PriceUnit::quoteAsset));
    }
}

TEST(OrderEditionPanelTest, TicksShowAndReadPricesAsTickCounts) {
    PanelBench b;
    b.tap(b.panel->priceUnitButton(PriceUnit::tick));
    EXPECT_EQ(b.order->text(DrawingCommandOrder::priceUnitName), "tick");
    // In ticks the entry 98 reads as 98 / 0.01 = 9800.
    EXPECT_EQ(b.panel->entryField()->text(), "9800.00");
    EXPECT_TRUE(b.panel->priceUnitButton(PriceUnit::tick)->isToggled());
    const int builds = b.panel->buildCount();
    // 9850 ticks × 0.01 gives the price 98.5.
    b.submit(b.panel->entryField(), "9850");
    EXPECT_DOUBLE_EQ(b.order->points[0].price, 98.5);
    // The panel is not rebuilt, so the field keeps the typed "9850" rather than a formatted
    // "9850.00".
    EXPECT_EQ(b.panel->buildCount(), builds);  // the field that sent the price keeps its text
    EXPECT_EQ(b.panel->entryField()->text(), "9850");
}

TEST(OrderEditionPanelTest, BadOrRefusedTextsChangeNothing) {
    PanelBench b;
    const auto before = b.order->points;
    // An empty account size is refused: the stored text keeps "10000" and the field's message
    // appears.
    b.submit(b.panel->accountSizeField(), "");
    EXPECT_EQ(b.order->text(DrawingCommandOrder::accountSizeName), "10000");
    TextView* message = b.panel->messageOf(b.panel->accountSizeField());
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "Invalid numeric value");
    saveScreenshot(b.grab(), "order_long_edition_panel_invalid.png");
    // A long take-profit at 97 lies under the entry 98 and is refused; the points stay and the
    // field keeps the typed text.
    b.submit(b.panel->profitField(), "97");  // below the entry
    EXPECT_EQ(b.order->points, before);
    EXPECT_EQ(b.panel->profitField()->text(), "97");
}

TEST(OrderEditionPanelTest, TheRiskUnitButtonConvertsAndRebuilds) {
    PanelBench b;
    b.tap(b.panel->riskUnitButton(RiskUnit::currency));
    // 1 % of the account 10000 is 100 in the quote currency, shown with three decimals.
    EXPECT_EQ(b.panel->riskField()->text(), "100.000");
    EXPECT_TRUE(b.panel->riskUnitButton(RiskUnit::currency)->isToggled());
    b.submit(b.panel->riskField(), "50");
    // The simulator keeps the risk as a percentage whatever unit is shown: 50 on 10000 is 0.5.
    EXPECT_DOUBLE_EQ(b.order->pnlSimulator()->risk.value, 0.5);
    b.submit(b.panel->accountSizeField(), "5000");
    EXPECT_DOUBLE_EQ(b.order->pnlSimulator()->capital, 5000);
}

TEST(OrderEditionPanelTest, ADragOnTheChartRefreshesThePanelUntilItCloses) {
    PanelBench b;
    // Anchor 2 is the stop; y 340 on the bench's mapping is 101 - 3.40 = 97.6, and the panel shows
    // it after the update.
    b.order->onAnchorPointMoved(b.bench.pane, *b.order->anchorPath().points[2], 100, 340);
    b.settle();
    EXPECT_EQ(b.panel->stopField()->text(), "97.6000");
    // Deleting the panel clears the tool's listener. The next drag then no longer reaches the
    // deleted widget, yet it still moves the stop to y 360, the price 97.4.
    delete b.panel;
    EXPECT_FALSE(b.order->dataUpdatedListener);
    b.order->onAnchorPointMoved(b.bench.pane, *b.order->anchorPath().points[2], 100, 360);
    EXPECT_NEAR(b.order->points[2].price, 97.4, 1e-9);
}

TEST(OrderEditionPanelTest, APickedColourKeepsItsOpacity) {
    PanelBench b;
    const auto pickers = b.panel->findChildren<FastColorPicker*>();
    // One picker per filled level; the first belongs to the profit area.
    ASSERT_EQ(pickers.size(), 2);
    // The stored colour equals the picked one, including its 0.5 first component.
    pickers[0]->options().onColorSelected(Color{0.5, 1, 0, 0});
    EXPECT_EQ(b.order->findValue<RGBAColorValue>("Profit")->color, (Color{0.5, 1, 0, 0}));
}

TEST(OrderEditionPanelTest, ScreenshotsInLightAndFrench) {
    // Each bench has its own tool, panel and window; the French one swaps its content for the
    // panel of a short tool placed the same way.
    PanelBench light(false, AppLocalizations::english());
    saveScreenshot(light.grab(), "order_long_edition_panel_light.png");
    PanelBench french(true, AppLocalizations::french());
    auto shortOrder = french.bench.tool<DrawingCommandOrderShort>();
    shortOrder->onPanDown(french.bench.pane, 100, 300);
    auto* shortPanel = shortOrder->getCustomEditionPanel()->build(nullptr);
    EXPECT_NE(dynamic_cast<OrderShortEditionPanel*>(shortPanel), nullptr);
    french.window.scope->setContent(shortPanel);
    saveScreenshot(french.grab(), "order_short_edition_panel_fr.png");
}

}  // namespace zt::test
