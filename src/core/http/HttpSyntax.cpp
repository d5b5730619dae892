/*
 * Byte-level checks of HTTP tokens and field text, plus trimming and comma-list splitting, all
 * returning views into the caller's bytes.
 */
#include "core/http/HttpSyntax.h"

#include <algorithm>
#include <cstring>

namespace zt::HttpSyntax {

namespace {

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // OR-ing 0x20 folds ASCII upper case onto lower case ('A' 0x41 becomes 'a' 0x61), so one range
    // test covers both cases.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    // The zero test is needed because strchr matches a NUL byte against the string's own
    // terminator.
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return isTokenChar(uchar(c)); });
}

bool isFieldText(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char ch) {
        const uchar c = uchar(ch);
        return c == '\t' || (c >= 0x20 && c != 0x7f);
    });
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front())) text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back())) text.chop(1);
    return text;
}

QList<QByteArrayView> listElements(QByteArrayView value) {
    QList<QByteArrayView> elements;
    // Using <= reads the piece after the last comma too: "a,,b" gives a and b, and "" gives none.
    for (qsizetype start = 0; start <= value.size();) {
        qsizetype comma = value.indexOf(',', start);
        if (comma < 0) comma = value.size();
        const QByteArrayView element = trimmed(value.sliced(start, comma - start));
        if (!element.isEmpty()) elements.append(element);
        start = comma + 1;
    }
    return elements;
}

}  // namespace zt::HttpSyntax
