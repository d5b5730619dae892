#pragma once

#include "core/http/HttpMessages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zt {

// Bounds of what one reply may hold.
struct HttpResponseLimits {
    // Status lines and header lines of the reply, interim replies and trailers included.
    qsizetype maxHeadBytes = 64 * 1024;
    // The body as framed (before any content decoding).
    qsizetype maxBodyBytes = qsizetype(128) * 1024 * 1024;
};

// Reads one HTTP/1.x reply from the bytes of a connection, strictly: the status line, header
// syntax, the body's framing (Content-Length, chunked transfer coding, or until the
// connection closes), interim 1xx replies, and replies without a body (to HEAD, 204, 304).
// Every fault of framing or syntax fails the reply with an error; nothing is guessed. It is a
// pure function of the bytes fed to it, in whatever pieces they come.
class HttpResponseParser {
public:
    enum class Error {
        none,
        noReply,            // the connection ended before any byte of a reply
        badStatusLine,
        badHeader,
        headTooLarge,
        badContentLength,   // not a number, or several different values
        badTransferEncoding,
        badFraming,         // both Transfer-Encoding and Content-Length
        badChunk,           // a chunk size, extension or line end that is not valid
        bodyTooLarge,
        cutShort,           // the connection ended before the reply did
        unexpectedUpgrade,  // 101 Switching Protocols, which no request asks for
    };

    static constexpr qsizetype maxChunkLineBytes = 4096;

    explicit HttpResponseParser(bool headRequest = false, HttpResponseLimits limits = {});

    // Reads the next bytes; gives how many were taken. It takes nothing once the reply is
    // complete or has failed, so bytes left over follow the reply on the connection.
    qsizetype feed(QByteArrayView data);
    // The connection ended: a body that runs until the close is complete; anything else that
    // has not ended fails.
    void finish();

    bool isComplete() const { return state_ == State::complete; }
    bool hasFailed() const { return state_ == State::failed; }
    // Whether any byte of a reply has been read.
    bool hasStarted() const { return started_; }
    // Whether the final status line has been read (an interim reply's does not count).
    bool hasStatus() const { return statusCode_ >= 200; }
    Error error() const { return error_; }
    const QString& errorText() const { return errorText_; }

    int statusCode() const { return statusCode_; }
    const HttpHeaders& headers() const { return headers_; }
    const QByteArray& body() const { return body_; }
    QByteArray takeBody() { return std::move(body_); }
    // Whether the connection may carry another request once this reply is complete.
    bool keepsConnection() const { return keepAlive_; }

private:
    enum class State { statusLine, headerLine, fixedBody, chunkSize, chunkData, chunkEnd, trailerLine, untilClose, complete, failed };

    bool readLine(QByteArrayView data, qsizetype& pos, QByteArrayView& line);
    void handleLine(QByteArrayView line);
    void handleStatusLine(QByteArrayView line);
    void handleHeaderLine(QByteArrayView line, bool trailer);
    void endOfHead();
    void chooseFraming();
    void handleChunkSizeLine(QByteArrayView line);
    void readBody(QByteArrayView data, qsizetype& pos, qint64& remaining);
    void readChunkEnd(QByteArrayView data, qsizetype& pos);
    void appendBody(QByteArrayView bytes);
    void fail(Error error, const QString& text);

    bool headRequest_;
    HttpResponseLimits limits_;
    State state_ = State::statusLine;
    Error error_ = Error::none;
    QString errorText_;
    QByteArray line_;        // a line whose end has not arrived yet
    qsizetype headBytes_ = 0;
    bool started_ = false;
    int statusCode_ = 0;
    int minorVersion_ = 1;
    bool interim_ = false;
    bool keepAlive_ = false;
    bool lastWasHeader_ = false;  // an obs-fold line continues the previous header
    HttpHeaders headers_;
    QByteArray body_;
    qint64 remaining_ = 0;   // of the fixed body or the current chunk
    int chunkEndSeen_ = 0;   // of the CRLF after a chunk's data
};

}  // namespace zt
