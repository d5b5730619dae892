#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "models/user_context/EditableLayoutItem.h"

namespace zt::test {

inline EditableLayoutItemPtr gridItem(int x, int y, int width, int height, int minWidth = 1, int minHeight = 1) {
    auto item = std::make_shared<EditableLayoutItem>();
    item->type = QStringLiteral("tile");
    item->x = x;
    item->y = y;
    item->width = width;
    item->height = height;
    item->minWidth = minWidth;
    item->minHeight = minHeight;
    return item;
}

// A pointer move without a button, as the window system sends it for hovering.
inline void hoverAt(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    qApp->notify(widget, &move);
}

// Hover, press, move through the steps and release, on whole pixels.
inline void dragThrough(QWidget* widget, QPoint from, std::initializer_list<QPoint> offsets) {
    hoverAt(widget, from);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QPoint last = from;
    for (QPoint offset : offsets) {
        last = from + offset;
        QTest::mouseMove(widget, last);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, last);
}

}  // namespace zt::test
