/*
 * Reads the pieces of a layout text. readLayoutInt and readLayoutNumber accept only unsigned digit
 * forms. Tokenizer keeps rest_, the unread tail of the text, and each remove call cuts off and
 * consumes what it returns, so callers must take the fields in the order the text gives them. A
 * missing separator or a bad number raises DockingStateError.
 */
#include "presentation/widgets/docking/layout/Tokenizer.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Digits from position i on; returns the position after them.
qsizetype skipDigits(QStringView text, qsizetype i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

}  // namespace

// At most ten digits, so value cannot overflow qint64 before the INT_MAX test: "2147483648" is
// read and then refused. No sign is allowed; leading zeros are, so "007" gives 7.
std::optional<int> readLayoutInt(QStringView token) {
    if (token.isEmpty() || token.size() > 10) return std::nullopt;
    qint64 value = 0;
    for (QChar c : token) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// Neither a sign nor a bare dot is allowed: "1.5e-3" reads, but "-1", ".5" and "1." do not. The
// 64-character cap keeps the token within buffer.
std::optional<double> readLayoutNumber(QStringView token) {
    // digits ["." digits] ["e" ["+"|"-"] digits]
    if (token.size() > 64) return std::nullopt;
    qsizetype i = skipDigits(token, 0);
    if (i == 0) return std::nullopt;
    if (i < token.size() && token[i] == u'.') {
        const qsizetype end = skipDigits(token, i + 1);
        if (end == i + 1) return std::nullopt;
        i = end;
    }
    if (i < token.size() && token[i] == u'e') {
        ++i;
        if (i < token.size() && (token[i] == u'+' || token[i] == u'-')) ++i;
        const qsizetype end = skipDigits(token, i);
        if (end == i) return std::nullopt;
        i = end;
    }
    if (i != token.size()) return std::nullopt;
    char buffer[65];
    // Every character has been checked to be a digit, '.', 'e' or a sign, so narrowing it to char
    // is exact.
    for (qsizetype k = 0; k < token.size(); ++k) buffer[k] = static_cast<char>(token[k].unicode());
    double value = 0;
    auto result = std::from_chars(buffer, buffer + token.size(), value);
    // from_chars reports an out-of-range value such as "1e999" as an error, so such a token gives
    // none.
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Shortens a piece quoted in an error message to 80 characters plus an ellipsis.
QString quotedPiece(QStringView piece) {
    constexpr qsizetype limit = 80;
    if (piece.size() <= limit) return piece.toString();
    return piece.first(limit).toString() + QStringLiteral("…");
}

QStringView Tokenizer::removeFirstToken(const QString& message, QChar separator) {
    const qsizetype at = rest_.indexOf(separator);
    // The separator is consumed but not returned. When it is missing, rest_ stays as it was.
    if (at < 0) throw DockingStateError(message);
    QStringView token = rest_.first(at);
    rest_ = rest_.sliced(at + 1);
    return token;
}

int Tokenizer::removeFirstRequiredInt(const QString& message, QChar separator) {
    auto value = readLayoutInt(removeFirstToken(message, separator));
    if (!value) throw DockingStateError(message);
    return *value;
}

std::vector<int> Tokenizer::removeChildrenIndexes() {
    QStringView token = removeFirstToken(QStringLiteral("Invalid children indexes."), u')');
    if (token.isEmpty()) throw DockingStateError(QStringLiteral("Parent without child."));
    std::vector<int> indexes;
    // Empty pieces are kept, so "1,,2" fails on the empty one as an invalid index.
    for (QStringView piece : token.tokenize(u',')) {
        auto value = readLayoutInt(piece);
        if (!value) throw DockingStateError(QStringLiteral("Invalid index: ") + quotedPiece(piece));
        indexes.push_back(*value);
    }
    return indexes;
}

std::optional<QStringView> Tokenizer::removeCharacters(qsizetype count) {
    // With too few characters left, this gives none and consumes nothing.
    if (count > rest_.size()) return std::nullopt;
    QStringView taken = rest_.first(count);
    rest_ = rest_.sliced(count);
    return taken;
}

std::optional<QChar> Tokenizer::removeFirstCharacter() {
    if (rest_.isEmpty()) return std::nullopt;
    QChar c = rest_.front();
    rest_ = rest_.sliced(1);
    return c;
}

}  // namespace zt
