/*
 * Shows one month as a fixed-size grid. The weekday names are painted along the top, then a gap,
 * then the day tiles are placed as child widgets at cell `offset + day - 1`, seven cells to a row.
 * `setMonth` reuses the tile pool: it grows the pool when needed, never shrinks it, and hides the
 * tiles beyond the month. It then places the tiles, asks for a new size and repaints. The size
 * hint follows the row count, which comes from the day count alone.
 */
#include "presentation/widgets/daterange/MonthWrapWidget.h"

#include "presentation/widgets/daterange/CalendarText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zt {

namespace {
constexpr int namesGap = 16;
}

// `(dayCount + 6) / 7` rounds the week count up, and one row is added. For example, 31 days gives
// 37 / 7 = 5, plus 1 = 6 rows; 28 days gives 34 / 7 = 4, plus 1 = 5 rows.
int monthRowCount(int dayCount) { return (dayCount + 6) / 7 + 1; }

EnrichedMonthWrapWidget::EnrichedMonthWrapWidget(const CalendarTheme* theme, DayTileWidget::OnTap onTap,
                                                 QWidget* parent)
    : QWidget(parent), theme_(theme), onTap_(std::move(onTap)) {
    // With a fixed policy, the size hint is the size the widget gets in any layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EnrichedMonthWrapWidget::setMonth(const std::vector<DayModel>& days, int offset) {
    offset_ = offset;
    dayCount_ = static_cast<int>(days.size());
    while (tiles_.size() < days.size()) tiles_.push_back(new DayTileWidget(theme_, onTap_, this));
    // Tiles beyond the month's day count stay in the pool, hidden, and keep their old day.
    for (size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->setVisible(i < days.size());
        if (i < days.size()) tiles_[i]->setDay(days[i]);
    }
    // Tiles are placed before `updateGeometry`, because a new day count can change the row count
    // and so the size hint.
    place();
    updateGeometry();
    update();
}

DayTileWidget* EnrichedMonthWrapWidget::tile(int dayOfMonth) const {
    // Days outside 1..dayCount give null, so hidden pooled tiles beyond the month cannot be
    // reached.
    if (dayOfMonth < 1 || dayOfMonth > dayCount_) return nullptr;
    return tiles_[static_cast<size_t>(dayOfMonth - 1)];
}

int EnrichedMonthWrapWidget::namesHeight() const {
    return static_cast<int>(std::ceil(QFontMetricsF(theme_->dayNamesStyle.font()).height()));
}

QRect EnrichedMonthWrapWidget::cellRect(int cell) const {
    const int tile = static_cast<int>(theme_->tileSize);
    // For a tile size of 40, cell 9 is column 9 % 7 = 2 and row 9 / 7 = 1. That gives x 80 and y
    // equal to the names height + 16 + 40.
    return {(cell % 7) * tile, namesHeight() + namesGap + (cell / 7) * tile, tile, tile};
}

void EnrichedMonthWrapWidget::place() {
    // Day index d (0-based) goes to cell offset_ + d, so the first `offset_` cells stay empty.
    for (int d = 0; d < dayCount_; ++d) tiles_[static_cast<size_t>(d)]->setGeometry(cellRect(offset_ + d));
}

QSize EnrichedMonthWrapWidget::sizeHint() const {
    const int tile = static_cast<int>(theme_->tileSize);
    return {7 * tile, namesHeight() + namesGap + rowCount() * tile};
}

void EnrichedMonthWrapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(theme_->dayNamesStyle.font());
    painter.setPen(theme_->dayNamesStyle.qcolor());
    const QStringList names = defaultWeekDays();
    const double column = theme_->tileSize;
    // Each name is centred in a column as wide as a tile, so the names line up over the tile
    // columns.
    for (int i = 0; i < names.size(); ++i)
        painter.drawText(QRectF(i * column, 0, column, namesHeight()), Qt::AlignCenter | Qt::TextSingleLine,
                         names[i]);
}

}  // namespace zt
