/*
 * Builds request URLs and signs their queries. encodeQuery percent-encodes each pair and joins the
 * pairs in the order given. buildUri appends that query to base and path. With a secret, it then
 * adds the HMAC-SHA256 of that same query text, so the signed text and the sent text match.
 */
#include "core/http/WebHelper.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>

namespace zt {

QString WebHelper::encodeQuery(const Params& params) {
    QStringList pairs;
    pairs.reserve(params.size());
    // Key and value are encoded separately, so an "=" or "&" inside a value becomes %3D or %26 and
    // cannot split a pair.
    for (const auto& [key, value] : params)
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return pairs.join(QLatin1Char('&'));
}

QString WebHelper::hmacSha256Hex(const QString& secret, const QString& message) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message.toUtf8(), secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QUrl WebHelper::buildUri(const QString& base, const QString& path, const Params& params,
                         const std::optional<QString>& secret, const QString& secretParamName) {
    const QString query = encodeQuery(params);
    // With no params the "?" stays, followed by an empty query.
    QString text = base + path + QLatin1Char('?') + query;
    if (secret)
        text += QLatin1Char('&') + QString::fromLatin1(QUrl::toPercentEncoding(secretParamName)) +
                QLatin1Char('=') + hmacSha256Hex(*secret, query);
    // The text is fully encoded already; strict parsing keeps the query exactly as signed.
    return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}

}  // namespace zt
