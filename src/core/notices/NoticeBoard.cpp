/*
 * Keeps notices newest first with at most one per key and signals changed whenever the list
 * changes.
 */
#include "core/notices/NoticeBoard.h"

#include <QStringList>

namespace zt {

void NoticeBoard::raise(const QString& key, const QString& text) {
    const Notice notice{key, text};
    // Only an identical newest notice is skipped; an identical older one is still moved to the
    // front and signals.
    if (!notices_.isEmpty() && notices_.first() == notice) return;
    notices_.removeIf([&key](const Notice& n) { return n.key == key; });
    notices_.prepend(notice);
    emit changed();
}

void NoticeBoard::clear(const QString& key) {
    if (notices_.removeIf([&key](const Notice& n) { return n.key == key; }) > 0) emit changed();
}

QStringList NoticeBoard::texts() const {
    QStringList texts;
    for (const Notice& notice : notices_)
        if (!texts.contains(notice.text)) texts << notice.text;
    return texts;
}

}  // namespace zt
