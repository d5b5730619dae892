#pragma once

#include <QByteArrayView>
#include <QList>

namespace zt {

// The lexical pieces of HTTP/1.1 messages that both the request writer and the reply parser
// check.
namespace HttpSyntax {

// A header name or method: one or more of the characters a token allows.
bool isToken(QByteArrayView text);
// Visible characters, space, tab and bytes of 0x80 and above: what a header value, a reason
// phrase or a chunk extension may hold.
bool isFieldText(QByteArrayView text);
// The text without its leading and trailing spaces and tabs.
QByteArrayView trimmed(QByteArrayView text);
// The elements of a comma-separated header list, trimmed, empty ones left out.
QList<QByteArrayView> listElements(QByteArrayView value);

}  // namespace HttpSyntax

}  // namespace zt
