#pragma once

#include "presentation/widgets/daterange/CalendarTheme.h"

#include <QWidget>

namespace zt {

class CalendarWidgetController;
class ClickableItem;

// The row above the two months, 14 tiles wide: a left arrow, the titles of the current and of
// the next month, and a right arrow.
class MonthSelectorAndDoubleIndicator : public QWidget {
    Q_OBJECT
public:
    MonthSelectorAndDoubleIndicator(const CalendarTheme* theme, CalendarWidgetController* controller,
                                    QWidget* parent = nullptr);

    QString currentTitle() const;
    QString nextTitle() const;
    ClickableItem* previousButton() const { return previous_; }
    ClickableItem* nextButton() const { return next_; }
    // Where each title is drawn.
    QRectF currentTitleRect() const;
    QRectF nextTitleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const CalendarTheme* theme_;
    CalendarWidgetController* controller_;
    ClickableItem* previous_;
    ClickableItem* next_;
};

}  // namespace zt
