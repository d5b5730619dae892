/*
 * Tests that setupDefaultSettings fills an empty charting workspace with one default watch list
 * and a metrics ticker, keeps the lists and ticker a user already has, and appends a metrics
 * section when the page lacks one. The fixture builds a local storage in a temporary support
 * folder, a repository over that storage, and the service over the repository. Two fakes count
 * instrument creations and metrics cache clears. Helpers reach the chart page and its charting
 * section through the repository's user context, so each test reads the same objects the service
 * changes.
 */
#include "services/settings/SettingsService.h"

#include "models/instruments/InstrumentProvider.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/MetricsSectionContext.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/repository/RepositoryService.h"
#include "services/settings/MetricsCache.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

// Counts every instrument it makes, so a test can tell whether a second setup builds the default
// instruments again.
class FakeInstruments final : public InstrumentProvider {
public:
    int created = 0;
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override {
        ++created;
        return std::make_shared<Instrument>(ticker);
    }
};

// Counts cache clears, so a test can check how many times setup cleared the metrics cache.
class CountingMetrics final : public MetricsCache {
public:
    int cleared = 0;
    void clearCache() override { ++cleared; }
};

class SettingsServiceTest : public ::testing::Test {
protected:
    test::TempSupportFolder home;
    FakeInstruments instruments;
    CountingMetrics metrics;
    // Members are initialised in declaration order: home exists before local uses its path, and
    // instruments and metrics exist before repository and settings take them by reference.
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path())};
    RepositoryService repository{RepositoryService::Dependencies{local, nullptr, &instruments, QStringLiteral("1")}};
    SettingsService settings{repository, instruments, &metrics};

    std::shared_ptr<ChartPageContext> page() { return repository.userContext().findPageContext<ChartPageContext>(); }
    std::shared_ptr<ChartingSectionContext> charting() { return page()->findSectionContext<ChartingSectionContext>(); }
    QStringList watchListNames() {
        QStringList names;
        for (const auto& list : charting()->watchLists) names << list->name;
        return names;
    }
    InstrumentPtr instrument(const char* symbol) {
        return std::make_shared<Instrument>(Ticker{.brokerId = QStringLiteral("Binance"), .symbol = QString::fromLatin1(symbol)});
    }
};

TEST_F(SettingsServiceTest, TheDefaultWorkspaceGetsTopCryptoSelectedAndTheBitcoinMetricsTicker) {
    // A stale index of 3 shows that setup resets the selection to 0 and does not keep an index
    // past the single default list.
    charting()->currentWatchlistIndex = 3;
    settings.setupDefaultSettings();
    ASSERT_EQ(watchListNames(), QStringList{"Top Crypto"});
    QStringList symbols;
    for (const auto& i : charting()->watchLists[0]->symbols) symbols << i->ticker().symbol;
    EXPECT_EQ(symbols, (QStringList{"BTCUSDT", "ETHUSDT", "SOLUSDT"}));
    EXPECT_EQ(charting()->currentWatchlistIndex, 0);
    EXPECT_EQ(metrics.cleared, 1);
    const auto ticker = page()->findSectionContext<MetricsSectionContext>()->ticker.value();
    ASSERT_TRUE(ticker.has_value());
    EXPECT_EQ(ticker->symbol, QStringLiteral("BTCUSDT"));
    EXPECT_EQ(ticker->fullName, QStringLiteral("Bitcoin"));

    // The rules come with the instruments; they are read once per run.
    const auto& sol = *settings.defaultInstruments()[2];
    ASSERT_TRUE(sol.features().instrumentRule());
    EXPECT_EQ(sol.features().baseMaxSize(), 90000.0);
    EXPECT_EQ(sol.features().instrumentRule()->quoteMaxSize, 10000.0);
    EXPECT_EQ(settings.defaultInstruments()[0]->features().instrumentRule()->baseMinSize, 0.00001);
    EXPECT_EQ(sol.ticker().quoteAsset, QStringLiteral("USDT"));
    // A second setup still leaves the count at 3, so the three default instruments are made once
    // and then reused.
    settings.setupDefaultSettings();
    EXPECT_EQ(instruments.created, 3);
}

TEST_F(SettingsServiceTest, WatchListsAndATickerTheUserAlreadyHasAreKept) {
    charting()->watchLists.clear();
    // Five lists of the user's own, with the third one selected and an ETH ticker set, must all
    // come through setup untouched.
    for (const char* name : {"Mine 1", "Mine 2", "Mine 3", "Mine 4", "Mine 5"}) {
        auto list = std::make_shared<WatchListContext>();
        list->name = QString::fromLatin1(name);
        list->symbols = {instrument("ADAUSDT")};
        charting()->watchLists.push_back(list);
    }
    charting()->currentWatchlistIndex = 2;
    auto metricsSection = page()->findSectionContext<MetricsSectionContext>();
    metricsSection->ticker.setValue(instrument("ETHUSDT")->ticker());

    settings.setupDefaultSettings();
    EXPECT_EQ(watchListNames(), (QStringList{"Mine 1", "Mine 2", "Mine 3", "Mine 4", "Mine 5"}));
    EXPECT_EQ(charting()->currentWatchlistIndex, 2);
    EXPECT_EQ(metricsSection->ticker.value()->symbol, QStringLiteral("ETHUSDT"));
}

TEST_F(SettingsServiceTest, AWorkspaceWithoutMetricsSectionGetsOneAppended) {
    auto& sections = page()->sectionsContexts;
    // Removes the metrics section by its type string, so setup has to create a new one.
    std::erase_if(sections, [](const SectionContextPtr& s) { return s->type == QStringLiteral("metrics_section"); });
    const size_t before = sections.size();
    settings.setupDefaultSettings();
    ASSERT_EQ(sections.size(), before + 1);
    // The cast gives null if the appended section is of another type, so the assertion stops
    // before that null is dereferenced.
    auto metricsSection = std::dynamic_pointer_cast<MetricsSectionContext>(sections.back());
    ASSERT_TRUE(metricsSection);
    EXPECT_EQ(metricsSection->ticker.value()->symbol, QStringLiteral("BTCUSDT"));
}

}  // namespace
}  // namespace zt
