/*
 * Tests how UserTradingContext keeps orders and transactions in one list per account, and how it
 * reads and writes them as JSON. Each account is keyed by broker id, portfolio id and paper flag.
 * Upsert merges each incoming record into the first stored record with the same record key, or
 * appends it when there is none. The lists handed out by find are the stored lists themselves.
 * Reading tolerates a damaged order part and logs it, counting one issue per damaged part in a
 * JsonReadScope, but a missing version makes the read throw.
 */
#include "models/trading_context/UserTradingContext.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

// Both portfolios share the id "0000", so only the paper flag tells their account keys apart
// ("Binance_0000_false" against "Binance_0000_true").
const Portfolio live{.name = QStringLiteral("Main"), .id = QStringLiteral("0000"), .isPaper = false};
const Portfolio paper{.name = QStringLiteral("Paper"), .id = QStringLiteral("0000"), .isPaper = true};

// Every field except id, status, child orders and symbol is fixed, so two built orders differ only
// in what a test passes in.
OrderPtr order(const QString& id, OrderStatus status = OrderStatus::working, OrderPtr stopLoss = {},
               OrderPtr takeProfit = {}, const QString& symbol = QStringLiteral("BTCUSDT")) {
    OrderData d;
    d.ticker = Ticker{.brokerId = QStringLiteral("Binance"), .symbol = symbol,
                      .baseAsset = QStringLiteral("BTC"), .quoteAsset = QStringLiteral("USDT"),
                      .exchange = QStringLiteral("BINANCE"), .market = TickerMarket::crypto,
                      .tradingClass = TickerTradingClass::spot, .fullName = QStringLiteral("Bitcoin")};
    d.orderId = id;
    d.status = status;
    d.origBaseQty = BigFloat::parse("0.5");
    // A fixed creation time keeps equal calls producing equal orders, which the JSON round-trip
    // comparisons rely on.
    d.createdTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    d.updatedTime = d.createdTime;
    d.stopLoss = std::move(stopLoss);
    d.takeProfit = std::move(takeProfit);
    return std::make_shared<const Order>(std::move(d));
}

// Builds a USDT deposit whose amount is parsed from text; two deposits with the same time differ
// only in amount.
Transaction deposit(qint64 ms, const char* amount) {
    return Transaction{.type = TransactionType::deposit, .datetime = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC),
                       .amount = BigFloat::parse(amount), .amountCurrency = QStringLiteral("USDT")};
}

// Renders each order as "id/status", so a single comparison checks list order and also which
// version of an order was kept.
QStringList ids(const std::vector<OrderPtr>& orders) {
    QStringList out;
    for (const auto& o : orders) out << o->data().orderId + QLatin1Char('/') + QString::fromStdString(enumName(o->status()));
    return out;
}

TEST(UserTradingContextTest, UpsertReplacesKnownOrdersInPlaceAndAppendsNewOnesPerAccount) {
    UserTradingContext context;
    context.orders.upsert(QStringLiteral("Binance"), live, {order("1"), order("2")});
    // Held across the next upsert to show that the same list object is updated, not a snapshot.
    auto stored = context.findOrders(QStringLiteral("Binance"), live);
    // Order "1" is replaced at its old position 0 rather than moved, and "3" is appended after the
    // existing "2".
    context.orders.upsert(QStringLiteral("Binance"), live, {order("3"), order("1", OrderStatus::filled)});
    // The list handed out earlier is the account's own list.
    EXPECT_EQ(ids(*stored), (QStringList{"1/filled", "2/working", "3/working"}));

    // A paper portfolio on the same broker opens a second account key; allItems concatenates the
    // lists in key order: 3 live orders, then 1 paper order.
    context.orders.upsert(QStringLiteral("Binance"), paper, {order("1")});
    ASSERT_EQ(context.orders.items().size(), 2u);
    EXPECT_EQ(context.orders.items()[0].first, QStringLiteral("Binance_0000_false"));
    EXPECT_EQ(context.orders.items()[1].first, QStringLiteral("Binance_0000_true"));
    EXPECT_EQ(ids(context.orders.allItems()), (QStringList{"1/filled", "2/working", "3/working", "1/working"}));
}

TEST(UserTradingContextTest, MergesOneAtATimeIntoTheFirstOfEqualKeysAfterReadsAndOutsideAppends) {
    UserTradingContext context;
    // Ids repeat every 1500 iterations, so each call in the second half replaces one stored order
    // and the count stays at 1500.
    for (int i = 0; i < 3000; ++i)
        context.orders.upsert(QStringLiteral("Binance"), live, {order(QString::number(i % 1500))});
    EXPECT_EQ(context.orders.allItems().size(), 1500u);

    // A stored list may hold a key twice: the first is the one merged into.
    Json json = context.toJson(QStringLiteral("2.3.0"));
    auto& stored = json["orders"]["items"]["Binance_0000_false"];
    // Appends a copy of the first stored order, so the read list holds order "0" twice and 1501
    // entries in all; reading keeps the duplicate.
    stored.push_back(stored[0]);
    UserTradingContext read = UserTradingContext::fromJson(json);
    // Only the front copy turns filled; the back copy stays working, which shows the merge stops
    // at the first equal key.
    read.orders.upsert(QStringLiteral("Binance"), live, {order("0", OrderStatus::filled)});
    const auto list = read.findOrders(QStringLiteral("Binance"), live);
    ASSERT_EQ(list->size(), 1501u);
    EXPECT_EQ(list->front()->status(), OrderStatus::filled);
    EXPECT_EQ(list->back()->status(), OrderStatus::working);

    // An order its holder appended is found by the next merge.
    list->push_back(order("x"));
    read.orders.upsert(QStringLiteral("Binance"), live, {order("x", OrderStatus::filled)});
    EXPECT_EQ(list->size(), 1502u);
    EXPECT_EQ(list->back()->status(), OrderStatus::filled);
}

TEST(UserTradingContextTest, FindCreatesNoKeyWhileAnEmptyUpsertDoes) {
    UserTradingContext context;
    // A lookup on an unknown account yields an empty list without creating a key; only an upsert,
    // even with no records, creates one.
    EXPECT_TRUE(context.transactions.find(QStringLiteral("Alpaca"), live)->empty());
    EXPECT_TRUE(context.transactions.items().empty());
    context.transactions.upsert(QStringLiteral("Alpaca"), live, {});
    ASSERT_EQ(context.transactions.items().size(), 1u);
    // The key is then written with an empty array under "transactions"/"items".
    EXPECT_EQ(context.toJson(QStringLiteral("1.0"))["transactions"].dump(), R"({"items":{"Alpaca_0000_false":[]}})");
}

TEST(UserTradingContextTest, TransactionsOfOneTypeInTheSameMillisecondAreBothKept) {
    UserTradingContext context;
    // Same type and same millisecond but different amounts: both are kept, so the key carries more
    // than type and time.
    context.transactions.upsert(QStringLiteral("Binance"), live,
                                {deposit(1'700'000'000'000, "100"), deposit(1'700'000'000'000, "250")});
    // Receiving the same movement again changes nothing.
    context.transactions.upsert(QStringLiteral("Binance"), live, {deposit(1'700'000'000'000, "100")});
    EXPECT_EQ(context.transactions.allItems().size(), 2u);
    // The key starts with the type's enum name and the time in milliseconds; what follows the last
    // underscore is what separates the two deposits above.
    EXPECT_TRUE(UserTradingContext::transactionKey(deposit(1'700'000'000'000, "1"))
                    .startsWith(QStringLiteral("TransactionType.deposit_1700000000000_")));
}

TEST(UserTradingContextTest, OrdersOfTwoSymbolsWithOneIdAreBothKept) {
    UserTradingContext context;
    // The same id "7" on BTCUSDT and ETHUSDT gives two records, so the symbol is part of the order
    // key. The later filled "7" then replaces only the BTCUSDT one.
    context.orders.upsert(QStringLiteral("Binance"), live,
                          {order("7"), order("7", OrderStatus::working, {}, {}, QStringLiteral("ETHUSDT"))});
    context.orders.upsert(QStringLiteral("Binance"), live, {order("7", OrderStatus::filled)});
    EXPECT_EQ(ids(context.orders.allItems()), (QStringList{"7/filled", "7/working"}));
}

TEST(UserTradingContextTest, ARecordWithASourceIdIsMergedByTypeAndSourceIdAndKeepsItInItsJson) {
    // pending and done differ only in notes, and fee differs from pending only in type. With a
    // sourceId set, done replaces pending while fee stays separate, which leaves 2 records.
    Transaction pending = deposit(1'700'000'000'000, "100");
    pending.sourceId = QStringLiteral("deposit:d1");
    pending.notes = QStringLiteral("Deposit status: 0");
    Transaction done = pending;
    done.notes = QStringLiteral("Deposit status: 1");
    Transaction fee = pending;
    fee.type = TransactionType::feeOrCommission;
    UserTradingContext context;
    context.transactions.upsert(QStringLiteral("Binance"), live, {pending, fee});
    context.transactions.upsert(QStringLiteral("Binance"), live, {done});
    const auto stored = context.transactions.allItems();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], done);

    // "sourceId" is written only when set, so other records keep their stored form.
    EXPECT_FALSE(deposit(1'700'000'000'000, "1").toJson().contains("sourceId"));
    EXPECT_EQ(done.toJson()["sourceId"], "deposit:d1");
    EXPECT_EQ(Transaction::fromJson(done.toJson()), done);
    EXPECT_EQ(Transaction::fromJson(deposit(1'700'000'000'000, "1").toJson()).sourceId, std::nullopt);
}

TEST(UserTradingContextTest, ParentOrdersWithChildrenStayApartAlthoughTheirDisplayedIdIsMinusOne) {
    UserTradingContext context;
    // The two parents differ only in their child orders, so the children are what keep their keys
    // apart. The repeated first then merges into itself, leaving 2.
    const OrderPtr first = order("", OrderStatus::working, order("sl-1"), order("tp-1"));
    const OrderPtr second = order("", OrderStatus::working, order("sl-2"), order("tp-2"));
    ASSERT_EQ(first->orderId(), second->orderId());
    context.orders.upsert(QStringLiteral("Alpaca"), live, {first, second, first});
    EXPECT_EQ(context.orders.allItems().size(), 2u);
}

TEST(UserTradingContextTest, DocumentRoundTripsAndUnreadablePartsAreSkippedNotLost) {
    // Gives the test a separate support folder whose log text is checked below.
    test::TempSupportFolder home;
    UserTradingContext context;
    context.orders.upsert(QStringLiteral("Binance"), live, {order("1"), order("2", OrderStatus::filled)});
    context.transactions.upsert(QStringLiteral("Coinbase"), paper, {deposit(1'700'000'000'000, "100.50")});
    Json json = context.toJson(QStringLiteral("2.3.0"));
    // The version must be the first key written.
    ASSERT_EQ(json.begin().key(), "version");

    const UserTradingContext copy = UserTradingContext::fromJson(json);
    EXPECT_EQ(copy.toJson(QStringLiteral("2.3.0")), json);

    // One broken order is skipped; the rest of its account and the other context stay.
    Json damaged = json;
    // Removing orderId makes the first Binance order unreadable; only that order is dropped, while
    // "2" and the Coinbase transaction remain.
    damaged["orders"]["items"]["Binance_0000_false"][0].erase("orderId");
    // An account value that is not a list is skipped without disturbing the other accounts.
    damaged["orders"]["items"]["Bogus_1_false"] = "not a list";
    const UserTradingContext partial = UserTradingContext::fromJson(damaged);
    EXPECT_EQ(ids(partial.orders.allItems()), QStringList{"2/filled"});
    EXPECT_EQ(partial.transactions.allItems().size(), 1u);

    // "orders" holding a list reads as no orders, the transactions intact.
    Json wrongKind = json;
    // An array where an object is expected discards all orders and logs a serialization error; the
    // transactions are unaffected.
    wrongKind["orders"] = Json::array();
    const UserTradingContext noOrders = UserTradingContext::fromJson(wrongKind);
    EXPECT_TRUE(noOrders.orders.items().empty());
    EXPECT_EQ(noOrders.transactions.allItems().size(), 1u);
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Json serialization error")));

    Json noVersion = json;
    noVersion.erase("version");
    // Unlike damaged order data, a missing version is not tolerated: the read throws.
    EXPECT_THROW(UserTradingContext::fromJson(noVersion), std::exception);
}

TEST(UserTradingContextTest, AMissingNullOrMisspeltCacheIsReportedAsAFallback) {
    test::TempSupportFolder home;
    UserTradingContext context;
    context.orders.upsert(QStringLiteral("Binance"), live, {order("1")});
    context.transactions.upsert(QStringLiteral("Coinbase"), paper, {deposit(1'700'000'000'000, "1")});
    const Json json = context.toJson(QStringLiteral("2.3.0"));
    {
        // The scope counts read issues raised while it lives; reading an undamaged document leaves
        // it clean.
        JsonReadScope scope;
        UserTradingContext::fromJson(json);
        EXPECT_TRUE(scope.isClean());
    }
    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
    };
    // A misspelt key amounts to a missing "orders", and each of the four damages must count as
    // exactly one issue.
    const Case cases[] = {
        {"misspelt", [](Json& j) { j["oreers"] = j["orders"]; j.erase("orders"); }},
        {"missing", [](Json& j) { j.erase("orders"); }},
        {"null", [](Json& j) { j["orders"] = nullptr; }},
        {"items missing", [](Json& j) { j["orders"].erase("items"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json damaged = json;
        c.damage(damaged);
        // A fresh scope per case keeps the issue counts from adding up across cases.
        JsonReadScope scope;
        const UserTradingContext read = UserTradingContext::fromJson(damaged);
        EXPECT_TRUE(read.orders.items().empty());
        EXPECT_EQ(read.transactions.allItems().size(), 1u);
        EXPECT_EQ(scope.issues(), 1);
    }
    EXPECT_TRUE(home.logText().contains(QStringLiteral("(key \"orders\")")));
}

}  // namespace
}  // namespace zt
