/*
 * Checks PerformanceCalculator and SeasonalCalculator against independent reference scripts run as
 * child processes, a Node script for fixed-period returns and a Python script for seasonal means.
 * Both sides get the same seeded random-walk bars, and each figure must agree within a relative
 * tolerance of 1e-9. The seasonal test pins the process's local zone to the one handed to the
 * script, so that both sides group bars by the same calendar, including across a daylight-saving
 * change.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimeZone>
#include <cmath>

#include "MetricFixtures.h"
#include "l10n/AppLocalizations.h"
#include "services/metrics/PerformanceCalculator.h"
#include "services/metrics/SeasonalCalculator.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

bool calculatorOracleClose(double ours, double theirs) {
    // The tolerance scales with the larger magnitude, so 100.0 and 100.0000001 differ by 1e-7,
    // which is within the bound of 1e-7, while any nonzero value against zero fails.
    return std::abs(ours - theirs) <= 1e-9 * std::max(std::abs(ours), std::abs(theirs));
}

// Each fixed-period figure is the ROC of that period on the same closes.
TEST(CalculatorOracleTest, FixedPeriodPerformanceEqualsRateOfChange) {
    // 366 bars give the 365-bar period a close that far back.
    const auto bars = test::randomWalk(366, 23);
    QJsonArray closes;
    // The closes are sent in the reverse of the vector's order.
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) closes.append(it->close);
    const QJsonObject input{{"closes", closes}, {"periods", QJsonArray{7, 30, 90, 180, 365}}};
    const QByteArray output =
        test::runNode({test::sourcePath(QStringLiteral("tests/tools/performance_oracle.js"))},
                      QJsonDocument(input).toJson(QJsonDocument::Compact));
    const QJsonObject reference = QJsonDocument::fromJson(output).object();
    // One figure per requested period; the raw output is printed when it is otherwise, for
    // instance when the script failed.
    ASSERT_EQ(reference.size(), 5) << output.toStdString();

    const PerformanceMetrics ours = PerformanceCalculator::assemble(
        PerformanceCalculator(bars, QStringLiteral("InstrumentTimeframe.d1"), AppLocalizations::english(),
                              bars.front().time)
            .calculate());
    const std::pair<const char*, std::optional<double>> figures[] = {
        {"7", ours.oneWeek}, {"30", ours.oneMonth}, {"90", ours.threeMonths}, {"180", ours.sixMonths},
        {"365", ours.oneYear}};
    for (const auto& [period, figure] : figures) {
        SCOPED_TRACE(period);
        ASSERT_TRUE(figure);
        EXPECT_PRED2(calculatorOracleClose, *figure, reference.value(period).toDouble());
    }
}

QJsonObject runSeasonalOracle(const char* zone, const QString& timeframe, const std::vector<CandleStick>& bars) {
    QJsonArray list;
    for (const auto& b : bars) list.append(QJsonArray{double(b.time), b.close});
    // The file stays open and alive until the function returns, so the script can read it by name;
    // flush() puts the data on disk before the process starts.
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(QJsonDocument(QJsonObject{{"zone", zone}, {"timeframe", timeframe}, {"bars", list}}).toJson());
    file.flush();
    QProcess python;
    python.start("python3", {test::sourcePath(QStringLiteral("tests/tools/seasonal_oracle.py")), file.fileName()});
    // The script is allowed up to 60 seconds; its standard error is printed if it exits with a
    // failure.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// n bars of the given length ending at endMs (UTC), newest first, as a seeded walk.
std::vector<CandleStick> seasonalOracleBars(int n, qint64 stepMs, qint64 endMs, unsigned seed) {
    auto bars = test::randomWalk(n, seed);
    // Index 0 gets endMs and each later bar is one step older.
    for (int i = 0; i < n; ++i) bars[size_t(i)].time = endMs - i * stepMs;
    return bars;
}

// Three years of daily bars opening at 00:00 UTC (the evening before in New York) and 60 days
// of hourly bars across the end of daylight saving time.
TEST(CalculatorOracleTest, SeasonalMeansEqualTheReferenceScript) {
    const char* zone = "America/New_York";
    // Sets the process's local zone for this scope, so the calculator groups bars by New York
    // dates as the script does.
    test::ScopedLocalZone local(zone);
    const qint64 dailyEnd = QDateTime(QDate(2025, 6, 30), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // 60 days of hourly bars ending here reach back across the early-November end of
    // daylight-saving time.
    const qint64 hourlyEnd = QDateTime(QDate(2024, 11, 30), QTime(23, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const struct {
        const char* timeframe;
        std::vector<CandleStick> bars;
    } fixtures[] = {
        {"InstrumentTimeframe.d1", seasonalOracleBars(3 * 365, 86'400'000, dailyEnd, 29)},
        {"InstrumentTimeframe.h1", seasonalOracleBars(60 * 24, 3'600'000, hourlyEnd, 31)},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.timeframe);
        const QString timeframe = QString::fromLatin1(f.timeframe);
        const QJsonObject reference = runSeasonalOracle(zone, timeframe, f.bars);
        const auto ours = SeasonalCalculator(f.bars, timeframe, AppLocalizations::english()).calculate();
        // The same set of ids must come out of both sides before the values are compared.
        ASSERT_EQ(int(ours.size()), reference.size());
        for (const auto& m : ours) {
            SCOPED_TRACE(m.id().toStdString());
            ASSERT_TRUE(reference.contains(m.id()));
            EXPECT_PRED2(calculatorOracleClose, m.value(), reference.value(m.id()).toDouble());
        }
    }
}

}  // namespace
}  // namespace zt
