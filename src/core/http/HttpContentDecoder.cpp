/*
 * Undoes a reply's content codings with zlib. decode splits the Content-Encoding list and applies
 * the codings last to first, passing each result on to the next, and stops at the first failure.
 * inflateAll inflates one whole stream in gzip, zlib or raw form into a growing buffer and rejects
 * output over maxBytes. It also fails on damaged or truncated data and on any input left after the
 * stream ends.
 */
#include "core/http/HttpContentDecoder.h"

#include <QList>
#include <limits>
#include <zlib.h>

namespace zt {

namespace {

enum class Format { gzip, zlib, raw };

std::optional<QByteArray> inflateAll(const QByteArray& input, Format format, qsizetype maxBytes, QString& error) {
    // avail_in is a uInt, so the whole input must fit in one assignment.
    if (input.size() > qsizetype(std::numeric_limits<uInt>::max())) {
        error = QStringLiteral("The reply's compressed body is too large");
        return std::nullopt;
    }
    z_stream stream{};
    // 15+16 accepts only a gzip header, 15 a zlib header, and -15 a raw stream with no header.
    const int windowBits = format == Format::gzip ? 15 + 16 : format == Format::zlib ? 15 : -15;
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        error = QStringLiteral("The reply's body cannot be decoded");
        return std::nullopt;
    }
    QByteArray output;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    int result = Z_OK;
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        output.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // The check runs after appending, so up to one buffer beyond maxBytes is held before it
        // fails.
        if (output.size() > maxBytes) {
            error = QStringLiteral("The reply's decoded body exceeds %1 bytes").arg(maxBytes);
            break;
        }
        // Members of a gzip body follow one another.
        if (result == Z_STREAM_END && format == Format::gzip && stream.avail_in > 0) {
            result = inflateReset(&stream);
            if (result != Z_OK) break;
            continue;
        }
        if (result == Z_STREAM_END) break;
        // Z_BUF_ERROR with no input left means zlib needs more data than the body has.
        if (result == Z_BUF_ERROR && stream.avail_in == 0) {
            error = QStringLiteral("The reply's compressed body is cut short");
            break;
        }
        if (result != Z_OK) {
            error = QStringLiteral("The reply's compressed body is damaged");
            break;
        }
    }
    // Success needs every input byte consumed. Trailing bytes after a zlib or raw stream therefore
    // count as damage.
    const bool ended = result == Z_STREAM_END && stream.avail_in == 0 && error.isEmpty();
    inflateEnd(&stream);
    if (!ended) {
        if (error.isEmpty()) error = QStringLiteral("The reply's compressed body is damaged");
        return std::nullopt;
    }
    return output;
}

}  // namespace

std::optional<QByteArray> HttpContentDecoder::decode(const QByteArray& contentEncoding, const QByteArray& body,
                                                     qsizetype maxBytes, QString* error) {
    QString text;
    QList<QByteArray> codings = contentEncoding.split(',');
    std::optional<QByteArray> data = body;
    // Codings are undone in reverse order. For "deflate, gzip" the gzip is undone first and the
    // deflate second.
    for (auto it = codings.rbegin(); it != codings.rend() && data; ++it) {
        const QByteArray coding = it->trimmed().toLower();
        // Empty elements, such as one from an empty header or from "gzip,", leave the data
        // unchanged.
        if (coding.isEmpty() || coding == "identity") continue;
        if (coding == "gzip" || coding == "x-gzip") {
            data = inflateAll(*data, Format::gzip, maxBytes, text);
        } else if (coding == "deflate") {
            // The standard form is zlib-wrapped; some servers send the raw stream.
            QString zlibError;
            std::optional<QByteArray> wrapped = inflateAll(*data, Format::zlib, maxBytes, zlibError);
            // If the zlib attempt fails, its error is discarded, and only the error from the raw
            // attempt is reported.
            data = wrapped ? std::move(wrapped) : inflateAll(*data, Format::raw, maxBytes, text);
        } else {
            text = QStringLiteral("The reply's content coding \"%1\" cannot be read").arg(QString::fromLatin1(coding));
            data.reset();
        }
    }
    if (!data && error) *error = text;
    return data;
}

}  // namespace zt
