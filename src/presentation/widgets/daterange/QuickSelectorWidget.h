#pragma once

#include "presentation/widgets/daterange/CalendarTheme.h"
#include "presentation/widgets/daterange/DateRange.h"

#include <QScrollArea>
#include <vector>

namespace zt {

class CalendarWidgetController;

// One preset: a marker that lights while the selection equals the preset's range, then its
// icon and label; a tap selects the range. Long labels wrap rather than being cut.
class QuickSelectorRow : public QWidget {
    Q_OBJECT
public:
    QuickSelectorRow(const CalendarTheme* theme, CalendarWidgetController* controller, QuickDateRange preset,
                     QWidget* parent = nullptr);

    const QuickDateRange& preset() const { return preset_; }
    QString label() const { return preset_.label.resolve(this); }
    bool isMarked() const;
    QRectF labelArea() const;

    // Taller than one line when the label wraps.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF textRect(double width) const;

    const CalendarTheme* theme_;
    CalendarWidgetController* controller_;
    QuickDateRange preset_;
    bool hovered_ = false;
};

// The presets column of the picker, one row per preset in order, in a scrolling list.
class QuickSelectorWidget : public QScrollArea {
    Q_OBJECT
public:
    QuickSelectorWidget(const CalendarTheme* theme, CalendarWidgetController* controller,
                        const std::vector<QuickDateRange>& presets, QWidget* parent = nullptr);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    QuickSelectorRow* row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    // Repaints the markers after the selection changed.
    void refresh();

private:
    std::vector<QuickSelectorRow*> rows_;
};

}  // namespace zt
