/*
 * Tests reading assets from JSON, finding and serialising portfolio balances, and the user
 * account's name and sign-in provider. Bad list entries are skipped, and each skip adds one "Json
 * serialization error" line to the log that TempSupportFolder captures. Round trips must rebuild
 * both the same value and the same text.
 */
#include <gtest/gtest.h>

#include "core/json/JSonSupport.h"
#include "models/assets/AbstractAsset.h"
#include "models/portfolios/Portfolio.h"
#include "models/user/UserAccount.h"
#include "support/TestSupport.h"

using namespace zt;

// A "type" of "crypto" gives a CryptoAsset. "forex", null or any other text gives a CurrencyAsset.
TEST(AbstractAssetTest, KindFollowsTheTypeText) {
    const Json crypto = Json::parse(R"({"code":"BTC","symbol":"₿","name":"Bitcoin","image":"btc.png","type":"crypto"})");
    const AssetPtr btc = AbstractAsset::fromJson(crypto);
    ASSERT_NE(dynamic_cast<const CryptoAsset*>(btc.get()), nullptr);
    EXPECT_EQ(btc->toJson().dump(), crypto.dump());
    EXPECT_EQ(btc->toString(), "Currency(code: BTC, symbol: ₿)");

    const std::string usdText = R"({"code":"EUR","symbol":"€","name":"Euro","image":"","type":"forex","exchgRateToUSD":1.0})";
    // Each variant writes back the original usdText with "type":"forex". A currency asset
    // therefore always serialises as forex, and the integer rate 1 comes back as 1.0.
    for (const char* type : {"\"forex\"", "null", "\"other\""}) {
        Json j = Json::parse(usdText);
        j["type"] = Json::parse(type);
        j["exchgRateToUSD"] = 1;  // an integer rate reads as the real 1.0
        const auto asset = std::dynamic_pointer_cast<const CurrencyAsset>(AbstractAsset::fromJson(j));
        ASSERT_NE(asset, nullptr) << type;
        EXPECT_EQ(asset->exchgRateToUSD, 1.0);
        EXPECT_EQ(asset->toJson().dump(), usdText);
    }
}

// A missing exchgRateToUSD or a number where name needs text throws JsonFieldError. In a list,
// each bad entry is dropped and logged.
TEST(AbstractAssetTest, MissingValuesFailAndAListKeepsTheRest) {
    zt::test::TempSupportFolder folder;
    Json noRate = Json::parse(R"({"code":"EUR","symbol":"€","name":"Euro","image":"","type":"forex"})");
    EXPECT_THROW(AbstractAsset::fromJson(noRate), JsonFieldError);
    Json numberName = Json::parse(R"({"code":"BTC","symbol":"B","name":7,"image":"","type":"crypto"})");
    EXPECT_THROW(AbstractAsset::fromJson(numberName), JsonFieldError);

    Json good = noRate;
    good["exchgRateToUSD"] = 1.08;
    // Of four entries, the two good ones are kept and the two bad ones are logged once each.
    const auto list = AbstractAsset::listFromJson(Json::array({good, noRate, numberName, good}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(folder.logText().count("Json serialization error"), 2);
}

TEST(PortfolioTest, FindingABalance) {
    Portfolio p;
    // Two entries could match "usd": " USD" with 500 free and "usd" with 9 free.
    p.balances = {{.asset = "BTC", .free = 1}, {.asset = " USD", .free = 500, .locked = 20}, {.asset = "usd", .free = 9}};
    struct Case {
        const char* code;
        std::optional<double> free;
    };
    // " usd  " finds the " USD" entry (500), not the later "usd" one (9). Codes are therefore
    // compared trimmed and without case, and the first match wins. Empty and blank codes find
    // nothing.
    for (const Case& c : {Case{" usd  ", 500}, Case{"BTC", 1}, Case{"", std::nullopt}, Case{"   ", std::nullopt},
                          Case{"ETH", std::nullopt}}) {
        const auto b = p.getBalance(c.code);
        EXPECT_EQ(b.has_value(), c.free.has_value()) << c.code;
        if (b && c.free) {
            EXPECT_EQ(b->free, *c.free) << c.code;
        }
    }
    EXPECT_EQ(Portfolio().getBalance("USD"), std::nullopt);
}

// The indented text must parse back to an equal portfolio and serialise again to the same text. In
// compact form, fields keep the order name, id, isPaper, balances, and doubles always show a
// fraction or exponent (1000.0, 1e-08).
TEST(PortfolioTest, PortfolioWithBalancesRoundTripsToIdenticalText) {
    const Portfolio p{.name = "Paper account",
                      .id = "PA-1234",
                      .isPaper = true,
                      .balances = {{.asset = "USD", .free = 1000.0, .locked = 0.0, .uuid = "b-1"},
                                   {.asset = "BTC", .free = 0.125, .locked = 1e-8, .uuid = ""}}};
    const std::string text = p.toJson().dump(2);
    const Portfolio read = Portfolio::fromJson(Json::parse(text));
    EXPECT_EQ(read, p);
    EXPECT_EQ(read.toJson().dump(2), text);
    EXPECT_EQ(p.toJson().dump(),
              R"({"name":"Paper account","id":"PA-1234","isPaper":true,"balances":[)"
              R"({"asset":"USD","free":1000.0,"locked":0.0,"uuid":"b-1"},)"
              R"({"asset":"BTC","free":0.125,"locked":1e-08,"uuid":""}]})");
}

// Of three balances, the one with text for "free" and the one with no "asset" are each skipped and
// logged. The valid one is kept with its uuid, and its integer 5 is written back as 5.0.
TEST(PortfolioTest, ABadBalanceIsSkipped) {
    zt::test::TempSupportFolder folder;
    const Json j = Json::parse(R"({"name":"A","id":"1","isPaper":false,"balances":[
        {"asset":"USD","free":5,"locked":0,"uuid":"x"},{"asset":"EUR","free":"lots","locked":0},{"free":1,"locked":0}]})");
    const Portfolio p = Portfolio::fromJson(j);
    ASSERT_EQ(p.balances.size(), 1u);
    EXPECT_EQ(p.balances[0].free, 5.0);
    EXPECT_EQ(p.balances[0].toJson().dump(), R"({"asset":"USD","free":5.0,"locked":0.0,"uuid":"x"})");
    EXPECT_EQ(folder.logText().count("Json serialization error"), 2);
}

// The name comes from the "display_name" key of userMetadata. With no metadata, or metadata
// without that key, it is "Anonymous".
TEST(UserAccountTest, DisplayName) {
    EXPECT_EQ(UserAccount(BackendUser{}).displayName(), "Anonymous");
    EXPECT_EQ(UserAccount(BackendUser{.userMetadata = Json{{"avatar", "a.png"}}}).displayName(), "Anonymous");
    EXPECT_EQ(UserAccount(BackendUser{.userMetadata = Json{{"display_name", "Ada"}}}).displayName(), "Ada");
}

// The identity with the latest update time wins. On a tie, the earlier one in the list wins (apple
// over discord). An identity without a time never wins, and "linkedin_oidc" maps to linkedin. If
// the winning provider has no AuthenticationProvider value (github, facebook), the result is
// empty.
TEST(UserAccountTest, ProviderOfTheLastUpdatedIdentity) {
    const auto at = [](const char* iso) { return QDateTime::fromString(iso, Qt::ISODate); };
    struct Case {
        std::vector<UserIdentity> identities;
        std::optional<AuthenticationProvider> expected;
    };
    const Case cases[] = {
        {{{"email", at("2023-05-01T00:00:00Z")}, {"google", at("2024-05-01T00:00:00Z")}}, AuthenticationProvider::google},
        {{{"google", at("2024-05-01T00:00:00Z")}, {"email", at("2023-05-01T00:00:00Z")}}, AuthenticationProvider::google},
        {{{"apple", at("2024-05-01T00:00:00Z")}, {"discord", at("2024-05-01T00:00:00Z")}}, AuthenticationProvider::apple},
        {{{"linkedin_oidc", at("2024-01-01T00:00:00Z")}, {"twitter", std::nullopt}}, AuthenticationProvider::linkedin},
        {{{"github", at("2024-01-01T00:00:00Z")}}, std::nullopt},
        {{{"facebook", std::nullopt}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        UserAccount account(BackendUser{.identities = c.identities});
        EXPECT_EQ(account.authProvider(), c.expected);
    }
    // With no identities there is no provider, and identityUpdatedAt still returns a fixed time
    // rather than failing.
    UserAccount noList(BackendUser{});
    EXPECT_EQ(noList.authProvider(), std::nullopt);
    EXPECT_EQ(noList.identityUpdatedAt().toMSecsSinceEpoch(), -8640000000000000LL);

    UserAccount account(BackendUser{.identities = cases[0].identities});
    // authProvider() is called before identity() and identityUpdatedAt() are read. Those then
    // return the chosen google identity and its time.
    account.authProvider();
    EXPECT_EQ(account.identity()->provider, "google");
    EXPECT_EQ(account.identityUpdatedAt(), at("2024-05-01T00:00:00Z"));
}
