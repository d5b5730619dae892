#pragma once

#include "presentation/PresentationFakes.h"

#include "presentation/ports/DialogHostPort.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "support/AsyncTestSupport.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace zt::test {

// The dialog open over the root, once it is shown; none when no dialog comes.
inline ExtendedDialog* openDialogOver(QWidget* root) {
    ExtendedDialog* dialog = nullptr;
    pumpUntil([&] {
        for (ExtendedDialog* d : root->findChildren<ExtendedDialog*>())
            if (d->isVisible() && !d->isClosed()) dialog = d;
        return dialog != nullptr;
    });
    return dialog;
}

// Whether one of the dialog's text views shows exactly the text.
inline bool showsText(QWidget* dialog, const QString& text) {
    for (TextView* view : dialog->findChildren<TextView*>())
        if (view->text() == text) return true;
    return false;
}

// A shown root window in a theme scope, and the host that opens dialogs over it.
struct DialogWindow {
    explicit DialogWindow(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                          QSize size = QSize(600, 400))
        : window(dark, texts), host(window.scope) {
        window.scope->resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }
    QWidget* root() const { return window.scope; }

    // The dialog open over the root, once it is shown.
    ExtendedDialog* openDialog() const { return openDialogOver(root()); }

    // The root with the dialog over it, saved for review.
    void screenshot(ExtendedDialog* dialog, const QString& name) const {
        QApplication::processEvents();
        QImage image = root()->grab().toImage();
        QPainter painter(&image);
        painter.drawPixmap(0, 0, dialog->grab());
        painter.end();
        EXPECT_TRUE(image.save(screenshotFolder() + QLatin1Char('/') + name));
    }

    ScopedWindow window;
    WindowDialogHost host;
};

// The dialog's button showing the text.
inline ClickableItem* buttonWithText(QWidget* dialog, const QString& text) {
    for (ClickableItem* item : dialog->findChildren<ClickableItem*>())
        if (item->text() == text) return item;
    return nullptr;
}

inline void click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at == QPoint(-1, -1) ? widget->rect().center() : at);
}

}  // namespace zt::test
