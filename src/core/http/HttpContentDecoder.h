#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zt {

// Undoes the content codings the clients ask for ("gzip", "deflate"), in the reverse order of
// the reply's Content-Encoding list. Gives the decoded body, or none with error set when a
// coding is unknown, the data is damaged or cut short, or the result would exceed maxBytes.
class HttpContentDecoder {
public:
    // What the clients send as Accept-Encoding.
    static constexpr const char* acceptedCodings = "gzip, deflate";

    static std::optional<QByteArray> decode(const QByteArray& contentEncoding, const QByteArray& body,
                                            qsizetype maxBytes, QString* error = nullptr);
};

}  // namespace zt
