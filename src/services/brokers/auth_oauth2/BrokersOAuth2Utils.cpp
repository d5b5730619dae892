/*
 * Helpers for the PKCE steps and error reporting of the brokers' OAuth 2 flow. One hashes a
 * verifier into its code challenge, one draws random text for verifiers and states, and one builds
 * error text from which server replies lose their token and code members.
 */
#include "services/brokers/auth_oauth2/BrokersOAuth2Utils.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "core/http/HttpErrors.h"
#include "services/brokers/auth_oauth2/base/OAuth2Response.h"

namespace zt::BrokersOAuth2Utils {

QString generateCodeChallenge(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    QByteArray text = digest.toBase64(QByteArray::Base64UrlEncoding);
    // SHA-256 gives 32 bytes, which base64 turns into 44 characters ending in exactly one '=', so
    // a single chop removes all the padding.
    if (text.endsWith('=')) text.chop(1);
    return QString::fromLatin1(text);
}

QString randomText(int length) {
    static const QLatin1String alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString text;
    text.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    // bounded(62) yields 0 to 61, so every index falls inside the 62-character alphabet.
    for (int i = 0; i < length; ++i) text += alphabet[static_cast<int>(random->bounded(alphabet.size()))];
    return text;
}

QString safeErrorText(const std::exception& error) {
    // Only a server function's error has details to redact; any other exception's what() is
    // returned unchanged.
    if (const auto* function = dynamic_cast<const FunctionException*>(&error)) {
        const QString details = redactedText(function->details());
        const QString text = QString::fromUtf8(function->what());
        return details.isEmpty() ? text : text + QStringLiteral(": ") + details;
    }
    return QString::fromUtf8(error.what());
}

}  // namespace zt::BrokersOAuth2Utils
