/*
 * An incremental parser for one HTTP/1.x response. feed consumes bytes as they arrive and returns
 * how many it used. It moves through a state machine from the status line and headers to one of
 * three framings: a fixed length, chunked with trailers, or until the connection closes. finish is
 * called when the connection closes and decides whether the reply was whole. Interim 1xx replies
 * are skipped. The head and the body are capped by the limits. Every error goes through fail,
 * which moves to the failed state, records a code and text, and clears keep-alive. A line split
 * across feeds is gathered in line_.
 */
#include "core/http/HttpResponseParser.h"

#include "core/http/HttpSyntax.h"

#include <algorithm>
#include <limits>

namespace zt {

namespace {

using HttpSyntax::isFieldText;
using HttpSyntax::isToken;
using HttpSyntax::listElements;
using HttpSyntax::trimmed;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool hasToken(const HttpHeaders& headers, const QByteArray& name, QByteArrayView token) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        for (QByteArrayView element : listElements(value))
            if (element.compare(token, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

HttpResponseParser::HttpResponseParser(bool headRequest, HttpResponseLimits limits)
    : headRequest_(headRequest), limits_(limits) {}

qsizetype HttpResponseParser::feed(QByteArrayView data) {
    // started_ records that any byte arrived, so finish can tell "no reply" apart from "reply cut
    // short".
    if (!data.isEmpty() && state_ != State::complete && state_ != State::failed) started_ = true;
    qsizetype pos = 0;
    // Parsing stops on complete or failed. Any bytes after that point are left unconsumed, and the
    // returned count shows where parsing stopped.
    while (pos < data.size() && state_ != State::complete && state_ != State::failed) {
        switch (state_) {
        case State::statusLine:
        case State::headerLine:
        case State::chunkSize:
        case State::trailerLine: {
            QByteArrayView line;
            if (readLine(data, pos, line)) {
                handleLine(line);
                // line may point into line_, so line_ is cleared only after the line has been
                // handled.
                line_.clear();
            }
            break;
        }
        case State::fixedBody:
            readBody(data, pos, remaining_);
            if (remaining_ == 0) state_ = State::complete;
            break;
        case State::chunkData:
            readBody(data, pos, remaining_);
            if (remaining_ == 0) state_ = State::chunkEnd;
            break;
        case State::chunkEnd:
            readChunkEnd(data, pos);
            break;
        case State::untilClose:
            appendBody(data.sliced(pos));
            // On a failure pos is not advanced, so the rejected bytes are not counted as consumed.
            if (state_ != State::failed) pos = data.size();
            break;
        case State::complete:
        case State::failed:
            break;
        }
    }
    return pos;
}

void HttpResponseParser::finish() {
    switch (state_) {
    case State::complete:
    case State::failed:
        return;
    // With no length given, a close is the normal end of the body.
    case State::untilClose:
        state_ = State::complete;
        return;
    case State::statusLine:
        // A close before any byte reports noReply. A partial status line falls through and reports
        // cutShort.
        if (!started_) return fail(Error::noReply, QStringLiteral("The connection closed before any reply"));
        [[fallthrough]];
    case State::headerLine:
        return fail(Error::cutShort, QStringLiteral("The reply ended within its headers"));
    case State::fixedBody:
        return fail(Error::cutShort, QStringLiteral("The reply ended %1 bytes short of its Content-Length").arg(remaining_));
    // The remaining states are chunkSize, chunkData, chunkEnd and trailerLine, so the close came
    // inside the chunked body.
    default:
        return fail(Error::cutShort, QStringLiteral("The reply ended before its last chunk"));
    }
}

// Takes the bytes of one line (CRLF-terminated) into line; false while its end has not come.
bool HttpResponseParser::readLine(QByteArrayView data, qsizetype& pos, QByteArrayView& line) {
    // A chunk size line is checked against its own per-line cap. Status, header and trailer lines
    // all count toward the single head limit.
    const bool chunkLine = state_ == State::chunkSize;
    const qsizetype end = data.indexOf('\n', pos);
    // taken includes the '\n', or runs to the end of data when no line end has arrived yet.
    const qsizetype taken = (end < 0 ? data.size() : end + 1) - pos;
    if (chunkLine ? line_.size() + taken > maxChunkLineBytes : headBytes_ + taken > limits_.maxHeadBytes) {
        if (chunkLine) fail(Error::badChunk, QStringLiteral("A chunk size line of the reply is too long"));
        else fail(Error::headTooLarge, QStringLiteral("The reply's headers exceed %1 bytes").arg(limits_.maxHeadBytes));
        return false;
    }
    if (!chunkLine) headBytes_ += taken;
    // A partial line is stored whole, and the next feed continues it.
    if (end < 0) {
        line_.append(data.sliced(pos));
        pos = data.size();
        return false;
    }
    // When nothing is buffered, line points straight into data and no copy is made.
    if (line_.isEmpty()) {
        line = data.sliced(pos, taken);
    } else {
        line_.append(data.sliced(pos, taken));
        line = line_;
    }
    pos = end + 1;
    // A bare LF, with no CR before it, is rejected.
    if (line.size() < 2 || line[line.size() - 2] != '\r') {
        // A bad trailer line is reported as badHeader.
        const Error error = chunkLine ? Error::badChunk : state_ == State::statusLine ? Error::badStatusLine : Error::badHeader;
        fail(error, QStringLiteral("A line of the reply does not end in CRLF"));
        return false;
    }
    line.chop(2);
    return true;
}

void HttpResponseParser::handleLine(QByteArrayView line) {
    switch (state_) {
    case State::statusLine: return handleStatusLine(line);
    case State::headerLine: return handleHeaderLine(line, false);
    case State::trailerLine: return handleHeaderLine(line, true);
    case State::chunkSize: return handleChunkSizeLine(line);
    default: return;
    }
}

// "HTTP/1.x", a space, three digits, then nothing or a space and a reason phrase.
void HttpResponseParser::handleStatusLine(QByteArrayView line) {
    // For "HTTP/1.1 200 OK", the minor version digit is at 7, a space at 8, and the status digits
    // at 9 to 11.
    const bool versionOk = line.size() >= 12 && line.startsWith("HTTP/1.") && line[7] >= '0' && line[7] <= '9' &&
                           line[8] == ' ';
    const bool digitsOk = versionOk && std::all_of(line.begin() + 9, line.begin() + 12, [](char c) { return c >= '0' && c <= '9'; });
    const bool restOk = digitsOk && (line.size() == 12 || (line[12] == ' ' && isFieldText(line.sliced(13))));
    if (!restOk) return fail(Error::badStatusLine, QStringLiteral("The reply's status line is not valid"));
    // For example, "404" gives 4*100 + 0*10 + 4.
    const int status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    if (status < 100 || status > 599)
        return fail(Error::badStatusLine, QStringLiteral("The reply's status %1 is not valid").arg(status));
    if (status == 101)
        return fail(Error::unexpectedUpgrade, QStringLiteral("The peer switched protocols unasked"));
    minorVersion_ = line[7] - '0';
    interim_ = status < 200;
    // Interim replies leave statusCode_ at 0, so an interim status is never taken for the final
    // one.
    statusCode_ = interim_ ? 0 : status;
    // Headers from an interim reply are dropped before the next head is read.
    headers_.clear();
    // A folded line can only continue a field of the current head, never the status line.
    lastWasHeader_ = false;
    state_ = State::headerLine;
}

void HttpResponseParser::handleHeaderLine(QByteArrayView line, bool trailer) {
    // An empty line ends either the head or the trailers.
    if (line.isEmpty()) {
        if (trailer) state_ = State::complete;
        else endOfHead();
        return;
    }
    if (isBlank(line.front())) {
        // An obsolete line folding continues the previous field with one space.
        if (!lastWasHeader_ || !isFieldText(line))
            return fail(Error::badHeader, QStringLiteral("A header line of the reply is not valid"));
        // Folded trailer lines are checked but not stored.
        if (!trailer) headers_.last().second += ' ' + trimmed(line).toByteArray();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView value = colon < 0 ? QByteArrayView() : trimmed(line.sliced(colon + 1));
    if (colon < 0 || !isToken(line.first(colon)) || !isFieldText(value))
        return fail(Error::badHeader, QStringLiteral("A header line of the reply is not valid"));
    lastWasHeader_ = true;
    // Trailer fields are checked but not stored in headers_.
    if (!trailer) headers_.append({line.first(colon).toByteArray(), value.toByteArray()});
}

void HttpResponseParser::endOfHead() {
    if (interim_) {  // an interim reply (100 Continue, 103 Early Hints): the real one follows
        headers_.clear();
        state_ = State::statusLine;
        return;
    }
    // HTTP/1.1 stays persistent unless "close" is listed. HTTP/1.0 stays persistent only when
    // "keep-alive" is listed.
    keepAlive_ = minorVersion_ >= 1 ? !hasToken(headers_, "connection", "close")
                                    : hasToken(headers_, "connection", "keep-alive");
    // These replies have no body, whatever framing headers they carry.
    if (headRequest_ || statusCode_ == 204 || statusCode_ == 304) {
        state_ = State::complete;
        return;
    }
    chooseFraming();
}

void HttpResponseParser::chooseFraming() {
    QList<QByteArrayView> codings;
    bool hasLength = false;
    qint64 length = -1;
    for (const auto& [name, value] : headers_) {
        if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            const QList<QByteArrayView> elements = listElements(value);
            if (elements.isEmpty()) return fail(Error::badTransferEncoding, QStringLiteral("The reply's Transfer-Encoding is empty"));
            // Several Transfer-Encoding fields are joined into one list of codings.
            codings += elements;
        } else if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            const QList<QByteArrayView> values = listElements(value);
            if (values.isEmpty()) return fail(Error::badContentLength, QStringLiteral("The reply's Content-Length is empty"));
            for (QByteArrayView text : values) {
                // At most 18 digits fit in qint64, so toLongLong cannot overflow.
                bool digits = text.size() <= 18 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
                const qint64 number = digits ? text.toLongLong() : -1;
                if (!digits) return fail(Error::badContentLength, QStringLiteral("The reply's Content-Length is not a number"));
                // "5, 5" is accepted as 5, but "5, 6" fails.
                if (hasLength && number != length)
                    return fail(Error::badContentLength, QStringLiteral("The reply has conflicting Content-Length values"));
                hasLength = true;
                length = number;
            }
        }
    }
    if (!codings.isEmpty()) {
        if (hasLength)
            return fail(Error::badFraming, QStringLiteral("The reply has both Transfer-Encoding and Content-Length"));
        // Only a single "chunked" coding is accepted. For example, "gzip, chunked" fails.
        if (codings.size() != 1 || codings.front().compare("chunked", Qt::CaseInsensitive) != 0)
            return fail(Error::badTransferEncoding, QStringLiteral("The reply's Transfer-Encoding is not chunked alone"));
        state_ = State::chunkSize;
    } else if (hasLength) {
        if (length > limits_.maxBodyBytes)
            return fail(Error::bodyTooLarge, QStringLiteral("The reply's body exceeds %1 bytes").arg(limits_.maxBodyBytes));
        // The reservation is capped at 1 MiB, so a large declared length does not allocate memory
        // at once.
        body_.reserve(qsizetype(std::min<qint64>(length, 1 << 20)));
        remaining_ = length;
        state_ = length == 0 ? State::complete : State::fixedBody;
    } else {
        keepAlive_ = false;  // the close ends the body
        state_ = State::untilClose;
    }
}

// Hexadecimal digits, then nothing or extensions after a ";" (spaces allowed before it).
void HttpResponseParser::handleChunkSizeLine(QByteArrayView line) {
    qsizetype i = 0;
    qint64 size = 0;
    for (int digit; i < line.size() && (digit = hexValue(line[i])) >= 0; ++i) {
        // The check comes before size*16, so the next shift cannot overflow. The body limit is
        // also rechecked after each digit, so "1a" is checked at 1 and again at 26.
        if (size > (std::numeric_limits<qint64>::max() >> 4))
            return fail(Error::bodyTooLarge, QStringLiteral("The reply's body exceeds %1 bytes").arg(limits_.maxBodyBytes));
        size = size * 16 + digit;
        if (body_.size() + size > limits_.maxBodyBytes)
            return fail(Error::bodyTooLarge, QStringLiteral("The reply's body exceeds %1 bytes").arg(limits_.maxBodyBytes));
    }
    if (i == 0) return fail(Error::badChunk, QStringLiteral("A chunk size of the reply is not valid"));
    QByteArrayView rest = line.sliced(i);
    while (!rest.isEmpty() && isBlank(rest.front())) rest = rest.sliced(1);
    // Blanks are allowed only before ';'. For example, "1a ;ext" passes but "1a " fails, because
    // nothing follows the blank.
    if (rest.size() != line.size() - i || !rest.isEmpty()) {
        if (rest.isEmpty() || rest.front() != ';' || !isFieldText(rest))
            return fail(Error::badChunk, QStringLiteral("A chunk size of the reply is not valid"));
    }
    if (size == 0) {
        // Resetting this flag stops the first trailer line from being a fold.
        lastWasHeader_ = false;
        state_ = State::trailerLine;
    } else {
        remaining_ = size;
        state_ = State::chunkData;
    }
}

void HttpResponseParser::readBody(QByteArrayView data, qsizetype& pos, qint64& remaining) {
    // This takes as much of the body as this feed holds. The rest arrives in later feeds.
    const qsizetype count = qsizetype(std::min<qint64>(remaining, data.size() - pos));
    body_.append(data.sliced(pos, count));
    pos += count;
    remaining -= count;
}

// The CRLF that must follow each chunk's data.
void HttpResponseParser::readChunkEnd(QByteArrayView data, qsizetype& pos) {
    // chunkEndSeen_ persists across feeds, so the CR and the LF may arrive in separate feeds.
    while (pos < data.size() && chunkEndSeen_ < 2) {
        if (data[pos] != (chunkEndSeen_ == 0 ? '\r' : '\n'))
            return fail(Error::badChunk, QStringLiteral("A chunk of the reply does not end in CRLF"));
        ++pos;
        ++chunkEndSeen_;
    }
    if (chunkEndSeen_ == 2) {
        chunkEndSeen_ = 0;
        state_ = State::chunkSize;
    }
}

void HttpResponseParser::appendBody(QByteArrayView bytes) {
    // In untilClose mode there is no declared length, so the body limit is enforced on each
    // append.
    if (body_.size() + bytes.size() > limits_.maxBodyBytes)
        return fail(Error::bodyTooLarge, QStringLiteral("The reply's body exceeds %1 bytes").arg(limits_.maxBodyBytes));
    body_.append(bytes);
}

void HttpResponseParser::fail(Error error, const QString& text) {
    state_ = State::failed;
    error_ = error;
    errorText_ = text;
    // After any failure keepAlive_ reads false, whatever the headers said.
    keepAlive_ = false;
}

}  // namespace zt
