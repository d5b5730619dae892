/*
 * Provides an outlined push button and the no-connection view that uses it. OutlinedButton sizes
 * itself from its text and paints a rounded outline in its panel's text colour, with a faint fill
 * while hovered. It runs its callback on a left click released inside it, or on Space, Return or
 * Enter while focused. NoConnectionState centres a message above such a button, which runs the
 * retry action.
 */
#include "presentation/network/NoConnectionState.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/TextView.h"

namespace zt {

namespace {

constexpr double buttonPaddingH = 16;
constexpr double buttonHeight = 32;

TextStyle buttonStyle(const QWidget* widget) { return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level3).normal; }

}  // namespace

OutlinedButton::OutlinedButton(QString text, std::function<void()> onPressed, QWidget* parent)
    : ThemedWidget(parent), text_(std::move(text)), onPressed_(std::move(onPressed)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The width is the text advance plus 16 px padding on each side, rounded up, and the height is a
// fixed 32 px; a label 100.3 px wide gives 133 by 32. The minimum size hint returns the same, so a
// layout cannot squeeze it.
QSize OutlinedButton::sizeHint() const {
    const QFontMetricsF metrics(buttonStyle(this).font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 2 * buttonPaddingH)),
            static_cast<int>(buttonHeight)};
}

void OutlinedButton::paintEvent(QPaintEvent*) {
    const TextStyle style = buttonStyle(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = style.qcolor();
    // Inset by half a pixel so the 1 px outline falls on whole pixels instead of spreading across
    // two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // When not hovered, no brush is set, so the outline stays unfilled.
    if (hovered_) {
        QColor shade = outline;
        shade.setAlphaF(0.08);
        painter.setBrush(shade);
    }
    outline.setAlphaF(0.6);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

void OutlinedButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    ThemedWidget::enterEvent(event);
}

void OutlinedButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    ThemedWidget::leaveEvent(event);
}

void OutlinedButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the button, after dragging off it, does not press it; with no callback the
    // event goes to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPressed_) {
        event->accept();
        onPressed_();
        return;
    }
    ThemedWidget::mouseReleaseEvent(event);
}

void OutlinedButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        onPressed_) {
        event->accept();
        onPressed_();
        return;
    }
    ThemedWidget::keyPressEvent(event);
}

NoConnectionState::NoConnectionState(std::function<void()> onRetry, QWidget* parent) : ThemedWidget(parent) {
    message_ = new TextView(QString::fromLatin1(message));
    message_->setAlignment(Qt::AlignCenter);
    retry_ = new OutlinedButton(QString::fromLatin1(retryText), std::move(onRetry));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);  // the gap below is the only one
    // The equal stretches above and below centre the message and button vertically.
    layout->addStretch(1);
    layout->addWidget(message_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(retry_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace zt
