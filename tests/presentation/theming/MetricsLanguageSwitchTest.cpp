/*
 * Checks that the metrics service names its metrics in the user's current language and does not
 * serve names cached in an earlier one. A fake candle source counts each fetch, and a fake clock
 * drives the service. One request runs in English. The language is then switched through
 * AppearanceSwitch, which is handed the service. The test then checks that the next requests fetch
 * again and return French names, while metric ids stay unchanged.
 */
#include <gtest/gtest.h>

#include "presentation/PresentationFakes.h"
#include "presentation/theming/AppearanceSwitch.h"
#include "services/metrics/MetricsServiceFixture.h"

namespace zt::test {
namespace {

// Metric names are texts of the language they were computed in: a switch of language empties the
// cache, so the next request fetches again and names its metrics in the new language.
TEST(MetricsLanguageSwitchTest, TheNextRequestAfterASwitchFetchesAndIsInFrench) {
    FakeAppController controller;
    FakeUserAppearance user;
    auto clock = std::make_shared<FakeClock>();
    FakeMetricsCandles candles(clock);
    candles.series[InstrumentTimeframe::d1] = metricsSeries(InstrumentTimeframe::d1, 400, clock->nowMs());
    // The localizations come from a lambda that reads the user's locale on every call, so the
    // service sees a new locale on its next request without being rebuilt; an unknown locale gives
    // English.
    MetricsService service({candles, clock, [&user]() -> const AppLocalizations& {
                                return AppLocalizations::forLocaleOrEnglish(user.locale());
                            }});
    Ticker ticker;
    ticker.brokerId = QStringLiteral("Binance");
    ticker.symbol = QStringLiteral("ETHUSDT");

    auto globalSignals = MetricsServiceFixture::run(service.getGlobalSignals(ticker, InstrumentTimeframe::d1));
    ASSERT_EQ(globalSignals->size(), 6u);
    EXPECT_EQ((*globalSignals)[0].name(), "General Signal");
    // Forgets the fetches of the English request, so the check after the switch counts only
    // fetches made once the cache was emptied.
    candles.clearFetches();

    AppearanceSwitch::chooseLanguage(user, controller, QStringLiteral("fr_FR"), &service);
    globalSignals = MetricsServiceFixture::run(service.getGlobalSignals(ticker, InstrumentTimeframe::d1));
    EXPECT_EQ(candles.fetches(), (QStringList{"d1:200", "d1:366"}));
    EXPECT_EQ((*globalSignals)[0].name(), "Signal général");
    // The id keeps the English name while the display name follows the language, so code that
    // matches metrics by id is not affected by a switch.
    EXPECT_EQ((*globalSignals)[0].id(), "General Signal");
    const auto general = MetricsServiceFixture::run(service.getGeneralMetrics(ticker));
    EXPECT_EQ((*general)[2].name(), "Prix");
    const auto technical = MetricsServiceFixture::run(service.getTechnicalMetrics(ticker, InstrumentTimeframe::d1));
    EXPECT_TRUE(std::any_of(technical->begin(), technical->end(),
                            [](const TechnicalMetric& m) { return m.categoryName() == "Tendance"; }));
}

}  // namespace
}  // namespace zt::test
