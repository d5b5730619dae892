#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace zt {

// An error of the OAuth 2 flow itself; its text never holds a token or a code.
class OAuth2Exception : public std::runtime_error {
public:
    explicit OAuth2Exception(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

namespace BrokersOAuth2Utils {

// base64url(SHA-256(verifier's UTF-8 bytes)) without its padding: the S256 method of RFC 7636.
QString generateCodeChallenge(const QString& verifier);
// length letters (A-Z, a-z) and digits from the system's cryptographic random source.
QString randomText(int length);
// The text of an error of the flow for a message or the log: a server function's answer loses
// its "access_token", "refresh_token" and "code".
QString safeErrorText(const std::exception& error);

}  // namespace BrokersOAuth2Utils

}  // namespace zt
