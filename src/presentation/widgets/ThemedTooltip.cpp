/*
 * A tooltip for one widget: ThemedTooltip filters the target's events, starts a single-shot timer
 * when the pointer enters and, on timeout, builds a TooltipPopup from the message resolved in the
 * target's language and the look asked for the target. Leaving, pressing, hiding or deactivating
 * stops the timer and deletes the popup.
 */
#include "presentation/widgets/ThemedTooltip.h"

#include "presentation/widgets/WindowBlending.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace zt {

TooltipPopup::TooltipPopup(QWidget* target, const QString& message, const TooltipLook& look)
    : QWidget(target, Qt::ToolTip | Qt::FramelessWindowHint), message_(message), look_(look),
      blends_(WindowBlending::available()) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The popup takes no focus and lets clicks through to what lies under it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFontMetricsF metrics(look_.textStyle.font());
    // Text wraps at 400 px; with padding 5, a 120x16 text gives a 130x26 popup.
    const QRectF text = metrics.boundingRect(QRectF(0, 0, 400, 10000), Qt::TextWordWrap, message_);
    resize(static_cast<int>(std::ceil(text.width() + 2 * look_.padding)),
           static_cast<int>(std::ceil(text.height() + 2 * look_.padding)));
}

void TooltipPopup::placeNear(const QWidget* target) {
    const QPoint topLeft = target->mapToGlobal(QPoint(0, 0));
    const QRect screen = target->screen() ? target->screen()->availableGeometry() : QRect(0, 0, 100000, 100000);
    const int x = std::clamp(topLeft.x() + (target->width() - width()) / 2, screen.left(),
                             std::max(screen.left(), screen.right() - width()));
    const int above = topLeft.y() - height() - 2;
    const int below = topLeft.y() + target->height() + 2;
    const bool roomAbove = above >= screen.top();
    const bool roomBelow = below + height() <= screen.bottom();
    // With preferBelow the popup goes below when it fits there or does not fit above; otherwise it
    // goes below only when it does not fit above. A target at y 10 with a 26 px popup and the
    // screen top at 0 has no room above, so the popup goes below.
    const bool useBelow = look_.preferBelow ? roomBelow || !roomAbove : !roomAbove;
    move(x, useBelow ? below : above);
}

void TooltipPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look_.background);
    // Without blending the rounded corners' outside would show black.
    if (blends_) painter.drawRoundedRect(QRectF(rect()), look_.radius, look_.radius);
    else painter.fillRect(rect(), opaqueOver(look_.background, Qt::black));
    painter.setPen(look_.textStyle.qcolor());
    painter.setFont(look_.textStyle.font());
    const QRectF inner = QRectF(rect()).adjusted(look_.padding, look_.padding, -look_.padding, -look_.padding);
    painter.drawText(inner, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, message_);
}

ThemedTooltip::ThemedTooltip(QWidget* target, LocalizedText message, LookSource look)
    : QObject(target), target_(target), message_(std::move(message)), look_(std::move(look)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ThemedTooltip::showNow);
    target->installEventFilter(this);
}

int ThemedTooltip::waitMs() const {
    if (waitOverride_) return *waitOverride_;
    // A target already deleted gives no wait.
    return target_ ? look_(target_).waitMs : 0;
}

void ThemedTooltip::showNow() {
    if (!target_ || message_.isEmpty() || !target_->isVisible()) return;
    // Drops any popup already shown, so at most one exists.
    hide();
    const QString text = message_.resolve(target_);
    if (text.isEmpty()) return;
    // The popup is a child of the target and goes away with it.
    popup_ = new TooltipPopup(target_, text, look_(target_));
    popup_->placeNear(target_);
    popup_->show();
}

void ThemedTooltip::hide() {
    timer_.stop();
    if (popup_) {
        popup_->hide();
        popup_->deleteLater();
        popup_ = nullptr;
    }
}

bool ThemedTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Enter:
                // Entering again while the popup is shown does not restart the wait.
                if (!message_.isEmpty() && !isShown()) timer_.start(waitMs());
                break;
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::Hide:
            case QEvent::WindowDeactivate:
                hide();
                break;
            default:
                break;
        }
    }
    // The event is never consumed: the target still receives it.
    return QObject::eventFilter(watched, event);
}

}  // namespace zt
