/*
 * Supplies the default behaviour of table cell builders and the widget that draws a column's
 * header title. Header cells are a title widget, a fixed-width empty box, or nothing. The default
 * filters accept every column value and every row. ExtHeaderTitle measures and paints its text
 * with ThemeManager's default text style and elides it to its current width.
 */
#include "presentation/widgets/datatable/ExtCellBuilder.h"

#include "presentation/theming/ThemeManager.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zt {

QWidget* ExtCellBuilder::buildHeaderCell(const ExtDataColumn& column) {
    if (!column.title.isEmpty()) return new ExtHeaderTitle(column.title);
    if (column.width > 0) {
        auto* box = new QWidget();
        // The width is rounded to the nearest pixel, so a column 24.6 wide gets a 25-pixel box.
        box->setFixedWidth(static_cast<int>(std::lround(column.width)));
        return box;
    }
    return nullptr;
}

ExtCellPtr ExtCellBuilder::buildDragIcon(const QColor& color) {
    return std::make_unique<ExtIconCell>(Icons::dragIndicator, color, 16);
}

bool ExtCellBuilder::filterIncludeColumn(const ExtDataColumn&, const ExtDataRow&) { return true; }

bool ExtCellBuilder::filterIncludeRow(const ExtDataRow&) { return true; }

ExtHeaderTitle::ExtHeaderTitle(LocalizedText title, QWidget* parent) : ThemedWidget(parent), title_(std::move(title)) {
    // The fixed vertical policy keeps the title at its one-line sizeHint height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ExtHeaderTitle::shownText() const {
    const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
    // Elides against the widget's current width, so the shown text changes whenever the header
    // group resizes the title.
    return metrics.elidedText(text(), Qt::ElideRight, width());
}

QSize ExtHeaderTitle::sizeHint() const {
    const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
    // Width and height are rounded up so the full, uncut text fits.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))), static_cast<int>(std::ceil(metrics.height()))};
}

void ExtHeaderTitle::paintEvent(QPaintEvent*) {
    const TextStyle style = ThemeManager::defaultTextStyle();
    QPainter painter(this);
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace zt
