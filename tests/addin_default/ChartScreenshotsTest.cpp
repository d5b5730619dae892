#include <gtest/gtest.h>

#include "DrawingChartFixture.h"
#include "addin_default/commands/DrawingCommandLineHorizontal.h"
#include "support/ScreenshotLooks.h"

namespace zt::test {

// A chart with four indicators (two over the candles, two in their own panes), a position, a
// labelled line, the cross-hair and the legend, in both themes and in English and French. The
// pictures are for the eye: nothing clipped, the legend and the cross-hair's labels readable.
TEST(ChartScreenshotsTest, AChartWithFourIndicatorsInBothThemesAndLanguages) {
    const std::vector<IndicatorPtr> all = builtIns();
    const IndicatorPlacements four = fourIndicators(all);
    ASSERT_EQ(four.size(), 4u) << "SMA, Bollinger Bands, RSI and MACD in the catalogue";
    for (const test::ScreenshotLook& look : test::screenshotLooks()) {
        DrawingChartFixture::Setup setup;
        setup.catalogue = all;
        setup.indicators = four;
        DrawingChartFixture f(1, look.dark, *look.texts, nullptr, setup);
        f.window.scope->resize(1000, 720);
        f.trading.positionList = {flatPosition(f.chart().data.chart->currentInstrument()->ticker(), "103")};
        f.settle();
        ASSERT_EQ(f.chart().view->desktopChart()->subWindows().size(), 3u) << look.name;
        auto line = f.activateNew<DrawingCommandLineHorizontal>();
        f.click({300, 90});
        line->findValue<TextValue>(QStringLiteral("Text"))->text = QStringLiteral("Résistance");
        f.hover({520, 200});
        EXPECT_TRUE(f.chart().engine().legendText()) << look.name;
        const QImage image = f.grab();
        EXPECT_TRUE(image.save(screenshotFolder() + QStringLiteral("/chart_four_indicators_%1.png").arg(look.name)));
    }
}

}  // namespace zt::test
