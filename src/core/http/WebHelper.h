#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

namespace zt {

// Builds request URLs with a query and, for signed exchange calls, an HMAC-SHA256 signature.
class WebHelper {
public:
    // Query parameters in the order they are written; values are already in their text form.
    using Params = QList<std::pair<QString, QString>>;

    // base + path + "?" + query, where the query joins key=value pairs with "&", keys and values
    // percent-encoded (RFC 3986 unreserved characters stay as they are). With a secret, appends
    // "&" + secretParamName + "=" + the signature of exactly that query text.
    static QUrl buildUri(const QString& base, const QString& path, const Params& params = {},
                         const std::optional<QString>& secret = std::nullopt,
                         const QString& secretParamName = QStringLiteral("secret"));

    // The encoded query text buildUri writes for params.
    static QString encodeQuery(const Params& params);

    // HMAC-SHA256 of the UTF-8 bytes of message keyed with the UTF-8 bytes of secret,
    // as 64 lower-case hexadecimal digits.
    static QString hmacSha256Hex(const QString& secret, const QString& message);
};

}  // namespace zt
