/*
 * Checks how AccessTokenResponse reads an OAuth 2 token reply: when it counts as valid, the
 * default and case-blind token type, splitting of scope text, which expiry field wins and the
 * 30-second refresh margin, and how redactedText strips secrets. Ends with TokenStorage's helpers
 * that turn a scope list into a storage key.
 */
#include <gtest/gtest.h>

#include "services/brokers/auth_oauth2/base/OAuth2Response.h"
#include "services/brokers/auth_oauth2/base/TokenStorage.h"
#include "support/QtPrinters.h"

using namespace zt;

TEST(AccessTokenResponse, ValidityDecidesWhetherAnyGetterAnswers) {
    struct Case {
        const char* name;
        Json reply;
        bool valid;
    };
    // A reply is valid unless it has an http_status_code or a non-empty error; an empty error
    // string counts as none.
    const Case cases[] = {
        {"no status and no error", Json{{"access_token", "a"}}, true},
        {"empty error", Json{{"access_token", "a"}, {"error", ""}}, true},
        {"status 400", Json{{"access_token", "a"}, {"http_status_code", 400}, {"refresh_token", "r"}}, false},
        {"an error", Json{{"access_token", "a"}, {"error", "invalid_grant"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AccessTokenResponse token(c.reply);
        EXPECT_EQ(token.isValid(), c.valid);
        EXPECT_EQ(token.accessToken().has_value(), c.valid);
        EXPECT_EQ(token.tokenType().has_value(), c.valid);
        // An invalid reply answers nothing, even when it holds a refresh token.
        EXPECT_FALSE(!c.valid && (token.hasRefreshToken() || token.scope() || token.isBearer()));
    }
    // The status code stays readable on an invalid reply, so callers can still see why it failed.
    EXPECT_EQ(AccessTokenResponse(Json{{"http_status_code", 400}}).httpStatusCode(), 400);
}

TEST(AccessTokenResponse, TypeDefaultsToBearerAndComparesWithoutCase) {
    // A reply without token_type is taken as Bearer.
    EXPECT_EQ(AccessTokenResponse(Json{{"access_token", "a"}}).tokenType(), QStringLiteral("Bearer"));
    EXPECT_TRUE(AccessTokenResponse(Json{{"token_type", "bEaReR"}}).isBearer());
    EXPECT_FALSE(AccessTokenResponse(Json{{"token_type", "MAC"}}).isBearer());
}

TEST(AccessTokenResponse, ScopeTextIsSplitAtSpacesAndCommasAndListsStayLists) {
    struct Case {
        Json scope;
        QStringList expected;
    };
    const Case cases[] = {
        {"read write,trade", {"read", "write", "trade"}},
        {"read, write", {"read", "", "write"}},
        {Json::array({"a b", "c"}), {"a b", "c"}},
    };
    for (const Case& c : cases) {
        const AccessTokenResponse token(Json{{"scope", c.scope}});
        EXPECT_EQ(token.scope(), c.expected);
        Json list = Json::array();
        for (const QString& s : c.expected) list.push_back(s.toStdString());
        EXPECT_EQ(token.toMap()["scope"], list);
    }
    // With no scope in the reply, toMap gives null rather than an empty list.
    EXPECT_EQ(AccessTokenResponse(Json::object()).toMap()["scope"], nullptr);
}

TEST(AccessTokenResponse, ExpiryPrefersExpirationDateAndRefreshesUnderThirtySeconds) {
    // expired_at is in seconds and its fraction is dropped: 1700000000.9 becomes 1700000000000 ms;
    // expiration_date, in milliseconds, wins when both are given.
    EXPECT_EQ(AccessTokenResponse(Json{{"expired_at", 1700000000}}).expirationDate()->toMSecsSinceEpoch(),
              1700000000000);
    EXPECT_EQ(AccessTokenResponse(Json{{"expired_at", 1700000000.9}}).expirationDate()->toMSecsSinceEpoch(),
              1700000000000);
    EXPECT_EQ(AccessTokenResponse(Json{{"expired_at", 1}, {"expiration_date", 1700000000123}})
                  .expirationDate()->toMSecsSinceEpoch(),
              1700000000123);

    const qint64 now = 1'700'000'000'000;
    struct Case {
        qint64 leftMs;
        bool refresh;
    };
    // A refresh is needed with under 30000 ms left: 29999 refreshes, 30000 does not, and an
    // already passed expiry (-5000) does.
    for (const Case c : {Case{29'000, true}, Case{29'999, true}, Case{30'000, false}, Case{31'000, false},
                         Case{-5'000, true}}) {
        SCOPED_TRACE(c.leftMs);
        EXPECT_EQ(AccessTokenResponse(Json{{"expiration_date", now + c.leftMs}}).refreshNeeded(now), c.refresh);
    }
    // A reply with no expiry never asks for a refresh.
    EXPECT_FALSE(AccessTokenResponse(Json{{"access_token", "a"}}).refreshNeeded(now));
}

TEST(AccessTokenResponse, RedactedTextDropsTokensAndCodesAtAnyDepth) {
    const Json reply{{"access_token", "secret-a"}, {"error", "x"}, {"nested", {{"refresh_token", "secret-r"}, {"code", "c-1"}}}};
    // access_token, refresh_token and code are dropped at every depth, so "nested" is left as an
    // empty object while "error" stays.
    EXPECT_EQ(redactedText(reply), QStringLiteral(R"({"error":"x","nested":{}})"));
    EXPECT_EQ(redactedText(QStringLiteral(R"({"code":"c-1","message":"m"})")), QStringLiteral(R"({"message":"m"})"));
    // Text that is not JSON comes back unchanged.
    EXPECT_EQ(redactedText(QStringLiteral("plain text")), QStringLiteral("plain text"));
}

TEST(TokenStorage, ScopeKeyDropsBlankScopesAndSortsByLowerCase) {
    // Blank scopes are dropped and the rest sorted by lower case, so "Read" comes before "write",
    // joined with "__".
    EXPECT_EQ(TokenStorage::getScopeKey({"write", "Read", ""}), QStringLiteral("Read__write"));
    // When no scope is left, the key is "_default_".
    EXPECT_EQ(TokenStorage::getScopeKey({"  ", ""}), QStringLiteral("_default_"));
    EXPECT_EQ(TokenStorage::getScopeKey({}), QStringLiteral("_default_"));
    // Only entries that are blank after trimming are dropped; the spaces around " a " are kept.
    EXPECT_EQ(TokenStorage::clearScopes({" a ", " "}), (QStringList{" a "}));
}
