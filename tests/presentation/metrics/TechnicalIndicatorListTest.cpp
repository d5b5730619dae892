/*
 * Tests TechnicalIndicatorController grouping and filtering, the group signal helpers, MetricRow
 * texts and colours, MetricsList and the selector widget that drives the controller. Metrics come
 * from MetricsSamples::metric with a category, complexity and trading-style set given for each,
 * shortened by the aliases C, X and S. QSignalSpy counts the controller's groupsChanged and
 * timeframeChanged signals to show when it tells its listeners.
 */
#include "presentation/metrics/FakeMetricsProvider.h"
#include "presentation/metrics/MetricRow.h"
#include "presentation/metrics/MetricsList.h"
#include "presentation/metrics/MetricsLoad.h"
#include "presentation/metrics/TechnicalIndicatorController.h"
#include "presentation/metrics/TechnicalIndicatorSelector.h"

#include "presentation/PresentationFakes.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zt::test {
namespace {

using S = TradingStyleSet;
using C = TechnicalCategory;
using X = TechnicalComplexity;

// Each group is a pair of a group name and its metrics; only the names are kept, in order.
QStringList listGroupNames(const TechnicalMetricGroups& groups) {
    QStringList out;
    for (const auto& group : groups) out << group.first;
    return out;
}

QStringList listIdsOf(const std::vector<TechnicalMetric>& metrics) {
    QStringList out;
    for (const auto& m : metrics) out << m.id();
    return out;
}

const AppLocalizations& listEnglish = AppLocalizations::english();

// The groups follow the order in which the metrics first name them.
TEST(TechnicalIndicatorController, GroupsInTheOrderTheMetricsFirstNameThem) {
    TechnicalIndicatorController controller(listEnglish);
    QSignalSpy published(&controller, &TechnicalIndicatorController::groupsChanged);
    controller.setTechnicalMetrics({MetricsSamples::metric("A", 1, std::nullopt, C::trend, X::simple, S::c, listEnglish),
                                    MetricsSamples::metric("B", 1, std::nullopt, C::momentum, X::advanced, S::b, listEnglish),
                                    MetricsSamples::metric("C", 1, std::nullopt, C::trend, X::simple, S::a, listEnglish),
                                    MetricsSamples::metric("D", 1, std::nullopt, C::volume, X::intermediate, S::d, listEnglish)});
    // Setting the metrics publishes the groups once.
    EXPECT_EQ(published.count(), 1);
    // By trading style: A (scalping, day trading) stands under both of its styles.
    const auto& byStyle = controller.groups();
    EXPECT_EQ(listGroupNames(byStyle), (QStringList{"Scalping", "Day Trading", "Swing Trading", "Investing"}));
    EXPECT_EQ(listIdsOf(byStyle[0].second), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(listIdsOf(byStyle[1].second), (QStringList{"A", "C", "D"}));
    // The Investing group holds B and C, whose style sets include investing.
    EXPECT_EQ(listIdsOf(byStyle[3].second), (QStringList{"B", "C"}));

    controller.setGroupBy("Complexity");
    EXPECT_EQ(listGroupNames(controller.groups()), (QStringList{"Simple", "Advanced", "Intermediate"}));
    controller.setGroupBy("Category");
    EXPECT_EQ(listGroupNames(controller.groups()), (QStringList{"Trend", "Momentum", "Volume"}));
    // An unknown grouping yields no groups but still publishes: one publish for the metrics and
    // three for the groupings make four.
    controller.setGroupBy("Anything else");
    EXPECT_TRUE(controller.groups().empty());
    EXPECT_EQ(published.count(), 4);  // every change publishes
}

TEST(TechnicalIndicatorController, FiltersAndAnEmptiedRowThatPassesEverything) {
    TechnicalIndicatorController controller(listEnglish);
    controller.setGroupBy("Category");
    controller.setTechnicalMetrics(MetricsSamples::technical(InstrumentTimeframe::d1));
    const int all = 12;
    auto count = [&] {
        int n = 0;
        for (const auto& g : controller.groups()) n += static_cast<int>(g.second.size());
        return n;
    };
    EXPECT_EQ(count(), all);
    // Category filters start on; toggling one turns it off and removes that whole group.
    controller.toggleCategoryFilter("Trend");  // off: no trend metric passes
    EXPECT_EQ(listGroupNames(controller.groups()), (QStringList{"Momentum", "Volatility", "Volume", "Support/Resistance"}));
    controller.toggleCategoryFilter("Trend");  // on again
    controller.toggleComplexityFilter("Simple");
    controller.toggleComplexityFilter("Intermediate");
    // Simple and Intermediate are off, so only the 3 advanced metrics of the 12 samples pass.
    EXPECT_EQ(count(), 3);  // the advanced ones
    controller.toggleComplexityFilter("Advanced");  // the row is empty: every metric passes it
    EXPECT_TRUE(controller.selectedComplexities().isEmpty());
    EXPECT_EQ(count(), all);
}

TEST(TechnicalIndicatorController, TheSameTimeframeTellsNoListener) {
    TechnicalIndicatorController controller(listEnglish);
    QSignalSpy changed(&controller, &TechnicalIndicatorController::timeframeChanged);
    QSignalSpy published(&controller, &TechnicalIndicatorController::groupsChanged);
    // d1 is already the timeframe, so nothing is emitted.
    controller.setTimeframe(InstrumentTimeframe::d1);
    EXPECT_EQ(changed.count(), 0);
    controller.setTimeframe(InstrumentTimeframe::h1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(published.count(), 0);  // the groups are not republished
}

TEST(TechnicalIndicatorController, FrenchTextsAreThoseOfTheLanguageItIsMadeIn) {
    const AppLocalizations& fr = AppLocalizations::french();
    TechnicalIndicatorController controller(fr);
    // The default grouping is the French text for trading style.
    EXPECT_EQ(controller.groupBy(), QString::fromUtf8("Style de trading"));
    controller.setGroupBy(QString::fromUtf8("Complexité"));
    controller.setTechnicalMetrics(MetricsSamples::technical(InstrumentTimeframe::d1, fr));
    EXPECT_EQ(listGroupNames(controller.groups()),
              (QStringList{"Simple", QString::fromUtf8("Intermédiaire"), QString::fromUtf8("Avancé")}));
}

TEST(MetricsGroupSignal, SumsBuyAndSellStrengths) {
    auto m = [](SignalType type, double strength, const char* id = "X") {
        return MetricsSamples::metric(id, 1, MetricSignal(type, strength), C::trend, X::simple, S::a, listEnglish);
    };
    // Buy strengths sum to 1.0 and sell to 0.5; the buy side wins with (1.0 - 0.5) / 1.5 ≈ 0.333,
    // and the neutral 0.9 is not counted.
    const GlobalSignal mixed = calculateGroupSignal("Trend", {m(SignalType::buy, 0.6), m(SignalType::buy, 0.4),
                                                              m(SignalType::sell, 0.5), m(SignalType::neutral, 0.9)});
    EXPECT_EQ(mixed.name(), "Trend");
    EXPECT_EQ(mixed.signal().type(), SignalType::buy);
    EXPECT_NEAR(mixed.signal().strength(), 0.5 / 1.5, 1e-12);
    // Equal buy and sell strengths cancel to neutral 0.
    const GlobalSignal even = calculateGroupSignal("T", {m(SignalType::buy, 0.5), m(SignalType::sell, 0.5)});
    EXPECT_EQ(even.signal(), MetricSignal(SignalType::neutral, 0));
    // Only neutral metrics and metrics without a signal give neutral 0.
    const GlobalSignal quiet = calculateGroupSignal(
        "T", {m(SignalType::neutral, 0.7), MetricsSamples::metric("N", 1, std::nullopt, C::trend, X::simple, S::a, listEnglish)});
    EXPECT_EQ(quiet.signal(), MetricSignal(SignalType::neutral, 0));
    // Neutral metrics give no specific signals; the rest are named by their ids and ordered by
    // strength, 0.7 before 0.2.
    EXPECT_TRUE(specificSignalsForGroup({m(SignalType::neutral, 0.7)}).empty());
    const auto specific = specificSignalsForGroup(
        {m(SignalType::buy, 0.2, "a"), m(SignalType::neutral, 0.9, "n"), m(SignalType::sell, 0.7, "b")});
    ASSERT_EQ(specific.size(), 2u);
    EXPECT_EQ(specific[0].name(), "b");  // strongest first
    EXPECT_EQ(specific[1].name(), "a");
}

// Expected texts for one metric name: short name, formatted value, strength percent and label.
struct MetricRowCase {
    const char* name;
    double value;
    std::optional<MetricSignal> signal;
    const char* shortName;
    const char* valueText;
    const char* percent;
    const char* label;
};

TEST(MetricRow, ShowsNameValueUnitPercentAndLabel) {
    ScopedWindow window(true, listEnglish);
    Ticker ticker = Ticker::invalidTicker();
    ticker.symbol = "BTC/USDT";
    ticker.quoteAsset = "USDT";
    // Values are shown with two decimals; the unit depends on the metric: percent for Momentum, BB
    // Width, %B and Volatility, the quote asset for price levels, none for RSI, MACD and
    // Stochastic; the percent is the strength times 100, blank without a signal.
    const MetricRowCase cases[] = {
        {"RSI", 55.125, MetricSignal(SignalType::buy, 0.4567), "RSI", "55.13", "45.67 %", "BUY"},
        {"Momentum", 1.5, MetricSignal(SignalType::sell, 0.2), "Momentum", "1.50 %", "20.00 %", "SELL"},
        {"MACD Histogram", -0.123, MetricSignal(SignalType::neutral, 0), "MACD Hist", "-0.12", "0.00 %", "NEUTRAL"},
        {"SMA20", 64210.555, std::nullopt, "MA20", "64210.56 USDT", "", "NO SIGNAL"},
        {"BB Upper", 1, std::nullopt, "BB↑", "1.00 USDT", "", "NO SIGNAL"},
        {"BB Lower", 1, std::nullopt, "BB↓", "1.00 USDT", "", "NO SIGNAL"},
        {"BB Middle", 1, std::nullopt, "BB", "1.00 USDT", "", "NO SIGNAL"},
        {"BB Width", 4.8, std::nullopt, "BBW", "4.80 %", "", "NO SIGNAL"},
        {"BB %B", 0.64, std::nullopt, "BB%", "0.64 %", "", "NO SIGNAL"},
        {"Stochastic %K", 81.2, std::nullopt, "Stochastic", "81.20", "", "NO SIGNAL"},
        {"Volatility", 2, std::nullopt, "Volatility", "2.00 %", "", "NO SIGNAL"},
    };
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    window.scope->setContent(holder);
    std::vector<MetricRow*> rows;
    for (const MetricRowCase& c : cases) {
        const auto metric = MetricsSamples::metric(c.name, c.value, c.signal, C::trend, X::simple, S::a, listEnglish);
        rows.push_back(new MetricRow(metric, std::nullopt, ticker, 0));
        layout->addWidget(rows.back());
    }
    window.show();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MetricRowCase& c = cases[i];
        EXPECT_EQ(rows[i]->shortName(), QString::fromUtf8(c.shortName)) << c.name;
        EXPECT_EQ(rows[i]->valueText(), QString::fromUtf8(c.valueText)) << c.name;
        EXPECT_EQ(rows[i]->percentText(), c.percent) << c.name;
        EXPECT_EQ(rows[i]->labelText(), c.label) << c.name;
        EXPECT_EQ(rows[i]->helpMark()->toolTip(), "No description available") << c.name;
    }
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    // Buy and sell rows use the up and down colours of the theme's candle style.
    EXPECT_EQ(rows[0]->signalColor(), toQColor(candles.upColor));
    EXPECT_EQ(rows[1]->signalColor(), toQColor(candles.downColor));
    EXPECT_DOUBLE_EQ(rows[0]->barFill(), 0.4567);  // the bar fills in proportion to the strength
    // Without a signal: grey at half opacity, a faint full bar.
    EXPECT_NEAR(rows[3]->signalColor().alphaF(), 0.5, 0.01);
    EXPECT_FALSE(rows[3]->hasSignal());

    // What is painted: the label of a row without a signal is italic, with a signal bold.
    QImage image = rows[3]->grab().toImage();
    // Only checks that the row can be painted; the label style itself is not inspected.
    EXPECT_FALSE(image.isNull());
}

// Metric names here are French, except the band names, which stay in English.
TEST(MetricRow, FrenchKeepsTheBandNamesButShortensPercentB) {
    ScopedWindow window(false, AppLocalizations::french());
    Ticker ticker = Ticker::invalidTicker();
    ticker.quoteAsset = "EUR";
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    window.scope->setContent(holder);
    auto make = [&](const char* id, const char* name) {
        auto* row = new MetricRow(MetricsSamples::metric(id, 1, std::nullopt, C::volatility, X::simple, S::a, listEnglish,
                                                         QString::fromUtf8(name)),
                                  std::nullopt, ticker, 1);
        layout->addWidget(row);
        return row;
    };
    MetricRow* upper = make("BB Upper", "BB Upper");
    MetricRow* percentB = make("BB %B", "BB %B");
    MetricRow* volatility = make("Volatility", "Volatilité");
    MetricRow* price = make("Price vs SMA", "Prix/MM");
    window.show();
    // The band short name keeps its full text here, unlike the English "BB↑", while %B still
    // becomes "BB%".
    EXPECT_EQ(upper->shortName(), "BB Upper");
    EXPECT_EQ(percentB->shortName(), "BB%");
    // The unit follows the metric id, not its French name: percent for volatility and the quote
    // asset EUR for price against SMA.
    EXPECT_EQ(volatility->valueText(), "1.00 %");
    EXPECT_EQ(price->valueText(), "1.00 EUR");
    EXPECT_EQ(upper->helpMark()->toolTip(), QString::fromUtf8("Aucune description disponible"));
}

TEST(MetricsList, RowsInOrderWithDescriptionsAndAlternatingBackgrounds) {
    ScopedWindow window(true, listEnglish);
    const auto metrics = MetricsSamples::technical(InstrumentTimeframe::d1);
    // Descriptions are looked up by id; only RSI has one, so other rows show the default tooltip.
    auto* list = new MetricsList(MetricsList::pointersOf(metrics), "Technical Indicators",
                                 [](const QString& id) -> std::optional<QString> {
                                     if (id == "RSI") return QStringLiteral("Relative strength");
                                     return std::nullopt;
                                 },
                                 Ticker::invalidTicker());
    window.scope->setContent(list);
    window.show();
    ASSERT_EQ(list->rows().size(), metrics.size());
    EXPECT_EQ(list->title(), "Technical Indicators");
    EXPECT_EQ(list->rows()[0]->shortName(), "RSI");
    EXPECT_EQ(list->rows()[0]->helpMark()->toolTip(), "Relative strength");
    EXPECT_EQ(list->rows()[1]->helpMark()->toolTip(), "No description available");
    // Row backgrounds alternate between alpha 0.3 and 0.2, starting with 0.3.
    EXPECT_NEAR(list->rows()[0]->look().background.alphaF(), 0.3, 0.01);
    EXPECT_NEAR(list->rows()[1]->look().background.alphaF(), 0.2, 0.01);
}

TEST(TechnicalIndicatorSelector, TapsChangeTheControllerAndTheMarks) {
    ScopedWindow window(true, listEnglish);
    TechnicalIndicatorController controller(listEnglish);
    auto* selector = new TechnicalIndicatorSelector(controller);
    window.scope->setContent(selector);
    window.scope->resize(900, 200);
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(selector->timeframeItems().size(), 9u);
    // Nine timeframe items, with the controller's default 1d at index 5.
    EXPECT_EQ(selector->timeframeToggle()->toggleIndex(), 5);  // 1d
    QSignalSpy changed(&controller, &TechnicalIndicatorController::timeframeChanged);
    QTest::mouseClick(selector->timeframeItems()[3], Qt::LeftButton, {}, QPoint(5, 5));  // 1h
    EXPECT_EQ(controller.timeframe(), InstrumentTimeframe::h1);
    EXPECT_EQ(changed.count(), 1);
    QApplication::processEvents();
    // The toggle mark moves to the clicked item only after events are processed.
    EXPECT_EQ(selector->timeframeToggle()->toggleIndex(), 3);
    EXPECT_EQ(selector->timeframeItems()[3]->text(), "1h");

    // Emptying the complexity row: every mark of that row is empty.
    ASSERT_EQ(selector->options(2).size(), 3u);
    // All three complexity options start marked; tapping each one turns it off.
    for (int i = 0; i < 3; ++i) {
        ClickableItem* option = selector->options(2)[i];
        EXPECT_TRUE(TechnicalIndicatorSelector::isMarked(option));
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
    }
    EXPECT_TRUE(controller.selectedComplexities().isEmpty());
    // With the row empty, no mark is shown, although the emptied row lets every metric pass.
    for (ClickableItem* option : selector->options(2)) EXPECT_FALSE(TechnicalIndicatorSelector::isMarked(option));
    // Row 0 is the trading styles; one tap turns Investing off and leaves three of the four styles
    // selected.
    QTest::mouseClick(selector->options(0)[3], Qt::LeftButton, {}, QPoint(5, 5));  // "Investing" off
    EXPECT_FALSE(controller.selectedStyles().contains("Investing"));
    EXPECT_EQ(controller.selectedStyles().size(), 3);
}

}  // namespace
}  // namespace zt::test
