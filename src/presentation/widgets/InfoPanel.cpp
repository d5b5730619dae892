/*
 * Paints a notice panel: a rounded box in the content type's colour, a bubbles SVG clipped into
 * its bottom-left corner, and a text column holding an optional one-line title and a word-wrapped
 * message. The box is always height_ tall and stretches across the width, less a margin of twice
 * the theme padding on each side. Text uses the level3 normal style, and it is laid out from the
 * right in right-to-left layouts.
 */
#include "presentation/widgets/InfoPanel.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/SvgIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace zt {

InfoPanel::InfoPanel(std::optional<LocalizedText> title, LocalizedText message, ContentType type, double height,
                     QWidget* parent)
    : ThemedWidget(parent), title_(std::move(title)), message_(std::move(message)), type_(std::move(type)),
      height_(height) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The width expands while the height stays at height_; sizeHint suggests 200 pixels wide.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InfoPanel::setMessage(LocalizedText message) {
    message_ = std::move(message);
    // Only a repaint is needed, because the height does not depend on the message.
    update();
}

QColor InfoPanel::bubbleColor() const {
    // The panel colour 0.1 darker in HSL lightness.
    const Color base = Color::fromQColor(type_.color);
    const double lightness = ColorExtensions::hsl(base).lightness;
    // With base lightness 0.5 the bubbles get 0.4; the clamp keeps a black base at 0 instead of
    // going negative.
    return toQColor(withLightness(base, std::clamp(lightness - 0.1, 0.0, 1.0)));
}

QSize InfoPanel::sizeHint() const {
    return {200, static_cast<int>(std::ceil(height_))};
}

void InfoPanel::paintEvent(QPaintEvent*) {
    const ApplicationThemeData& app = ApplicationTheme::of(this);
    const double margin = 2 * app.padding;
    const double radius = *app.prebuiltRadius();
    // The box starts at the top and uses height_, not the widget's actual height.
    const QRectF box(margin, 0, width() - 2 * margin, height_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(Qt::NoPen);
    painter.setBrush(type_.color);
    painter.drawRoundedRect(box, radius, radius);

    // Bubbles at the bottom-left corner, clipped with that corner rounded.
    const QSizeF bubbles(51.2, 48);
    const QRectF bubbleRect(box.left(), box.bottom() - bubbles.height(), bubbles.width(), bubbles.height());
    QPainterPath clip;
    clip.moveTo(bubbleRect.topLeft());
    clip.lineTo(bubbleRect.topRight());
    clip.lineTo(bubbleRect.bottomRight());
    // The quadratic curve, with its control point at the corner, rounds the clip to follow the
    // box's rounded bottom-left corner at the same radius.
    clip.lineTo(bubbleRect.left() + radius, bubbleRect.bottom());
    clip.quadTo(bubbleRect.bottomLeft(), QPointF(bubbleRect.left(), bubbleRect.bottom() - radius));
    clip.closeSubpath();
    const QImage image = SvgIcon::render(QStringLiteral("assets/fancy/bubbles.svg"), bubbles, bubbleColor(),
                                         devicePixelRatioF());
    // If the SVG cannot be rendered, the bubbles are simply skipped.
    if (!image.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(bubbleRect.topLeft(), image);
        painter.restore();
    }

    // The text column: 25 px from the left, 30.72 px from the right (mirrored right to left).
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double left = box.left() + (rtl ? 30.72 : 25);
    const double right = box.right() - (rtl ? 25 : 30.72);
    const TextStyle style = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level3).normal;
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    const QFontMetricsF metrics(style.font());
    const int align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextWordWrap;
    double y = box.top() + margin;
    if (title_) {
        const QString t = title();
        painter.drawText(QRectF(left, y, right - left, metrics.height()), align, t);
        // The title gets exactly one line of height.
        y += metrics.height();
    }
    y += margin;
    const double bottom = box.bottom() - margin;
    // The message fills whatever is left above the bottom margin; a negative remainder becomes
    // zero height.
    painter.drawText(QRectF(left, y, right - left, std::max(0.0, bottom - y)), align | Qt::AlignTop, message());
}

}  // namespace zt
