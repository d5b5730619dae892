/*
 * Checks that the model's value types convert implicitly through nlohmann. Embedding one in a Json
 * gives exactly its own toJson(), and get<T>() reads it back equal, also inside arrays. A
 * malformed value raises the same JsonFieldError that the type's own reader raises.
 */
#include <gtest/gtest.h>

#include "core/json/JsonRead.h"
#include "models/addin/drawing/DrawingPoint.h"
#include "models/instruments/Ticker.h"
#include "models/orders/Transaction.h"
#include "models/portfolios/Portfolio.h"

namespace zt {
namespace {

// The model's value types convert through nlohmann as they write and read themselves.
TEST(JsonForms, ModelValuesRoundTripThroughNlohmann) {
    const Ticker ticker{.brokerId = "binance", .symbol = "BTCUSDT", .baseAsset = "BTC", .quoteAsset = "USDT",
                        .exchange = "binance", .market = TickerMarket::crypto, .tradingClass = TickerTradingClass::spot};
    const DrawingPoint point{.time = 1700000000000, .price = 42.5};
    const Portfolio portfolio{.name = "Main", .id = "PA1", .isPaper = true,
                              .balances = {Balance{.asset = "USD", .free = 10, .locked = 2.5}}};
    const Transaction deposit{.type = TransactionType::deposit,
                              .datetime = QDateTime(QDate(2024, 1, 5), QTime(10, 0), Qt::UTC),
                              .amount = BigFloat::parse("100.25"),
                              .sourceId = QStringLiteral("t-1")};

    // The transaction sits inside an array, so element-by-element conversion is exercised as well
    // as single values.
    const Json doc = {{"ticker", ticker}, {"point", point}, {"portfolio", portfolio}, {"history", {deposit}}};
    EXPECT_EQ(doc["ticker"], ticker.toJson());
    EXPECT_EQ(doc["point"], point.toJson());
    EXPECT_EQ(doc["portfolio"], portfolio.toJson());
    EXPECT_EQ(doc["history"][0], deposit.toJson());

    // The ticker is checked field by field, on the symbol and the market it was written with.
    const Ticker readTicker = doc["ticker"].get<Ticker>();
    EXPECT_EQ(readTicker.symbol, "BTCUSDT");
    EXPECT_EQ(readTicker.market, TickerMarket::crypto);
    EXPECT_EQ(doc["point"].get<DrawingPoint>(), point);
    EXPECT_EQ(doc["portfolio"].get<Portfolio>(), portfolio);
    // A vector of model values reads each element through the same conversion.
    EXPECT_EQ(doc["history"].get<std::vector<Transaction>>(), std::vector<Transaction>{deposit});
}

TEST(JsonForms, AMalformedValueRaisesAsItsReaderDoes) {
    // A text where the time number belongs raises, and so does a ticker holding only its broker
    // id.
    EXPECT_THROW(Json({{"time", "soon"}, {"price", 1}}).get<DrawingPoint>(), JsonFieldError);
    EXPECT_THROW(Json({{"brokerId", "binance"}}).get<Ticker>(), JsonFieldError);
}

}  // namespace
}  // namespace zt
