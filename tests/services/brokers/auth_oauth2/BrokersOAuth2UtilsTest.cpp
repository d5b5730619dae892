/*
 * Checks BrokersOAuth2Utils: the S256 code challenge against the published example and against
 * openssl output for random verifiers, and randomText's alphabet, length and variation.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "services/brokers/auth_oauth2/BrokersOAuth2Utils.h"
#include "support/QtPrinters.h"

using namespace zt;

TEST(BrokersOAuth2Utils, CodeChallengeFollowsRfc7636) {
    // RFC 7636, appendix B.
    EXPECT_EQ(BrokersOAuth2Utils::generateCodeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));

    // Each verifier goes through a shell pipeline that takes the SHA-256 digest, base64url-encodes
    // it and strips the '=' padding. The test needs bash, openssl and basenc on the PATH.
    for (int i = 0; i < 20; ++i) {
        const QString verifier = BrokersOAuth2Utils::randomText(80);
        QProcess openssl;
        openssl.start(QStringLiteral("bash"),
                      {QStringLiteral("-c"), QStringLiteral("openssl dgst -sha256 -binary | basenc --base64url | tr -d =")});
        ASSERT_TRUE(openssl.waitForStarted());
        openssl.write(verifier.toUtf8());
        openssl.closeWriteChannel();
        ASSERT_TRUE(openssl.waitForFinished());
        const QString expected = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
        EXPECT_EQ(BrokersOAuth2Utils::generateCodeChallenge(verifier), expected);
        // A 32-byte digest in unpadded base64url takes 43 characters.
        EXPECT_EQ(expected.size(), 43);
    }
}

TEST(BrokersOAuth2Utils, RandomTextIsLettersAndDigitsAndDiffersEachTime) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]{80}$"));
    const QString first = BrokersOAuth2Utils::randomText(80);
    EXPECT_TRUE(allowed.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, BrokersOAuth2Utils::randomText(80));
    EXPECT_EQ(BrokersOAuth2Utils::randomText(25).size(), 25);
}
