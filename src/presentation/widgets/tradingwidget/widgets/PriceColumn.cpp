#include "presentation/widgets/tradingwidget/widgets/PriceColumn.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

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
    // The same range (every live frame of a steady view) places the labels where they are.
    if (placed_ && newLow == low && newHigh == high && newWidth == width && newHeight == height) return false;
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
    // A grid line 0.05 px thick: one pixel at a twentieth of the colour's strength. It is
    // filled as a one-pixel rectangle: a see-through stroked line is blended pixel by pixel.
    QColor grid = palette.neutral;
    grid.setAlphaF(grid.alphaF() * 0.05f);
    const double chartWidth = width - columnWidth;
    // A part of the canvas (a live bar's strip) gets only the lines that cross it.
    const std::optional<QRectF> clip =
        canvas.hasClipping() ? std::optional<QRectF>(canvas.clipBoundingRect()) : std::nullopt;
    for (int i = 0; i < rowCount; ++i) {
        const double rowTop = layout.top + layout.rowHeight * i;
        if (rowTop > height) break;
        const double middle = rowTop + layout.rowHeight / 2;
        if (middle < 0 || middle > height) continue;
        const QRectF line(0, std::floor(middle), chartWidth, 1);
        if (!clip || clip->intersects(line)) canvas.fillRect(line, grid);
    }
    const qreal dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    const QRectF column(chartWidth, 0, columnWidth, height);
    if (clip && !clip->intersects(column)) {
        // Nothing of the column is painted.
    } else if (canvas.worldTransform().type() > QTransform::TxTranslate || chartWidth != std::floor(chartWidth)) {
        // A canvas turned or scaled gets the texts themselves: a kept picture would blur.
        paintLabels(canvas, layout, palette);
    } else {
        canvas.drawImage(QPointF(chartWidth, 0), labels(layout, palette, dpr));
    }
    canvas.restore();
}

const QImage& PriceColumn::labels(const PriceColumnLayout& layout, const ChartPalette& palette, qreal dpr) const {
    LabelsKey key{layout, width, height, dpr, palette.priceLabel.font, palette.priceLabel.color,
                  palette.level1Background};
    if (key == labelsKey_ && !labels_.isNull()) return labels_;
    labelsKey_ = key;
    const QSize pixels = (QSizeF(columnWidth, std::max(1.0, height)) * dpr).toSize();
    labels_ = QImage(pixels, QImage::Format_RGB32);
    labels_.setDevicePixelRatio(dpr);
    QPainter painter(&labels_);
    painter.fillRect(QRectF(0, 0, columnWidth, height), palette.level1Background);
    painter.translate(-(width - columnWidth), 0);
    paintLabels(painter, layout, palette);
    return labels_;
}

void PriceColumn::paintLabels(QPainter& canvas, const PriceColumnLayout& layout, const ChartPalette& palette) const {
    const double chartWidth = width - columnWidth;
    const double textHeight = QFontMetricsF(palette.priceLabel.font).height();
    for (int i = 0; i < rowCount; ++i) {
        const double rowTop = layout.top + layout.rowHeight * i;
        if (rowTop > height) break;
        const double middle = rowTop + layout.rowHeight / 2;
        // A row whose price lies outside the pane has no label: it would stand for a price
        // that is not where it is shown.
        if (middle < 0 || middle > height) continue;
        const QString text = Formatter::formatPrice(layout.topPrice - layout.step * i);
        // Centred on its row, but never cut by the pane's top or bottom edge.
        const double textTop = std::max(0.0, std::min(height - textHeight,
                                                      rowTop + std::ceil((layout.rowHeight - textHeight) / 2)));
        PainterHelper::drawTextOnBox(canvas, text, palette.priceLabel, TextHAlignValue::center, TextVAlignValue::middle,
                                     chartWidth, textTop, width, textTop + textHeight);
    }
}

}  // namespace zt
