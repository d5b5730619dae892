/*
 * Paints the two placeholder views the analysis gadgets show. The error view lays out an icon and
 * a message as one centred row and drops the message below textMinWidth. Its rects are computed on
 * demand from the current size, so painting and callers share one geometry. The progress view
 * draws a 270-degree arc turned by a looping animation that runs only while the view is shown.
 */
#include "presentation/gadgets/GadgetStateViews.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/Icons.h"

namespace zt {

GadgetErrorView::GadgetErrorView(LocalizedText message, QWidget* parent)
    : ThemedWidget(parent), message_(std::move(message)) {}

double GadgetErrorView::iconSize() const {
    // Twice the level-2 panel's icon size, or 32 when the theme gives no size.
    return 2 * ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2).iconTheme.size.value_or(16);
}

double GadgetErrorView::textWidth() const {
    return QFontMetricsF(ThemeManager::defaultTitleTextStyle().font()).horizontalAdvance(message());
}

QRectF GadgetErrorView::iconRect() const {
    const double icon = iconSize();
    const double rowWidth = showsText() ? icon + ApplicationTheme::of(this).gap + textWidth() : icon;
    // Centres the icon-and-text row, clamped at 0 so a row wider than the widget starts at the
    // left edge. Example: width 400, icon 32, gap 8, text 200 gives a row of 240 and a left of 80.
    const double left = std::max(0.0, (width() - rowWidth) / 2);
    return {left, (height() - icon) / 2, icon, icon};
}

QRectF GadgetErrorView::textRect() const {
    if (!showsText()) return {};
    const QRectF icon = iconRect();
    const double left = icon.right() + ApplicationTheme::of(this).gap;
    // The text gets all the room right of the icon at full height; paintEvent elides the message
    // when it needs more.
    return {left, 0, std::max(0.0, width() - left), static_cast<double>(height())};
}

QSize GadgetErrorView::minimumSizeHint() const {
    const int icon = static_cast<int>(std::ceil(iconSize()));
    return {icon, icon};
}

QSize GadgetErrorView::sizeHint() const {
    const int icon = static_cast<int>(std::ceil(iconSize()));
    // The width includes the text even though the text only shows from textMinWidth on.
    return {static_cast<int>(std::ceil(icon + ApplicationTheme::of(this).gap + textWidth())), icon};
}

void GadgetErrorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TextStyle title = ThemeManager::defaultTitleTextStyle();
    const QRectF icon = iconRect();
    paintIcon(painter, Icons::linkOff, icon, icon.width(), title.qcolor());
    if (!showsText()) return;
    painter.setFont(title.font());
    painter.setPen(title.qcolor());
    const QRectF text = textRect();
    const QString shown =
        QFontMetricsF(painter.font()).elidedText(message(), Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

GadgetProgressView::GadgetProgressView(QWidget* parent) : ThemedWidget(parent) {
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(1000);
    // A loop count of -1 repeats until hideEvent stops it.
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void GadgetProgressView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = 3;
    // Capped at indicatorSize and shrunk by the stroke, so the pen's outer half stays inside the
    // widget: a 20×20 widget gives 17.
    const double size = std::min({indicatorSize, width() - stroke, height() - stroke});
    if (size <= 0) return;
    const QRectF circle((width() - size) / 2, (height() - size) / 2, size, size);
    QPen pen(ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground(), stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // QPainter angles are in sixteenths of a degree and positive counter-clockwise, so negating
    // the animation value turns the arc clockwise.
    const int start = static_cast<int>(-turn_.currentValue().toDouble() * 16);
    painter.drawArc(circle, start, 270 * 16);
}

void GadgetProgressView::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    turn_.start();
}

void GadgetProgressView::hideEvent(QHideEvent* event) {
    turn_.stop();
    ThemedWidget::hideEvent(event);
}

}  // namespace zt
