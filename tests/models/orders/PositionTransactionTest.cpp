/*
 * Checks Position's value and P&L figures, and Transaction's defaults, JSON round trip and reading
 * rules. Position figures are the signed quantity times the current or average entry price.
 * Transaction reading either raises JsonFieldError or falls back per field, and a list read drops
 * the entries that fail.
 */
#include <gtest/gtest.h>

#include "models/ModelFixtures.h"
#include "models/orders/Position.h"
#include "models/orders/Transaction.h"
#include "support/TestSupport.h"

using namespace zt;
using zt::test::dec;

TEST(PositionTest, ValuesAndProfitFollowTheQuantitySign) {
    struct Case {
        const char* qty;
        PositionSide side;
        const char *market, *trade, *pnl;
    };
    // qty 2 at 90 and 100 gives 180 and 200, so P&L is 180 − 200 = −20. A short of −2 gives −180
    // and −200, so P&L is −180 − (−200) = 20.
    for (const Case& c : {Case{"2", PositionSide::long_, "180", "200", "-20"},
                          Case{"-2", PositionSide::short_, "-180", "-200", "20"}}) {
        Position p{.id = "p", .side = c.side, .qty = dec(c.qty), .avgEntryPrice = dec("100"), .currentPrice = dec("90")};
        EXPECT_EQ(p.marketValue(), dec(c.market));
        EXPECT_EQ(p.tradeValue(), dec(c.trade));
        EXPECT_EQ(p.PnL(), dec(c.pnl));
    }
    // Without a price there is no market value and no P&L; the broker's own figure stands
    // until a live price comes.
    Position unpriced{.id = "u", .qty = dec("2"), .avgEntryPrice = dec("100")};
    EXPECT_FALSE(unpriced.marketValue().has_value());
    EXPECT_FALSE(unpriced.PnL().has_value());
    EXPECT_EQ(unpriced.tradeValue(), dec("200"));
    unpriced.reportedPnL = dec("7.5");
    EXPECT_EQ(unpriced.PnL(), dec("7.5"));
    // A live price of 101 replaces the reported figure: 2 × 101 = 202, less 200, is 2.
    unpriced.setLivePrice(dec("101"));
    EXPECT_EQ(unpriced.PnL(), dec("2"));
    EXPECT_EQ(unpriced.marketValue(), dec("202"));
    // The enum name drops the trailing underscore of long_, while text() prefixes the type name.
    EXPECT_EQ(enumName(PositionSide::long_), "long");
    EXPECT_EQ(enumInfoOf<PositionSide>().text(PositionSide::short_), "PositionSide.short");
}

TEST(TransactionTest, DefaultsAndRoundTrip) {
    const Transaction none;
    EXPECT_EQ(none.type, TransactionType::feeOrCommission);
    EXPECT_EQ(none.datetime.toMSecsSinceEpoch(), -8640000000000000LL);
    EXPECT_EQ(none.amount, BigFloat::zero());
    EXPECT_EQ(none.quantity, BigFloat::zero());
    // The smallest date-time is written in the extended-year form and reads back.
    const std::string text = none.toJson().dump();
    // The key is dateTime while the field is datetime, and amount and quantity are written as
    // strings.
    EXPECT_EQ(text, R"({"type":"feeOrCommission","dateTime":"-271821-04-20T00:00:00.000Z","symbol":"",)"
                    R"("amount":"0","amountCurrency":"","notes":"","quantity":"0"})");
    EXPECT_TRUE(Transaction::fromJson(Json::parse(text)) == none);

    const Transaction deposit{.type = TransactionType::deposit,
                              .datetime = QDateTime::fromString("2024-01-05T10:00:00.000Z", Qt::ISODateWithMs),
                              .symbol = "USD",
                              .amount = dec("1500.25"),
                              .amountCurrency = "USD",
                              .notes = "wire",
                              .quantity = dec("0.5")};
    const std::string depositText = deposit.toJson().dump();
    // Reading and writing again gives the same text, and the date is written in UTC with
    // milliseconds.
    EXPECT_EQ(Transaction::fromJson(Json::parse(depositText)).toJson().dump(), depositText);
    EXPECT_NE(depositText.find(R"("dateTime":"2024-01-05T10:00:00.000Z")"), std::string::npos);
}

TEST(TransactionTest, ReadingRules) {
    zt::test::TempSupportFolder folder;
    const Json good = Transaction{.symbol = "BTC", .amount = dec("3"), .quantity = dec("2")}.toJson();
    const auto with = [&](const char* key, Json v) {
        Json j = good;
        // A discarded Json value marks a key to erase rather than set.
        if (v.is_discarded()) j.erase(key);
        else j[key] = v;
        return j;
    };
    const Json missing(Json::value_t::discarded);

    struct Case {
        const char* name;
        Json json;
        std::optional<BigFloat> quantity;  // none: the read fails
    };
    // Quantity accepts integers, reals and booleans, with true read as 0, but not a malformed
    // string. Amount must be text. A missing quantity or notes, or a bad date, raises. An unknown
    // type and a non-text symbol fall back, as checked below.
    const Case cases[] = {
        {"quantity as integer", with("quantity", 5), dec("5")},
        {"quantity as real", with("quantity", 2.5), dec("2.5")},
        {"quantity as bool", with("quantity", true), dec("0")},
        {"quantity malformed", with("quantity", "2x"), std::nullopt},
        {"quantity missing", with("quantity", missing), std::nullopt},
        {"notes missing", with("notes", missing), std::nullopt},
        {"amount as number", with("amount", 3), std::nullopt},
        {"date malformed", with("dateTime", "2024-13-45"), std::nullopt},
        {"type undeclared", with("type", "gift"), dec("2")},
        {"symbol not text", with("symbol", 42), dec("2")},
    };
    for (const Case& c : cases) {
        if (!c.quantity) {
            EXPECT_THROW(Transaction::fromJson(c.json), JsonFieldError) << c.name;
            continue;
        }
        const Transaction t = Transaction::fromJson(c.json);
        EXPECT_EQ(t.quantity, *c.quantity) << c.name;
    }
    EXPECT_EQ(Transaction::fromJson(with("type", "gift")).type, TransactionType::feeOrCommission);
    EXPECT_EQ(Transaction::fromJson(with("symbol", 42)).symbol, "");

    // The middle entry lacks notes and is dropped, leaving 2 of 3.
    const auto list = Transaction::listFromJson(Json::array({good, with("notes", missing), good}));
    EXPECT_EQ(list.size(), 2u);
}
