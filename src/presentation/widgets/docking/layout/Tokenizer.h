#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace zt {

// The unread rest of a layout text, taken apart token by token. Every failure is a
// DockingStateError with the caller's message.
class Tokenizer {
public:
    explicit Tokenizer(QStringView text) : rest_(text) {}

    // The text before the first separator; drops it and the separator.
    QStringView removeFirstToken(const QString& message, QChar separator);
    // As removeFirstToken, read as a plain decimal integer that fits an int.
    int removeFirstRequiredInt(const QString& message, QChar separator);
    // The index numbers of a parent's children, up to ")".
    std::vector<int> removeChildrenIndexes();
    // The next count characters, or none when fewer are left.
    std::optional<QStringView> removeCharacters(qsizetype count);
    // The next character, when there is one.
    std::optional<QChar> removeFirstCharacter();

    bool isNotEmpty() const { return !rest_.isEmpty(); }
    qsizetype length() const { return rest_.size(); }
    QStringView rest() const { return rest_; }

private:
    QStringView rest_;
};

// A plain decimal integer (digits only) that fits an int.
std::optional<int> readLayoutInt(QStringView token);
// A number in the forms the writer gives ("1.0", "0.333333", "1e-7", "1e+21") or a plain
// decimal; never negative, not a number or infinite.
std::optional<double> readLayoutNumber(QStringView token);
// A piece of outside text for an error message, cut short when long.
QString quotedPiece(QStringView piece);

}  // namespace zt
