#include <gtest/gtest.h>

#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommandKinds.h"
#include "presentation/widgets/tradingwidget/utils/ChartLegend.h"
#include "services/indicators/PropertiesParser.h"
#include "ChartViewFixture.h"
#include "support/AsyncTestSupport.h"
#include "support/ScreenshotLooks.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

// A shown chart of the wavy series with SMA and Bollinger Bands over the price, and RSI and MACD
// panes, on a fake clock, taking live bars.
struct FourIndicatorsChart : test::IndicatorChartView {
    FourIndicatorsChart(bool dark, const AppLocalizations& texts)
        : IndicatorChartView(test::fourIndicators(test::builtIns()), 140.0, {1000, 720}, dark, texts) {
        settle();
    }

    // Frames pass until the indicators have run over what the chart holds and their results show.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            clock->advance(100ms);
            QApplication::processEvents();
            ASSERT_TRUE(test::pumpUntil([&] { return !engine().running(); }));
        }
        QApplication::processEvents();
    }
    void send(const CandleStick& bar) {
        data.live(bar);
        QApplication::processEvents();
    }
    QImage grab() {
        QApplication::processEvents();
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// The pictures of a live chart with four indicators, once the live bars have moved its newest
// bar and opened another: every pane shows its indicators, and the last run saw the last bar.
TEST(IndicatorsLive, FourIndicatorsOnALiveChartScreenshots) {
    for (const test::ScreenshotLook& look : test::screenshotLooks()) {
        FourIndicatorsChart f(look.dark, *look.texts);
        ASSERT_EQ(f.view->desktopChart()->subWindows().size(), 3u);
        const qint64 newest = f.data.series->first().time;
        const int runs = f.engine().runsStarted();
        for (int i = 0; i < 12; ++i) {
            const qint64 time = i < 8 ? newest + i * 1000 : newest + test::dayMs + i * 1000;
            const double price = 104 + i * 0.8;
            f.send(CandleStick{time, false, 103, price, price + 1.5, 101, 10.0 + i});
            f.clock->advance(40ms);
        }
        f.settle();
        EXPECT_GT(f.engine().runsStarted(), runs) << "live bars ran the indicators";
        const auto& commands = f.engine().getDrawingCommandsFor(std::nullopt);
        EXPECT_FALSE(commands.empty());
        for (const auto& [key, ownPane] : test::fourIndicators(f.catalogue))
            if (ownPane) {
                EXPECT_FALSE(f.engine().getDrawingCommandsFor(key).empty()) << key.toStdString();
            }
        const QImage picture = f.grab();
        EXPECT_TRUE(picture.save(test::screenshotFolder() + QStringLiteral("/chart_live_four_indicators_%1.png")
                                                               .arg(QLatin1String(look.name))));
    }
}

// The part of the price pane's top left where the stopped indicator's notice is written: the
// bounding box of its red pixels.
QRect noticeArea(const QImage& pane) {
    const QColor red = QColor::fromRgba(IndicatorDrawingCommandNotice::color);
    QRect area;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < pane.width() / 2; ++x)
            if (test::near(QColor(pane.pixel(x, y)), red, 30)) area |= QRect(x, y, 1, 1);
    return area;
}

// A stopped indicator over the price says why at the pane's top left; hovering the chart brings
// the legend of the hovered bar there too, and it leaves the notice as readable as it was.
TEST(IndicatorsLive, TheHoverLegendLeavesAStoppedIndicatorsNoticeReadable) {
    QString code = QStringLiteral("drawHLine(5, new Paint(0xff000000, 1));\n//");
    code += QString(PropertiesParser::kMaxScriptLength, QLatin1Char('x'));
    auto huge = std::make_shared<Indicator>();
    huge->key = huge->name = QStringLiteral("huge");
    huge->code = code;
    for (const test::ScreenshotLook& look : test::screenshotLooks()) {
        test::IndicatorChartView f({{QStringLiteral("huge"), false}}, 140.0, {900, 520}, look.dark, *look.texts,
                                   {huge});
        ASSERT_TRUE(test::pumpUntil([&] { return f.engine().runsStarted() > 0 && !f.engine().running(); }));
        ASSERT_TRUE(f.engine().isStopped(*huge));
        SubWindowWidget& main = *f.view->desktopChart()->subWindows().front();
        QApplication::processEvents();
        const QImage before = f.view->desktopChart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect notice = noticeArea(before);
        ASSERT_FALSE(notice.isEmpty()) << look.name;
        QMouseEvent move(QEvent::MouseMove, QPointF(300, 200), main.mapToGlobal(QPointF(300, 200)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &move);
        ASSERT_TRUE(f.view->state().drawingEngine.legendText().has_value());
        QApplication::processEvents();
        const QImage after = f.view->desktopChart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The legend shows, and the notice is left as it was.
        EXPECT_NE(after.copy(0, 0, 300, int(ChartLegend::reach)), before.copy(0, 0, 300, int(ChartLegend::reach)))
            << look.name;
        EXPECT_EQ(after.copy(notice), before.copy(notice)) << look.name;
        EXPECT_TRUE(after.copy(0, 0, 600, 60).save(
            test::screenshotFolder() + QStringLiteral("/chart_notice_under_legend_%1.png").arg(QLatin1String(look.name))));
    }
}

}  // namespace
}  // namespace zt
