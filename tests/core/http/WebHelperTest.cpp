/*
 * Tests WebHelper's query building and HMAC-SHA256 signing. buildUri joins the base, the path and
 * the parameters, in the given order, into a percent-encoded query. With a secret, it appends the
 * lowercase hex HMAC of exactly that query under the given parameter name. One test checks a fixed
 * query against a fixed signature, one checks the shape of URLs with and without a secret, and one
 * checks that reserved characters are encoded before signing.
 */
#include "core/http/WebHelper.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace zt {
namespace {

TEST(WebHelperTest, SignsBinancePublicExample) {
    const QString secret = "NhqMdurVZNhDcYAxH3XZu3Mcz5G0HFvS2l1XCnSvHtJF41MWplbaD0D1H7pFTf7v";
    const WebHelper::Params params = {{"symbol", "LTCBTC"}, {"side", "BUY"},        {"type", "LIMIT"},
                                      {"timeInForce", "GTC"}, {"quantity", "1"},    {"price", "0.1"},
                                      {"recvWindow", "5000"},  {"timestamp", "1499827319559"}};
    const QString query =
        "symbol=LTCBTC&side=BUY&type=LIMIT&timeInForce=GTC&quantity=1&price=0.1&recvWindow=5000"
        "&timestamp=1499827319559";
    const QString signature = "c8db56825ae71d6d79447849e617115f4a920fa2acdcab2b053c4b2838bd6b71";

    // The signature is the hex HMAC-SHA256 of the query text, keyed by the secret.
    EXPECT_EQ(WebHelper::hmacSha256Hex(secret, query), signature);
    // The params keep their listed order, so the signed query matches the text above character for
    // character, and the signature comes last.
    const QUrl url = WebHelper::buildUri("https://api.binance.com", "/api/v3/order", params, secret, "signature");
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              "https://api.binance.com/api/v3/order?" + query + "&signature=" + signature);
}

TEST(WebHelperTest, BuildsQueriesWithAndWithoutSecret) {
    // 64 lowercase hex digits: a 32-byte SHA-256 digest.
    const QRegularExpression hex64("^[0-9a-f]{64}$");
    struct Case {
        WebHelper::Params params;
        std::optional<QString> secret;
        QString paramName;
        QString expectedPrefix;  // the whole URL when there is no secret
    };
    // Empty params still leave the trailing "?".
    const std::vector<Case> cases = {
        {{}, std::nullopt, "secret", "http://h/p?"},
        {{{"a", "1"}, {"b", "x"}}, std::nullopt, "secret", "http://h/p?a=1&b=x"},
        {{{"a", "1"}, {"b", "x"}}, QString("k"), "signature", "http://h/p?a=1&b=x&signature="},
        {{{"a", "1"}, {"b", "x"}}, QString("k"), "secret", "http://h/p?a=1&b=x&secret="},
    };
    for (const auto& c : cases) {
        const QString url = WebHelper::buildUri("http://h", "/p", c.params, c.secret, c.paramName)
                                .toString(QUrl::FullyEncoded);
        if (!c.secret) {
            EXPECT_EQ(url, c.expectedPrefix);
            continue;
        }
        ASSERT_TRUE(url.startsWith(c.expectedPrefix)) << url.toStdString();
        // Everything after the prefix must be the signature alone.
        EXPECT_TRUE(hex64.match(url.mid(c.expectedPrefix.size())).hasMatch()) << url.toStdString();
    }
}

// Values with reserved characters cannot change the query's structure, and the signature
// covers exactly the query the URL carries.
TEST(WebHelperTest, EncodesReservedCharactersAndSignsTheSentQuery) {
    const WebHelper::Params params = {{"note", "a&b=c d+e/é%"}, {"k y", "#1"}};
    const QUrl url = WebHelper::buildUri("http://h", "/p", params, QString("s3cret"), "signature");
    ASSERT_TRUE(url.isValid());
    const QString query = url.query(QUrl::FullyEncoded);
    // The signature is appended last, so the last "&signature=" separates it from the signed part.
    // 11 is the length of "&signature=".
    const int split = query.lastIndexOf("&signature=");
    ASSERT_GT(split, 0);
    const QString signedPart = query.left(split);
    // Every reserved character in keys and values is percent-encoded, and é is encoded as its
    // UTF-8 bytes, so no value can add a pair or end the query.
    EXPECT_EQ(signedPart, "note=a%26b%3Dc%20d%2Be%2F%C3%A9%25&k%20y=%231");
    EXPECT_EQ(query.mid(split + 11), WebHelper::hmacSha256Hex("s3cret", signedPart));
    // The encoded URL carries the query exactly as it was signed.
    EXPECT_EQ(QString::fromLatin1(url.toEncoded()), "http://h/p?" + query);
}

}  // namespace
}  // namespace zt
