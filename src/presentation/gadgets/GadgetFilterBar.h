#pragma once

#include <optional>

#include "presentation/gadgets/GadgetWidget.h"
#include "presentation/widgets/daterange/DateRange.h"

namespace zt {

class ClickableItem;
class DateRangeField;

// The journal's period chooser: a date range field with quick ranges and a button that resets
// the period to the last 30 days. It writes the section's `from` (the start day's midnight) and
// `to` (the end day's last millisecond), and keeps the range it shows in its settings text:
// {"start":"<ISO>", "end":"<ISO>"}, local times with milliseconds, or "" for none.
class GadgetFilterBar : public GadgetWidget {
    Q_OBJECT
public:
    static constexpr int fieldWidth = 200;

    GadgetFilterBar(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                    GadgetEnvironment environment, QWidget* parent = nullptr);

    const std::optional<DateRange>& range() const { return range_; }
    DateRangeField* field() const { return field_; }
    ClickableItem* resetButton() const { return reset_; }

    // The range as the settings text writes it; "" for none.
    static QString statusText(const std::optional<DateRange>& range);
    // The range a settings text holds; none for "" or a text that does not read (logged).
    static std::optional<DateRange> readStatusText(const QString& text);
    // The nine quick ranges of the picker, counted from the end of the day of now.
    static std::vector<QuickDateRange> quickRanges(const QDateTime& now);

    // Sets the period to the 30 days before now.
    void resetDates();
    // The picker's result: the range, or none to clear the period.
    void changeRange(const std::optional<DateRange>& range);

private:
    QWidget* buildPicker(QWidget* context, std::function<void(const std::optional<DateRange>&)> onChanged) const;
    void writePeriod();
    void storeRange();
    QDateTime now() const;

    std::optional<DateRange> range_;
    DateRangeField* field_ = nullptr;
    ClickableItem* reset_ = nullptr;
};

}  // namespace zt
