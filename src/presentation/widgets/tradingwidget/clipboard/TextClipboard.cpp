/*
 * Forwards plain-text reads and writes to the application's clipboard, raising std::runtime_error
 * when the application gives none.
 */
#include "presentation/widgets/tradingwidget/clipboard/TextClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <stdexcept>

namespace zt {

namespace {

QClipboard& clipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw std::runtime_error("No clipboard");
    return *clipboard;
}

}  // namespace

QString SystemTextClipboard::text() { return clipboard().text(); }

void SystemTextClipboard::setText(const QString& text) { clipboard().setText(text); }

}  // namespace zt
