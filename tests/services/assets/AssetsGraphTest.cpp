/*
 * Tests AssetsGraph, which stores exchange rates as edges between asset codes, and the symbol
 * splitting in CryptosService. Rates are looked up along the path with the fewest edges. Each edge
 * is multiplied in when walked forward and divided out when walked backward. addEdge reports
 * whether anything changed and refuses rates that cannot be used.
 */
#include "services/assets/AssetsGraph.h"
#include "services/assets/CryptosService.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zt {
namespace {

// Lists each edge's source code, then the destination once. An empty path stays empty instead of
// yielding just the destination.
QStringList codesOf(const std::vector<AssetConnection>& path, const QString& to) {
    QStringList codes;
    for (const auto& connection : path) codes << connection.source->code();
    if (!path.empty()) codes << to;
    return codes;
}

TEST(AssetsGraph, TheShortestPathHasTheFewestEdgesAndItsRateIsTheProductAlongIt) {
    AssetsGraph graph;
    // A longer way round from BTC to EUR, through BTC's first neighbour.
    graph.addEdge("BTC", "AAA", 2);
    graph.addEdge("AAA", "BBB", 2);
    graph.addEdge("BBB", "CCC", 2);
    // This way round is four edges, against three through USDT and USD, so it must lose even
    // though BTC's first edge leads into it.
    graph.addEdge("CCC", "EUR", 2);
    graph.addEdge("BTC", "USDT", 50000);
    graph.addEdge("USDT", "USD", 1);
    graph.addEdge("EUR", "USD", 1.1);
    graph.addEdge("ETH", "BTC", 0.05);

    EXPECT_EQ(codesOf(graph.findShortestPath("BTC", "EUR"), "EUR"), (QStringList{"BTC", "USDT", "USD", "EUR"}));
    // Walking EUR→USD backward uses its reciprocal: 50000 × 1 × (1 / 1.1).
    EXPECT_DOUBLE_EQ(graph.findExchangeRate("BTC", "EUR"), 50000 * 1 * (1 / 1.1));
    EXPECT_DOUBLE_EQ(graph.findExchangeRate("EUR", "BTC"), 1.1 * 1 * (1.0 / 50000));
    // The path is ETH→BTC→USDT→USD: 0.05 × 50000 × 1.
    EXPECT_DOUBLE_EQ(graph.findExchangeRate("ETH", "USD"), 0.05 * 50000);
    // A code to itself has rate 1 and an empty path; an unknown code gives NaN, not 0.
    EXPECT_EQ(graph.findExchangeRate("EUR", "EUR"), 1);
    EXPECT_TRUE(graph.findShortestPath("EUR", "EUR").empty());
    EXPECT_TRUE(std::isnan(graph.findExchangeRate("EUR", "XYZ")));
}

TEST(AssetsGraph, ALaterRateReplacesTheEdgeAndUnusableRatesAddNothing) {
    AssetsGraph graph;
    EXPECT_TRUE(graph.addEdge("EUR", "USD", 1.1));
    EXPECT_FALSE(graph.addEdge("EUR", "USD", 1.1));  // unchanged
    // Only a different rate counts as a change; it replaces the edge instead of adding a second
    // one.
    EXPECT_TRUE(graph.addEdge("EUR", "USD", 1.2));
    ASSERT_EQ(graph.node("EUR")->connections().size(), 1u);
    EXPECT_DOUBLE_EQ(graph.findExchangeRate("USD", "EUR"), 1 / 1.2);

    for (double rate : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(graph.addEdge("LTC", "USDT", rate)) << rate;
    EXPECT_FALSE(graph.addEdge("USD", "USD", 1));
    // Refused edges create no nodes: only EUR and USD exist.
    EXPECT_EQ(graph.node("LTC"), nullptr);
    EXPECT_EQ(graph.size(), 2u);
}

TEST(CryptosService, SymbolsSplitOnTheFirstKnownAssetTheyBeginOrEndWith) {
    using Parts = CryptosService::SymbolParts;
    const struct {
        const char* symbol;
        std::optional<Parts> parts;
    } cases[] = {
        {"BTCUSDT", Parts{"BTC", "USDT"}},
        {"DOGEUSDT", Parts{"DOGE", "USDT"}},    // at USDT, the first known asset it matches
        {"1INCHUSDT", Parts{"1INCH", "USDT"}},
        {"USDTBUSD", Parts{"USDT", "BUSD"}},
        {"ETHBTC", Parts{"ETH", "BTC"}},
        {"SHIBDOGE", Parts{"SHIB", "DOGE"}},
        {"ZZ001QZ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CryptosService::parseSymbolWithKnownAssets(c.symbol), c.parts) << c.symbol;
    // The table of known assets holds 69 codes, from BTC to AVAX.
    EXPECT_EQ(CryptosService::knownAssets().size(), 69);
    EXPECT_EQ(CryptosService::knownAssets().first(), "BTC");
    EXPECT_EQ(CryptosService::knownAssets().last(), "AVAX");
}

}  // namespace
}  // namespace zt
