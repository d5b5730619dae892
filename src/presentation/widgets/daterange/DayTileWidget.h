#pragma once

#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/widgets/daterange/CalendarTheme.h"
#include "presentation/widgets/daterange/DayModel.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace zt {

// What a day tile shows: its number's style, the fill of a start or end tile and the band of a
// complete range, each with its corners.
struct DayTileLook {
    TextStyle textStyle;
    std::optional<Color> innerFill;
    BorderRadius innerCorners;
    std::optional<Color> band;
    BorderRadius bandCorners;
};

DayTileLook dayTileLook(const DayModel& day, const CalendarTheme& theme);

// One day of a month grid: a square of the tile size with the day's number; a tap picks the day.
class DayTileWidget : public QWidget {
    Q_OBJECT
public:
    using OnTap = std::function<void(const QDateTime&)>;

    DayTileWidget(const CalendarTheme* theme, OnTap onTap, QWidget* parent = nullptr);

    void setDay(const DayModel& day);
    const DayModel& day() const { return day_; }
    DayTileLook look() const { return dayTileLook(day_, *theme_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const CalendarTheme* theme_;
    OnTap onTap_;
    DayModel day_;
};

}  // namespace zt
