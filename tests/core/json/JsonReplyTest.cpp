/*
 * Tests JsonReply, a read-only view of a parsed reply that carries the path of the value it wraps,
 * such as orders[1].price. Typed accessors return the value or throw a JsonFieldError whose
 * message names the mismatch or missing key with that path. The optional and lenient forms give
 * none for null or missing values, and the lenient ones also do so for another kind. The static
 * parse functions throw a ServerException naming the peer when the body is not JSON or not the
 * expected shape.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>

#include "core/json/JsonRead.h"
#include "core/result/ServerException.h"

using zt::BigFloat;
using zt::Json;
using zt::JsonFieldError;
using zt::JsonReply;

namespace {

// Every field of order 1 except note holds a value of the wrong type or unreadable text, and note
// is null.
const Json reply = Json::parse(R"({"account":{"id":"A1","cash":"1000.125","buyingPower":2000.5,"open":true},
    "orders":[{"id":"o1","qty":"2","price":10,"filled":3,"at":"2026-12-13T20:37:35.123Z"},
              {"id":7,"qty":"x","price":"10","filled":1.5,"at":"yesterday","note":null}]})");

// The message the reader raised, or "" when it did not raise.
std::string raised(const std::function<void()>& read) {
    // Only JsonFieldError is caught; any other exception leaves this helper and fails the test.
    try {
        read();
    } catch (const JsonFieldError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(JsonReply, ReadsTheFieldsOfAWellFormedReply) {
    const JsonReply root(reply);
    const JsonReply account = root.object("account");
    EXPECT_EQ(account.text("id"), "A1");
    EXPECT_EQ(account.decimal("cash"), BigFloat::parse("1000.125"));
    // decimal also accepts a JSON number, while number refuses a text, as the cases below show.
    EXPECT_EQ(account.decimal("buyingPower"), BigFloat::parse("2000.5"));
    EXPECT_EQ(account.number("buyingPower"), 2000.5);
    EXPECT_TRUE(account.boolean("open"));

    const auto orders = root.list("orders");
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].integer("filled"), 3);
    EXPECT_EQ(orders[0].dateTime("at").toMSecsSinceEpoch(),
              QDateTime::fromString("2026-12-13T20:37:35.123Z", Qt::ISODateWithMs).toMSecsSinceEpoch());
    // Null and missing are none for the optional forms; present values are read.
    EXPECT_EQ(orders[1].optionalText("note"), std::nullopt);
    EXPECT_EQ(orders[1].optionalText("missing"), std::nullopt);
    EXPECT_EQ(orders[0].optionalNumber("price"), 10.0);
    // has treats a key whose value is null as absent.
    EXPECT_FALSE(orders[1].has("note"));
    EXPECT_TRUE(orders[1].has("qty"));
}

TEST(JsonReply, AWrongTypeIsRefusedWithTheFieldsPath) {
    const JsonReply root(reply);
    struct Case {
        const char* what;
        std::function<void()> read;
        std::string message;
    };
    // Some cases match only the key path, not the type wording. The missing-key case is caught as
    // a JsonFieldError too, with its own message.
    const Case cases[] = {
        {"text given a number", [&] { root.list("orders")[1].text("id"); },
         "type 'number' is not a subtype of type 'String' (key \"orders[1].id\")"},
        {"integer given a real", [&] { root.list("orders")[1].integer("filled"); }, "(key \"orders[1].filled\")"},
        {"number given a text", [&] { root.list("orders")[1].number("price"); },
         "type 'string' is not a subtype of type 'double' (key \"orders[1].price\")"},
        {"boolean given a text", [&] { root.object("account").boolean("id"); },
         "type 'string' is not a subtype of type 'bool' (key \"account.id\")"},
        {"decimal that is no number", [&] { root.list("orders")[1].decimal("qty"); },
         "Invalid decimal \"x\" (key \"orders[1].qty\")"},
        {"date that is no date", [&] { root.list("orders")[1].dateTime("at"); }, "(key \"orders[1].at\")"},
        {"map given a list", [&] { root.object("orders"); },
         "type 'array' is not a subtype of type 'Map' (key \"orders\")"},
        {"list given a map", [&] { root.list("account"); },
         "type 'object' is not a subtype of type 'List' (key \"account\")"},
        {"missing key", [&] { root.list("orders")[0].text("side"); }, "Missing key \"orders[0].side\""},
        {"optional of another type", [&] { root.list("orders")[1].optionalText("id"); }, "(key \"orders[1].id\")"},
    };
    // find only checks that the expected text is part of the message, so the full message may say
    // more.
    for (const Case& c : cases) {
        const std::string message = raised(c.read);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
    // Elements are addressed by index too; one past the end is named.
    EXPECT_EQ(raised([&] { root.object("account").element(0); }),
              "type 'object' is not a subtype of type 'List' (key \"account\")");
    // The constructor's second argument sets the path; with two elements, index 2 is one past the
    // end.
    EXPECT_EQ(raised([&] { JsonReply(reply["orders"], "orders").element(2); }), "Missing element \"orders[2]\"");
}

TEST(JsonReply, ABodyThatIsNotJsonOrOfTheWrongShapeIsAMalformedReply) {
    const QString peer = QStringLiteral("Broker");
    const auto failure = [](const std::function<void()>& parse) {
        try {
            parse();
        } catch (const zt::ServerException& e) {
            return e.toString();
        }
        return QString();
    };
    EXPECT_TRUE(failure([&] { JsonReply::parse(QByteArray("<html>maintenance</html>"), peer); })
                    .startsWith("Malformed reply from Broker: "));
    // A number beyond a double is refused, not read as infinity.
    EXPECT_TRUE(failure([&] { JsonReply::parse(QByteArray("{\"qty\": 1e400}"), peer); })
                    .startsWith("Malformed reply from Broker: "));
    // parseObject and parseList add a shape check after parsing, each with a fixed message.
    EXPECT_EQ(failure([&] { JsonReply::parseObject(QByteArray("[1]"), peer); }),
              "Malformed reply from Broker: an object was expected");
    EXPECT_EQ(failure([&] { JsonReply::parseList(QByteArray("{}"), peer); }),
              "Malformed reply from Broker: a list was expected");
    EXPECT_EQ(JsonReply::parseList(QByteArray("[1, 2]"), peer).size(), 2u);
}

TEST(JsonReply, ExchangeFormsAreReadAndRefusedAsTheyArrive) {
    const Json record = Json::parse(R"({"id":11,"client":"c-1","price":"0.25","bad":"12,5","size":2.5,
        "at":1700000000000,"half":1.5,"huge":1e20,"open":true,"note":7,"fills":null,"legs":[{"p":"1"}]})");
    const JsonReply read(record);
    // Ids come as numbers or texts; amounts as texts.
    EXPECT_EQ(read.idText("id"), "11");
    EXPECT_EQ(read.idText("client"), "c-1");
    EXPECT_EQ(read.numberText("price"), 0.25);
    // numberText refuses both "12,5" and the plain number 2.5, with the same message.
    EXPECT_EQ(raised([&] { read.numberText("bad"); }), "Invalid double");
    EXPECT_EQ(raised([&] { read.numberText("size"); }), "Invalid double");
    // optionalDecimal reads the amount from text and gives none for null.
    EXPECT_EQ(read.optionalDecimal("price"), BigFloat::parse("0.25"));
    EXPECT_EQ(read.optionalDecimal("fills"), std::nullopt);
    // Times in milliseconds: whole and within the dates scripts hold, else none; optionalTime refuses.
    EXPECT_EQ(read.milliseconds("at"), 1700000000000);
    // 1.5 is not whole and 1e20 lies beyond the range, so both give none instead of raising.
    EXPECT_EQ(read.milliseconds("half"), std::nullopt);
    EXPECT_EQ(read.milliseconds("huge"), std::nullopt);
    // optionalTime turns the millisecond count into a date-time and gives none for null.
    EXPECT_EQ(read.optionalTime("at")->toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(read.optionalTime("fills"), std::nullopt);
    EXPECT_NE(raised([&] { read.optionalTime("huge"); }).find("(key \"huge\")"), std::string::npos);
    // The lenient forms give none for a value of another kind; the strict ones refuse it.
    EXPECT_EQ(read.flag("open"), true);
    EXPECT_EQ(read.flag("note"), std::nullopt);
    EXPECT_EQ(read.numberOrNone("size"), 2.5);
    EXPECT_EQ(read.numberOrNone("price"), std::nullopt);
    EXPECT_EQ(read.textOrNone("note"), std::nullopt);
    // A null list reads as empty, while a value that is not a list raises with its key.
    EXPECT_TRUE(read.optionalList("fills").empty());
    EXPECT_EQ(read.optionalList("legs")[0].numberText("p"), 1.0);
    EXPECT_NE(raised([&] { read.optionalList("price"); }).find("(key \"price\")"), std::string::npos);
    EXPECT_FALSE(read.optionalObject("fills").has_value());
    // idLabel formats the id for messages with a leading space, or gives empty text when the
    // record has no id.
    EXPECT_EQ(JsonReply(Json::parse(R"({"id":"o-9","x":1})")).idLabel(), " (id o-9)");
    EXPECT_EQ(JsonReply(Json::parse(R"({"x":1})")).idLabel(), "");
}

TEST(JsonReply, AMissingFieldCarriesItsPath) {
    const JsonReply root(reply);
    try {
        // object on a missing key throws JsonMissingField, which exposes the path apart from the
        // message.
        root.list("orders")[1].object("fee");
        ADD_FAILURE() << "accepted";
    } catch (const zt::JsonMissingField& e) {
        EXPECT_EQ(e.path(), "orders[1].fee");
        EXPECT_STREQ(e.what(), "Missing key \"orders[1].fee\"");
    }
}
