#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemeColor.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/daterange/DateRangePickerDialog.h"

#include <QPointer>
#include <optional>

namespace zt {

// The outline and label around the field's text.
struct DateRangeFieldDecoration {
    LocalizedText labelText;
    // Unset: the panel's text colour, faded.
    std::optional<Color> borderColor;
};

struct DateRangeFieldOptions {
    DateRangePickerBuilder pickerBuilder;
    DateRangeFieldDecoration decoration;
    std::optional<DateRange> selectedDateRange;
    std::function<void(const std::optional<DateRange>&)> onDateRangeSelected;
};

// A read-only field showing the chosen period; a tap opens the picker dialog 60 pixels below
// the field's top edge. "Ok" hands the dialog's range to the callback (and shows it); "Cancel"
// and a tap outside change nothing.
class DateRangeField : public ThemedWidget {
    Q_OBJECT
public:
    explicit DateRangeField(DateRangeFieldOptions options, QWidget* parent = nullptr);

    const std::optional<DateRange>& selectedDateRange() const { return options_.selectedDateRange; }
    void setSelectedDateRange(const std::optional<DateRange>& range);
    // The text shown: the range's text form, or nothing.
    QString text() const;
    // Opens the picker, as a tap does; nothing while it is open.
    void open();
    bool isOpen() const { return open_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> runDialog();

    DateRangeFieldOptions options_;
    bool open_ = false;
};

}  // namespace zt
