/*
 * Shows a short message as a styled label over a window, centred near its bottom edge, and deletes
 * it after duration through the given clock's timer.
 */
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"

#include <QPointer>
#include <algorithm>

namespace zt {

BriefNotice::BriefNotice(const QString& message, const QColor& background, QWidget* window) : QLabel(message, window) {
    setObjectName(QStringLiteral("briefNotice"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setContentsMargins(16, 10, 16, 10);
    setStyleSheet(QStringLiteral("QLabel#briefNotice { background: %1; color: white; border-radius: 4px; }")
                      .arg(background.name()));
    place();
}

void BriefNotice::place() {
    adjustSize();
    QWidget* window = parentWidget();
    // The band is at least 240 px or its natural width, whichever is wider, but never wider than
    // the window less 20 px: a 200 px window gives 180.
    const int width = std::min(window->width() - 20, std::max(this->width(), 240));
    resize(width, height());
    // 20 px above the window's bottom edge.
    move((window->width() - width) / 2, window->height() - height() - 20);
}

BriefNotice* BriefNotice::show(QWidget* view, const QString& message, const QColor& background, Clock& clock) {
    if (!view || !view->isVisible()) return nullptr;
    auto* notice = new BriefNotice(message, background, view->window());
    notice->raise();
    notice->QLabel::show();
    // The timer deletes the notice only while it still exists, for instance when the window has
    // already destroyed it.
    QPointer<BriefNotice> guard(notice);
    notice->timer_ = clock.startTimer(duration, [guard] {
        if (guard) guard->deleteLater();
    });
    return notice;
}

}  // namespace zt
