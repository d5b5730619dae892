#include "presentation/widgets/tradingwidget/widgets/PriceColumn.h"

#include <QPainter>
#include <cmath>

#include "core/formatters/Formatter.h"
#include "presentation/widgets/tradingwidget/utils/HelperFunctions.h"

namespace zt {

PriceColumnLayout PriceColumnLayout::of(double height, double high, double low) {
    PriceColumnLayout layout;
    layout.step = HelperFunctions::calculatePriceScale(height, high, low);
    layout.rowHeight = height / ((high - low) / layout.step);
    layout.topPrice = (std::trunc(high / layout.step) + 1) * layout.step;
    layout.top = -(layout.rowHeight / layout.step) * (layout.topPrice - high) - layout.rowHeight / 2;
    return layout;
}

PriceColumnLayout PriceColumnLayout::towards(const PriceColumnLayout& other, double t) const {
    if (t >= 1) return other;
    PriceColumnLayout out = other;
    out.top = top + (other.top - top) * t;
    out.rowHeight = rowHeight + (other.rowHeight - rowHeight) * t;
    return out;
}

bool PriceColumn::setRange(double newLow, double newHigh, double newWidth, double newHeight, bool animate) {
    const PriceColumnLayout next = PriceColumnLayout::of(newHeight, newHigh, newLow);
    low = newLow;
    high = newHigh;
    width = newWidth;
    height = newHeight;
    if (placed_ && next == to_) return false;
    from_ = placed_ ? current() : next;
    to_ = next;
    placed_ = true;
    progress_ = animate ? 0 : 1;
    return true;
}

void PriceColumn::paint(QPainter& canvas, const ChartPalette& palette) const {
    const PriceColumnLayout layout = current();
    if (!std::isfinite(layout.rowHeight) || !std::isfinite(layout.top) || layout.rowHeight <= 0) return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // A grid line 0.05 px thick: one pixel at a twentieth of the colour's strength.
    QColor grid = palette.neutral;
    grid.setAlphaF(grid.alphaF() * 0.05f);
    canvas.setPen(QPen(grid, 1));
    const double chartWidth = width - columnWidth;
    for (int i = 0; i < rowCount; ++i) {
        const double rowTop = layout.top + layout.rowHeight * i;
        if (rowTop > height) break;
        const double middle = rowTop + layout.rowHeight / 2;
        canvas.drawLine(QPointF(0, middle), QPointF(chartWidth, middle));
        const QString text = Formatter::formatPrice(layout.topPrice - layout.step * i);
        PainterHelper::drawTextOnBox(canvas, text, palette.priceLabel, TextHAlignValue::center, TextVAlignValue::middle,
                                     chartWidth, rowTop, width, rowTop + layout.rowHeight);
    }
    canvas.restore();
}

}  // namespace zt
