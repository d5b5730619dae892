/*
 * Draws an SVG asset as a tinted icon: render loads the asset, fits it contain-centred in a box of
 * the requested size at the device pixel ratio, then tints what was drawn, and paintEvent centres
 * that image in the widget. Size and colour come from the constructor options first, then from the
 * icon style of the nearest panel, then 16 px and black.
 */
#include "presentation/widgets/SvgIcon.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/Assets.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace zt {

namespace {
// The icon style of the surrounding panel, or none.
const IconStyle* surroundingIconStyle(const QWidget* widget) {
    if (const PanelThemeData* panel = ApplicationTheme::nearestPanel(widget)) return &panel->iconTheme;
    return nullptr;
}
}  // namespace

SvgIcon::SvgIcon(const QString& assetPath, Options options, QWidget* parent)
    : ThemedWidget(parent), path_(assetPath), options_(options) {
    setAttribute(Qt::WA_TranslucentBackground);
}

QSizeF SvgIcon::iconSize() const {
    const IconStyle* style = surroundingIconStyle(this);
    // Width and height fall back separately: options with width 24 under a style of size 20 give
    // 24 x 20.
    const double themed = style && style->size ? *style->size : 16.0;
    return {options_.width.value_or(themed), options_.height.value_or(themed)};
}

QColor SvgIcon::iconColor() const {
    if (options_.color) return *options_.color;
    const IconStyle* style = surroundingIconStyle(this);
    return style && style->color ? toQColor(*style->color) : QColor(Qt::black);
}

void SvgIcon::setColor(std::optional<QColor> color) {
    // Owners set the colour while they paint: only a change may ask for a paint.
    if (color == options_.color) return;
    options_.color = color;
    update();
}

QSize SvgIcon::sizeHint() const {
    const QSizeF s = iconSize();
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

QImage SvgIcon::render(const QString& assetPath, QSizeF size, const QColor& tint, qreal dpr) {
    QSvgRenderer renderer(Assets::load(assetPath));
    if (!renderer.isValid() || size.isEmpty()) return {};
    // Pixels are rounded up and kept at least 1: 10.5 px at ratio 2 gives 21, and 16 px at ratio
    // 1.5 gives 24.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width() * dpr))),
                       std::max(1, static_cast<int>(std::ceil(size.height() * dpr))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Contain, centred.
    QSizeF natural = renderer.defaultSize();
    // An SVG without a default size is stretched to the whole box.
    if (natural.isEmpty()) natural = size;
    const QSizeF fitted = natural.scaled(size, Qt::KeepAspectRatio);
    // Example: a natural size of 24x12 in a 16x16 box fits as 16x8 at (0, 4).
    const QRectF box((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted.width(),
                     fitted.height());
    renderer.render(&painter, box);
    // Source-in keeps the alpha the SVG left and replaces its colour with the tint, so transparent
    // areas stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), tint);
    return image;
}

void SvgIcon::paintEvent(QPaintEvent*) {
    const QSizeF size = iconSize();
    const QImage image = render(path_, size, iconColor(), devicePixelRatioF());
    if (image.isNull()) return;
    QPainter painter(this);
    // A 16 px icon in a 20 px widget is drawn at (2, 2).
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawImage(origin, image);
}

}  // namespace zt
