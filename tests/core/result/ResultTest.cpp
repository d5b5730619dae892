/*
 * Checks Result's two states through fold and map, its equality, and the text forms of
 * ServerException. A failure carries only a message, and map passes it through unchanged.
 */
#include <gtest/gtest.h>

#include "core/result/Result.h"
#include "core/result/ServerException.h"

using zt::FailureResult;
using zt::Result;
using zt::SuccessResult;

TEST(Result, FoldMapAndEquality) {
    const Result<int> ok = SuccessResult<int>{2};
    const Result<int> bad = FailureResult{QStringLiteral("No chart")};
    // fold calls the first function on a success and the second on a failure, so 2 becomes 20 here
    // while the failure yields its message.
    EXPECT_EQ(ok.fold([](int v) { return v * 10; }, [](const QString&) { return -1; }), 20);
    EXPECT_EQ(bad.fold([](int) { return QString(); }, [](const QString& m) { return m; }), "No chart");

    const Result<QString> mapped = ok.map([](int v) { return QString::number(v); });
    EXPECT_EQ(mapped, Result<QString>::success(QStringLiteral("2")));

    bool called = false;
    // Mapping a failure never calls the function, so called stays false and the message survives
    // into the new Result type.
    const Result<QString> mappedFailure = bad.map([&](int) { called = true; return QString(); });
    EXPECT_FALSE(called);
    EXPECT_EQ(mappedFailure.message(), "No chart");

    EXPECT_EQ(bad, Result<int>::failure(QStringLiteral("No chart")));
    EXPECT_NE(ok, Result<int>::failure(QStringLiteral("2")));
    // A FailureResult hashes the same as its message string.
    EXPECT_EQ(std::hash<FailureResult>()(FailureResult{"x"}), qHash(QStringLiteral("x")));
}

TEST(ServerException, TextForm) {
    EXPECT_EQ(zt::ServerException().toString(), "ServerException");
    EXPECT_STREQ(zt::ServerException().what(), "ServerException");
    EXPECT_EQ(zt::ServerException(QStringLiteral("Rejected")).toString(), "Rejected");
}
