/*
 * Drives HttpResponseParser with raw reply bytes fed in pieces. The parse helper builds a parser
 * with a HEAD flag and size limits, feeds it slices until it takes fewer bytes than offered,
 * optionally signals the peer's close with finish(), then copies the parser's state into Parsed.
 * The tests check several things: a whole reply parses the same whatever the piece size, and each
 * framing or syntax fault reports its own error and never keeps the connection. They also check
 * that head and body sizes are bounded, and that bytes after a complete reply are left untaken for
 * the caller.
 */
#include "core/http/HttpResponseParser.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using Error = HttpResponseParser::Error;

// Feeds the bytes in pieces of the given size (0: all at once), then, when asked, the close.
struct Parsed {
    bool complete = false;
    Error error = Error::none;
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    bool keepAlive = false;
    // taken adds up what feed() reported taking, so tests can compare it with the input size and
    // see where the reply ended.
    qsizetype taken = 0;
};

Parsed parse(const QByteArray& bytes, qsizetype piece = 0, bool close = false, bool head = false,
             HttpResponseLimits limits = {}) {
    HttpResponseParser parser(head, limits);
    Parsed out;
    // The max with 1 keeps the step above zero, so pos always advances.
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(bytes.size(), 1);
    for (qsizetype pos = 0; pos < bytes.size(); pos += step) {
        const qsizetype size = std::min(step, bytes.size() - pos);
        const qsizetype taken = parser.feed(QByteArrayView(bytes).sliced(pos, size));
        out.taken += taken;
        // Taking fewer bytes than offered means the reply is complete or has failed. Nothing
        // further is fed, and the leftover stays out of taken.
        if (taken < size) break;
    }
    // finish() stands for the peer closing the connection. It completes a body that runs until the
    // close, and turns an unfinished reply into a noReply or cutShort error.
    if (close) parser.finish();
    out.complete = parser.isComplete();
    out.error = parser.error();
    out.status = parser.statusCode();
    out.headers = parser.headers();
    out.body = parser.body();
    out.keepAlive = parser.keepsConnection();
    return out;
}

// Every whole reply reads the same in one piece, byte by byte and in pieces of seven.
TEST(HttpResponseParser, WellFramedRepliesReadTheSameInAnyPieces) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int status;
        QByteArray body;
        bool keepAlive;
        bool head = false;
        bool needsClose = false;
    };
    // The expectations show that repeated equal lengths are accepted and that chunk extensions and
    // trailers are read and dropped. Interim 1xx replies are skipped for the final one. HEAD, 204
    // and 304 replies end after the head whatever their framing headers say. Connection tokens are
    // matched without case inside a list.
    const std::vector<Case> cases = {
        {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello", true},
        {"no reason phrase", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", 404, "", true},
        {"empty reason phrase", "HTTP/1.1 503 \r\ncontent-length: 2\r\n\r\nno", 503, "no", true},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2, 2\r\n\r\nok", 200, "ok", true},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5;name=\"v\"\r\nhello\r\n6 ; x\r\n world\r\n"
         "00\r\nX-Checksum: 1\r\n\r\n",
         200, "hello world", true},
        {"chunk sizes in upper case hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
         200, "0123456789", true},
        {"interim replies first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx",
         201, "x", true},
        {"HEAD keeps no body despite its length", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", 200, "", true, true},
        {"204 without body", "HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n", 204, "", true},
        {"304 without body", "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n", 304, "", true},
        {"connection close", "HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 1\r\n\r\nx", 200, "x", false},
        {"HTTP/1.0 closes by default", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx", 200, "x", false},
        {"HTTP/1.0 kept alive", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nx", 200, "x", true},
        {"body until the close", "HTTP/1.1 200 OK\r\nServer: t\r\n\r\nall of it", 200, "all of it", false, false, true},
        {"folded header line", "HTTP/1.1 200 OK\r\nX-Long: a\r\n  b\r\nContent-Length: 0\r\n\r\n", 200, "", true},
    };
    for (const Case& c : cases) {
        // Pieces of one byte split every token, CRLF included. Pieces of seven put the edges at
        // unaligned points. Every piece size must take exactly the whole input.
        for (qsizetype piece : {0, 1, 7}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            const Parsed p = parse(c.bytes, piece, c.needsClose, c.head);
            ASSERT_TRUE(p.complete) << int(p.error);
            EXPECT_EQ(p.status, c.status);
            EXPECT_EQ(p.body, c.body);
            EXPECT_EQ(p.keepAlive, c.keepAlive);
            EXPECT_EQ(p.taken, c.bytes.size());
        }
    }
    const Parsed folded = parse("HTTP/1.1 200 OK\r\nX-Long: a\r\n  b\r\nContent-Length: 0\r\n\r\n");
    // A folded continuation line is joined to its header with a single space, and lookup ignores
    // case.
    EXPECT_EQ(findHttpHeader(folded.headers, "x-long"), QByteArray("a b"));
}

TEST(HttpResponseParser, FramingAndSyntaxFaultsFailTheReply) {
    struct Case {
        const char* name;
        QByteArray bytes;
        Error error;
        bool close = false;
    };
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The expectations show that a close before any byte gives noReply, while a close after any
    // byte gives cutShort, even after a complete interim reply. A 101 is reported as an upgrade
    // rather than parsed as a reply.
    const std::vector<Case> cases = {
        {"not HTTP", "HTTP/2 200 OK\r\n\r\n", Error::badStatusLine},
        {"status of one digit", "HTTP/1.1 4 Status\r\n\r\n", Error::badStatusLine},
        {"status 600", "HTTP/1.1 600 Status\r\n\r\n", Error::badStatusLine},
        {"status 099", "HTTP/1.1 099 Status\r\n\r\n", Error::badStatusLine},
        {"status followed by letters", "HTTP/1.1 200OK\r\n\r\n", Error::badStatusLine},
        {"control byte in the reason", QByteArray("HTTP/1.1 200 O\x01K\r\n\r\n"), Error::badStatusLine},
        {"bare LF after the status", "HTTP/1.1 200 OK\nContent-Length: 0\r\n\r\n", Error::badStatusLine},
        {"bare LF ends the head", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\n", Error::badHeader},
        {"space before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 0\r\n\r\n", Error::badHeader},
        {"no colon", "HTTP/1.1 200 OK\r\nContent-Length 0\r\n\r\n", Error::badHeader},
        {"bare CR in a value", "HTTP/1.1 200 OK\r\nX: a\rb\r\n\r\n", Error::badHeader},
        {"fold before any header", "HTTP/1.1 200 OK\r\n folded\r\n\r\n", Error::badHeader},
        {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n", Error::unexpectedUpgrade},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello", Error::badContentLength},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", Error::badContentLength},
        {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", Error::badContentLength},
        {"conflicting lengths in a list", "HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nhello!", Error::badContentLength},
        {"length and chunked", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", Error::badFraming},
        {"gzip transfer coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", Error::badTransferEncoding},
        {"chunked twice", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n", Error::badTransferEncoding},
        {"chunk size not hexadecimal", chunked + "zz\r\nhello\r\n0\r\n\r\n", Error::badChunk},
        {"empty chunk size", chunked + "\r\nhello\r\n0\r\n\r\n", Error::badChunk},
        {"chunk size with 0x", chunked + "0x5\r\nhello\r\n0\r\n\r\n", Error::badChunk},
        {"space after the chunk size", chunked + "5 \r\nhello\r\n0\r\n\r\n", Error::badChunk},
        {"chunk size line without CR", chunked + "5\nhello\r\n0\r\n\r\n", Error::badChunk},
        {"chunk data longer than its size", chunked + "5\r\nhello!\r\n0\r\n\r\n", Error::badChunk},
        {"chunk data without CRLF", chunked + "5\r\nhello\n0\r\n\r\n", Error::badChunk},
        {"control byte in an extension", chunked + QByteArray("5;a\x01\r\nhello\r\n0\r\n\r\n"), Error::badChunk},
        {"bad trailer", chunked + "0\r\nnot a trailer\r\n\r\n", Error::badHeader},
        {"closed before any byte", "", Error::noReply, true},
        {"closed within the headers", "HTTP/1.1 200 OK\r\nContent-Le", Error::cutShort, true},
        {"fixed body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", Error::cutShort, true},
        {"closed before the last chunk", chunked + "5\r\nhello\r\n", Error::cutShort, true},
        {"closed within the trailers", chunked + "0\r\nX: 1\r\n", Error::cutShort, true},
        {"closed after an interim reply", "HTTP/1.1 100 Continue\r\n\r\n", Error::cutShort, true},
    };
    for (const Case& c : cases) {
        for (qsizetype piece : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (piece ? " byte by byte" : " at once"));
            const Parsed p = parse(c.bytes, piece, c.close);
            // A failed reply never reports keep-alive, so its connection is not reused.
            EXPECT_FALSE(p.complete);
            EXPECT_EQ(p.error, c.error);
            EXPECT_FALSE(p.keepAlive);
        }
    }
}

TEST(HttpResponseParser, HeadAndBodyAreBounded) {
    HttpResponseLimits limits;
    limits.maxHeadBytes = 100;
    limits.maxBodyBytes = 10;
    const QByteArray big(120, 'a');
    // The 120-byte header value alone exceeds the 100-byte head limit.
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nX: " + big + "\r\n\r\n", 0, false, false, limits).error, Error::headTooLarge);
    // The limit covers interim replies too: an endless run of them ends.
    EXPECT_EQ(parse(QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(10), 3, false, false, limits).error, Error::headTooLarge);
    // A declared length of 11 against a limit of 10 fails before any body byte arrives.
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n", 0, false, false, limits).error, Error::bodyTooLarge);
    // The chunk sizes 8 and 3 add up to 11, so the second size line already exceeds the 10-byte
    // limit.
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n3\r\n", 0, false, false, limits).error,
              Error::bodyTooLarge);
    // A chunk size too large for any integer is reported as too large, even with the default
    // limits.
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n", 0, false, false, {}).error,
              Error::bodyTooLarge);
    // A body that runs until the close is bounded too: 120 bytes fed five at a time pass the limit
    // of 10.
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\n\r\n" + big, 5, true, false, limits).error, Error::bodyTooLarge);
    // A 5000-byte chunk extension with no line end fails as a bad chunk under the default limits.
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + QByteArray(5000, 'x'), 0, false, false, {}).error,
              Error::badChunk);
    // Exactly 10 body bytes pass a limit of 10, so the limit is inclusive.
    const Parsed atLimit = parse("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", 0, false, false, limits);
    EXPECT_TRUE(atLimit.complete);
}

// What follows a complete reply on the connection is left to the caller.
TEST(HttpResponseParser, BytesAfterTheReplyAreNotTaken) {
    const QByteArray first = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // The second reply's first line is left untaken for the next parse on the same connection.
    const Parsed p = parse(first + "HTTP/1.1 200 OK\r\n");
    EXPECT_TRUE(p.complete);
    EXPECT_EQ(p.taken, first.size());
    EXPECT_EQ(p.body, "ok");

    HttpResponseParser parser;
    // 27 is the length of the 204 head, "HTTP/1.1 204 No Content" plus two CRLFs. The five extra
    // bytes are not taken.
    EXPECT_EQ(parser.feed("HTTP/1.1 204 No Content\r\n\r\nextra"), 27);
    EXPECT_TRUE(parser.isComplete());
    // Once complete, the parser takes no more bytes, and a later finish() leaves the reply
    // complete.
    EXPECT_EQ(parser.feed("more"), 0);
    parser.finish();
    EXPECT_TRUE(parser.isComplete());
}

}  // namespace
}  // namespace zt
