/*
 * Checks LogService against a temporary support folder: where the log file lies, how an error, its
 * message and its trace become lines, and the UTC and local time texts. It also checks that
 * toolkit overflow errors are dropped, and that the first write of a new run replaces the previous
 * log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "support/TestSupport.h"

using zt::LogService;

TEST(LogService, LinesAndTheirTimeForms) {
    zt::test::TempSupportFolder folder;
    EXPECT_EQ(LogService::logFilePath(), QDir(folder.path()).filePath("logs/logs.txt"));
    LogService::error(zt::ServerException(QStringLiteral("Rejected")), "Unable to connect to the backend",
                      "#0 main\n#1 start");
    // One error call with an exception, a message and a two-frame trace should give four lines:
    // two headed lines (the exception's text, then the message) and one line per frame.
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = folder.logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(" - erro] Rejected"));
    EXPECT_TRUE(lines[1].endsWith(" - erro] Unable to connect to the backend"));
    EXPECT_EQ(lines[2], "#0 main");
    EXPECT_EQ(lines[3], "#1 start");

    // 2026-12-13T20:37:35.123456Z; microseconds only when not zero.
    const qint64 micros = 1797194255123456LL;
    EXPECT_EQ(LogService::utcTimeText(micros), "2026-12-13T20:37:35.123456Z");
    // Subtracting 456 leaves whole milliseconds, so the text stops at three decimals.
    EXPECT_EQ(LogService::utcTimeText(micros - 456), "2026-12-13T20:37:35.123Z");
    EXPECT_TRUE(LogService::localTimeText(micros).endsWith(":35.123456"));
}

TEST(LogService, ToolkitOverflowIsDroppedOthersAreKept) {
    zt::test::TempSupportFolder folder;
    LogService::error(zt::ToolkitError("A RenderFlex overflowed by 12 pixels"));
    EXPECT_EQ(folder.logText(), "");
    // Only the ToolkitError type is dropped: the same text inside a std::runtime_error is written,
    // as exactly one line.
    LogService::error(std::runtime_error("A RenderFlex overflowed by 12 pixels"));
    EXPECT_EQ(folder.logText().count('\n'), 1);
}

TEST(LogService, FirstWriteOfARunReplacesThePreviousLog) {
    zt::test::TempSupportFolder folder;
    LogService::error(QStringLiteral("previous run"));
    LogService::initialize(folder.path());  // a new run
    EXPECT_TRUE(folder.logText().contains("previous run"));  // nothing logged yet: kept
    LogService::error(QStringLiteral("this run"));
    EXPECT_FALSE(folder.logText().contains("previous run"));
    EXPECT_TRUE(folder.logText().contains("this run"));
}
