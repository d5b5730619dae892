#include <gtest/gtest.h>

#include <functional>

#include "core/json/JsonRead.h"

using zt::BigFloat;
using zt::Json;
using zt::JsonFieldError;
using zt::JsonReply;

namespace {

const Json reply = Json::parse(R"({"account":{"id":"A1","cash":"1000.125","buyingPower":2000.5,"open":true},
    "orders":[{"id":"o1","qty":"2","price":10,"filled":3,"at":"2026-12-13T20:37:35.123Z"},
              {"id":7,"qty":"x","price":"10","filled":1.5,"at":"yesterday","note":null}]})");

// The message the reader raised, or "" when it did not raise.
std::string raised(const std::function<void()>& read) {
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
    for (const Case& c : cases) {
        const std::string message = raised(c.read);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
    // Elements are addressed by index too; one past the end is named.
    EXPECT_EQ(raised([&] { root.object("account").element(0); }),
              "type 'object' is not a subtype of type 'List' (key \"account\")");
    EXPECT_EQ(raised([&] { JsonReply(reply["orders"], "orders").element(2); }), "Missing element \"orders[2]\"");
}
