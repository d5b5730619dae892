#pragma once

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/daterange/DateRange.h"

#include <QColor>
#include <QPoint>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace zt {

class ClickableItem;

// How the picker dialog closed: accepted by "Ok" with the pending range (which may be none), or
// dismissed by "Cancel", a tap outside or Escape.
struct DateRangePickerResult {
    bool accepted = false;
    std::optional<DateRange> dateRange;
};

using DateRangeCallback = std::function<void(const std::optional<DateRange>&)>;
// Builds the picker shown in the dialog; the callback receives every range the picker reports.
using DateRangePickerBuilder = std::function<QWidget*(QWidget* context, DateRangeCallback onDateRangeChanged)>;
// Builds the footer for the pending range, as a child of the dialog.
using DateRangePickerFooterBuilder =
    std::function<QWidget*(QWidget* parent, const std::optional<DateRange>& selectedDateRange)>;

// The picker's dialog: the picker above a thin border, then the footer, on the level-2 panel
// with rounded corners and a shadow. It holds the pending result, which starts as the range the
// picker shows and follows every range the picker reports.
class DateRangePickerDialog : public ThemedWidget {
    Q_OBJECT
public:
    DateRangePickerDialog(const DateRangePickerBuilder& pickerBuilder, DateRangePickerFooterBuilder footerBuilder,
                          QWidget* parent = nullptr);

    // The dialog at or above the widget, or none.
    static DateRangePickerDialog* of(const QWidget* widget);

    const std::optional<DateRange>& pendingResult() const { return pending_; }
    QWidget* picker() const { return picker_; }
    QWidget* footer() const { return footer_; }
    // The panel's rectangle inside the widget (the rest is room for the shadow).
    QRect panelRect() const;
    static constexpr int shadowMargin = 8;

    // Closes the dialog with the result.
    void finish(const DateRangePickerResult& result);

signals:
    void finished(const zt::DateRangePickerResult& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void appearanceChanged() override;

private:
    void setPending(const std::optional<DateRange>& range);
    void rebuildFooter();

    DateRangePickerFooterBuilder footerBuilder_;
    std::optional<DateRange> pending_;
    QWidget* picker_ = nullptr;
    QWidget* footer_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool finished_ = false;
};

// "Cancel" and "Ok" in the accent colours; "Ok" closes the dialog with the selected range.
class DateRangePickerDialogFooter : public ThemedWidget {
    Q_OBJECT
public:
    explicit DateRangePickerDialogFooter(std::optional<DateRange> selectedDateRange, QWidget* parent);

    const std::optional<DateRange>& selectedDateRange() const { return selected_; }
    ClickableItem* cancelButton() const { return cancel_; }
    ClickableItem* okButton() const { return ok_; }

private:
    std::optional<DateRange> selected_;
    ClickableItem* cancel_;
    ClickableItem* ok_;
};

// Opens the dialog modally over the whole window of the context, with its panel's top-left
// corner at the global position (kept inside the window). A tap on the barrier dismisses it.
// No footer builder: the default footer.
QCoro::Task<DateRangePickerResult> showDateRangePickerDialog(QColor barrierColor,
                                                            DateRangePickerBuilder pickerBuilder, QWidget* context,
                                                            DateRangePickerFooterBuilder footerBuilder,
                                                            QPoint position);

struct DateRangePickerOnWidgetOptions {
    QWidget* widgetContext = nullptr;  // the dialog opens under this view
    DateRangePickerBuilder pickerBuilder;
    QWidget* context = nullptr;        // unset: widgetContext
    QColor barrierColor = Qt::transparent;
    DateRangePickerFooterBuilder dialogFooterBuilder;
    QPoint delta{0, 60};
};

// Opens the dialog at the top-left corner of widgetContext plus delta.
QCoro::Task<DateRangePickerResult> showDateRangePickerDialogOnWidget(DateRangePickerOnWidgetOptions options);

}  // namespace zt
