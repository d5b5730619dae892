#include "core/notices/NoticeBoard.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace zt {
namespace {

TEST(NoticeBoard, NewestFirstEachCauseOnceAndClearedWithItsCause) {
    NoticeBoard board;
    QSignalSpy changed(&board, &NoticeBoard::changed);
    board.raise("Binance/relay", "Binance: the relay is out of reach");
    board.raise("stream/a", "Binance: live data lost");
    board.raise("stream/b", "Binance: live data lost");
    // Two streams lost alike read as one line; the newest cause comes first.
    EXPECT_EQ(board.texts(), QStringList({"Binance: live data lost", "Binance: the relay is out of reach"}));
    EXPECT_EQ(changed.count(), 3);

    // Raised again as it stands: nothing changes. Raised again behind others: it comes first.
    board.raise("stream/b", "Binance: live data lost");
    EXPECT_EQ(changed.count(), 3);
    board.raise("Binance/relay", "Binance: the relay is out of reach");
    EXPECT_EQ(board.notices().first().key, "Binance/relay");
    EXPECT_EQ(changed.count(), 4);

    board.clear("stream/a");
    EXPECT_EQ(board.notices().size(), 2);
    board.clear("stream/b");
    board.clear("unknown");  // no such cause: no change
    EXPECT_EQ(board.texts(), QStringList({"Binance: the relay is out of reach"}));
    EXPECT_EQ(changed.count(), 6);
}

}  // namespace
}  // namespace zt
