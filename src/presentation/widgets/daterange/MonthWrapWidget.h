#pragma once

#include "presentation/widgets/daterange/DayTileWidget.h"

#include <QWidget>
#include <vector>

namespace zt {

// Rows of 7 cells for a month of that many days: ceil(days / 7) + 1, so 5 or 6.
int monthRowCount(int dayCount);

// One displayed month: the weekday names, a 16-pixel gap, then the grid of day tiles after
// `offset` empty cells. Tiles are kept and given new days on every update.
class EnrichedMonthWrapWidget : public QWidget {
    Q_OBJECT
public:
    EnrichedMonthWrapWidget(const CalendarTheme* theme, DayTileWidget::OnTap onTap, QWidget* parent = nullptr);

    void setMonth(const std::vector<DayModel>& days, int offset);

    int offset() const { return offset_; }
    int dayCount() const { return dayCount_; }
    int rowCount() const { return monthRowCount(dayCount_); }
    // The tile of the day of the month (1-based); none outside the month.
    DayTileWidget* tile(int dayOfMonth) const;
    QRect cellRect(int cell) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int namesHeight() const;
    void place();

    const CalendarTheme* theme_;
    DayTileWidget::OnTap onTap_;
    std::vector<DayTileWidget*> tiles_;
    int offset_ = 0;
    int dayCount_ = 0;
};

}  // namespace zt
