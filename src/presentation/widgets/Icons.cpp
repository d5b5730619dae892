#include "presentation/widgets/Icons.h"

#include "core/drawing/IconFonts.h"

#include <QFont>
#include <QPainter>

namespace zt {

namespace {
// The Material Design Icons set keeps its glyphs in plane 15 (U+F0000 on), the Material Icons
// font in the private use area of plane 0.
constexpr char32_t materialDesignIconsFirst = 0xF0000;
}  // namespace

void paintIcon(QPainter& painter, IconData icon, const QRectF& rect, double size, const QColor& color) {
    if (icon.isNull() || size <= 0) return;
    QFont font(icon.codePoint >= materialDesignIconsFirst ? IconFonts::materialDesignIconsFamily()
                                                          : IconFonts::materialIconsFamily());
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const char32_t cp = icon.codePoint;
    painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
    painter.restore();
}

}  // namespace zt
