/*
 * Paints a horizontal rule using the divider style of its panel, or of level1 when no panel
 * applies; it takes the full available width and a fixed height.
 */
#include "presentation/widgets/Divider.h"

#include "presentation/theming/ApplicationTheme.h"

#include <QPainter>
#include <cmath>

namespace zt {

namespace {
DividerStyle styleOf(const QWidget* widget) {
    return DividerStyle::of(ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1));
}
}  // namespace

Divider::Divider(QWidget* parent) : ThemedWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize Divider::sizeHint() const {
    const DividerStyle style = styleOf(this);
    // Width is both indents and height is the style's space, each rounded up.
    return {static_cast<int>(std::ceil(style.indent + style.endIndent)), static_cast<int>(std::ceil(style.space))};
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDivider(painter, QRectF(rect()), styleOf(this));
}

}  // namespace zt
