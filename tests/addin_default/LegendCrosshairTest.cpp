#include <gtest/gtest.h>

#include <QLocale>

#include "DrawingChartFixture.h"
#include "addin_default/commands/DrawingCommandPointer.h"

namespace zt::test {

namespace {

constexpr qint64 hourMs = 3'600'000;

// n hourly bars, newest first, the newest opening at 09:00 UTC on 1 March 2024.
std::vector<CandleStick> hourlyBars(size_t n) {
    std::vector<CandleStick> bars;
    for (size_t i = 0; i < n; ++i) {
        const double mid = 100 + 10 * std::sin(0.4 * static_cast<double>(i));
        const double open = mid + (i % 2 ? 1 : -1), close = mid - (i % 2 ? 1 : -1);
        bars.push_back(CandleStick{fixtureNewest() + 9 * hourMs - static_cast<qint64>(i) * hourMs, false, open, close,
                                   mid + 3, mid - 3, 1.0});
    }
    return bars;
}

DrawingChartFixture hourlyChart(size_t bars) {
    return DrawingChartFixture(1, true, AppLocalizations::english(), nullptr,
                               DrawingChartFixture::Setup{hourlyBars(bars), InstrumentTimeframe::h1});
}

// The time the legend names, read from its text ("2024-03-01 09:00  O:...").
std::optional<QDateTime> legendTime(DrawingChartFixture& f) {
    const auto text = f.chart().engine().legendText();
    if (!text) return std::nullopt;
    return QDateTime::fromString(text->left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The time the cross-hair's label names ("Mar 1, 2024 09:00:00").
QDateTime crosshairTime(DrawingChartFixture& f) {
    const auto pointer = std::dynamic_pointer_cast<DrawingCommandPointer>(f.service.currentCommand());
    EXPECT_TRUE(pointer);
    const QString label = DrawingCommandPointerPainter::timeLabel(*pointer, f.chart().chart(), QStringLiteral("en"));
    return QLocale(QLocale::English, QLocale::UnitedStates).toDateTime(label, QStringLiteral("MMM d, yyyy HH:mm:ss"));
}

}  // namespace

// Over every bar the legend and the cross-hair name the same bar; past the newest bar the
// legend keeps the newest, left of the oldest the oldest.
TEST(LegendCrosshairTest, TheLegendNamesTheBarTheCrosshairNamesAtEveryColumn) {
    auto f = hourlyChart(60);
    const CandleStickList& bars = *f.chart().data.series;
    const QDateTime newest = bars.first().date(), oldest = bars.last().date();
    const int width = static_cast<int>(f.chart().chart().width);
    int over = 0, right = 0, left = 0;
    for (int x = 0; x < width; ++x) {
        f.hover({double(x), 200});
        const auto legend = legendTime(f);
        ASSERT_TRUE(legend) << x;
        const QDateTime crosshair = crosshairTime(f);
        ASSERT_TRUE(crosshair.isValid()) << x;
        if (crosshair > newest) {
            ++right;
            EXPECT_EQ(*legend, newest) << x;
        } else if (crosshair < oldest) {
            ++left;
            EXPECT_EQ(*legend, oldest) << x;
        } else {
            ++over;
            EXPECT_EQ(*legend, crosshair) << "column " << x;
        }
    }
    const double candleWidth = f.chart().data.controller->candleWidth;
    EXPECT_GE(over, static_cast<int>(59 * candleWidth));
    EXPECT_GT(right, 0);
    EXPECT_GT(left, 0);
}

// During replay the bars after the replay time are not shown, and the legend never names one.
TEST(LegendCrosshairTest, DuringReplayTheLegendStopsAtTheReplayTime) {
    auto f = hourlyChart(60);
    TradingWidgetController& controller = *f.chart().data.controller;
    const CandleStickList& bars = *f.chart().data.series;
    controller.replayEnabled(true);
    controller.replaySeekTo(bars[20].time);
    ASSERT_EQ(controller.replayCurrentTime(), bars[20].time);
    f.settle();
    const QDateTime replayed = bars[20].date();
    int atReplay = 0;
    for (int x = 0; x < static_cast<int>(f.chart().chart().width); x += 3) {
        f.hover({double(x), 200});
        const auto legend = legendTime(f);
        ASSERT_TRUE(legend);
        EXPECT_LE(*legend, replayed) << x;
        if (crosshairTime(f) >= replayed) {
            ++atReplay;
            EXPECT_EQ(*legend, replayed) << x;
        }
    }
    EXPECT_GT(atReplay, 20);
}

// Before the pointer has come over the chart no cross-hair shows (no price 0 or 1970 label near
// the origin): the chart looks as it does once the pointer has left.
TEST(LegendCrosshairTest, TheCrosshairStaysHiddenUntilTheFirstHover) {
    DrawingChartFixture f;
    const QImage fresh = f.grab();
    f.hover({300, 200});
    EXPECT_NE(f.grab(), fresh);
    f.chart().engine().onExit(f.chart().snapshot());
    EXPECT_EQ(f.grab(), fresh);
}

// The time label's month names and order follow the language.
TEST(LegendCrosshairTest, TheCrosshairTimeLabelFollowsTheLanguage) {
    const QDateTime date(QDate(2024, 1, 5), QTime(14, 3, 7));
    struct Case {
        const char* language;
        bool daily;
        const char* expected;
    };
    for (const Case& c : {Case{"en", true, "Jan 5, 2024"}, Case{"en", false, "Jan 5, 2024 14:03:07"},
                          Case{"fr", true, "5 janv. 2024"}, Case{"fr", false, "5 janv. 2024 14:03:07"},
                          Case{"es", true, "5 ene 2024"}}) {
        EXPECT_EQ(DrawingCommandPointerPainter::dateFormatter(date, c.daily, QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.expected))
            << c.language;
    }
}

}  // namespace zt::test
