/*
 * Keeps the journal section's period and shows it as a date range field beside a reset button. The
 * constructor reads the range from the item's settings text and builds the field, whose picker
 * comes from buildPicker on request. Every change, whether from the picker, a preset or the reset
 * button, goes through changeRange. It updates the field, writes the section's from/to as whole
 * days and stores the range back into the settings text. The constructor itself does not write the
 * period.
 */
#include "presentation/gadgets/GadgetFilterBar.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "core/log/LogService.h"
#include "core/system/Clock.h"
#include "l10n/AppLocalizations.h"
#include "models/user_context/JournalSectionContext.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/daterange/DateRangeField.h"
#include "presentation/widgets/daterange/DateRangePickerDialog.h"
#include "presentation/widgets/daterange/DateRangePickerWidget.h"

namespace zt {

namespace {

constexpr IconData filterBarClearIcon{0xE14C};
constexpr IconData filterBarBinIcon{0xE872};

// Local time with milliseconds and no zone suffix, which is the form filterBarParseIso reads back.
QString filterBarIso(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// A local ISO 8601 date-time; fraction digits past the milliseconds are cut.
std::optional<QDateTime> filterBarParseIso(QString text) {
    // Group 1 is the date and time up to the seconds, and group 3 is the fraction's digits. A text
    // with a zone suffix such as "Z" does not match and gives none.
    static const QRegularExpression fraction(QStringLiteral("^(.*T\\d\\d:\\d\\d:\\d\\d)(\\.(\\d+))?$"));
    const QRegularExpressionMatch match = fraction.match(text);
    if (!match.hasMatch()) return std::nullopt;
    QString digits = match.captured(3);
    // The first three digits are kept and padded on the right, so ".5" becomes "500", ".123456"
    // becomes "123", and no fraction becomes "000".
    digits = digits.left(3).leftJustified(3, QLatin1Char('0'));
    text = match.captured(1) + QLatin1Char('.') + digits;
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (!time.isValid()) return std::nullopt;
    return time;
}

// The last millisecond of the same local day, 23:59:59.999.
QDateTime filterBarEndOfDay(const QDateTime& time) { return time.date().endOfDay(Qt::LocalTime); }

}  // namespace

GadgetFilterBar::GadgetFilterBar(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                                 GadgetEnvironment environment, QWidget* parent)
    : GadgetWidget(std::move(item), std::move(section), std::move(environment), parent) {
    // With no item, or an empty text, the field starts with no range.
    range_ = readStatusText(this->item() ? this->item()->statusAsString : QString());
    auto* bar = new QWidget();
    auto* row = new QHBoxLayout(bar);
    const ApplicationThemeData& theme = ApplicationTheme::of(this);
    row->setContentsMargins(static_cast<int>(theme.margin), 0, static_cast<int>(theme.margin), 0);
    row->setSpacing(static_cast<int>(theme.gap));

    DateRangeFieldOptions options;
    options.pickerBuilder = [this](QWidget* context, DateRangeCallback onChanged) {
        return buildPicker(context, std::move(onChanged));
    };
    options.decoration.labelText = LocalizedText(TextId::pickAPeriod);
    options.selectedDateRange = range_;
    // Picker choices take the same path as the reset button.
    options.onDateRangeSelected = [this](const std::optional<DateRange>& range) { changeRange(range); };
    field_ = new DateRangeField(std::move(options));
    field_->setFixedWidth(fieldWidth);
    row->addWidget(field_, 0, Qt::AlignVCenter);

    ClickableItemOptions reset;
    reset.type = ClickableItemType::button;
    reset.leftIcon = filterBarClearIcon;
    reset.iconSize = 16;
    reset.paddingh = 4;
    reset.tooltip = LocalizedText(TextId::resetTheDates);
    reset.onTap = [this](QPointF) { resetDates(); };
    reset_ = new ClickableItem(std::move(reset));
    row->addWidget(reset_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setContent(bar);
    // Rewrites the settings text in this gadget's own form. An unreadable text, which gives no
    // range, becomes "".
    storeRange();
}

// Built by hand: the ISO texts contain no characters that need escaping.
QString GadgetFilterBar::statusText(const std::optional<DateRange>& range) {
    if (!range) return {};
    return QStringLiteral("{\"start\":\"") + filterBarIso(range->start) + QStringLiteral("\", \"end\":\"") +
           filterBarIso(range->end) + QStringLiteral("\"}");
}

std::optional<DateRange> GadgetFilterBar::readStatusText(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value that is not an object, so it
    // falls through to the logged failure below.
    const Json status = Json::parse(text.toStdString(), nullptr, false);
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    if (status.is_object() && status.contains("start") && status.contains("end") && status["start"].is_string() &&
        status["end"].is_string()) {
        start = filterBarParseIso(QString::fromStdString(status["start"].get<std::string>()));
        end = filterBarParseIso(QString::fromStdString(status["end"].get<std::string>()));
    }
    if (!start || !end) {
        LogService::error(QStringLiteral("Unreadable period of the journal's filter bar: ") + text);
        return std::nullopt;
    }
    return DateRange{*start, *end};
}

std::vector<QuickDateRange> GadgetFilterBar::quickRanges(const QDateTime& now) {
    // The end of today. For example, at 14:00 on day D it is D 23:59:59.999.
    const QDateTime today = filterBarEndOfDay(now);
    // Calendar days: the start stays at the end of its day across a daylight-saving change.
    auto last = [&today](int days, TextId label) {
        // last(3) at day D gives a start of D−3 23:59:59.999. writePeriod then moves the start to
        // D−3 00:00, so the period spans the days D−3 to D.
        return QuickDateRange{DateRange{today.addDays(-days), today}, LocalizedText(label), {}};
    };
    // This preset has no range, no label and the bin icon, so picking it clears the period.
    return {QuickDateRange{std::nullopt, LocalizedText(), filterBarBinIcon},
            last(3, TextId::last3Days),
            last(7, TextId::last7Days),
            last(30, TextId::last30Days),
            last(90, TextId::last90Days),
            last(180, TextId::last180Days),
            last(365, TextId::lastYear),
            last(730, TextId::last2Years),
            last(1095, TextId::last3Years)};
}

QDateTime GadgetFilterBar::now() const {
    // An environment clock gives fixed or test times. Without one, the system's current time is
    // used.
    return environment().clock ? environment().clock->now() : QDateTime::currentDateTime();
}

void GadgetFilterBar::resetDates() {
    const QDateTime end = now();
    // The range is not rounded to whole days here; writePeriod does that. For example, 14:00 on
    // day D gives from D−30 00:00 to D 23:59:59.999.
    changeRange(DateRange{end.addDays(-30), end});
}

void GadgetFilterBar::changeRange(const std::optional<DateRange>& range) {
    // range_ must be set first, because writePeriod and storeRange both read it. Updating the
    // field keeps it in step when the change did not come from it, as with reset.
    range_ = range;
    if (field_) field_->setSelectedDateRange(range_);
    writePeriod();
    storeRange();
}

void GadgetFilterBar::storeRange() {
    if (item()) item()->statusAsString = statusText(range_);
}

void GadgetFilterBar::writePeriod() {
    // A gadget built without a section has no notifiers, and its period is then left untouched.
    DateNotifier* start = from();
    DateNotifier* end = to();
    if (!start || !end) return;
    if (!range_) {
        start->setValue(std::nullopt);
        end->setValue(std::nullopt);
        return;
    }
    // Widens the range to whole local days, from the start day's midnight to the end day's last
    // millisecond.
    start->setValue(localMidnight(range_->start.date()));
    end->setValue(filterBarEndOfDay(range_->end));
}

QWidget* GadgetFilterBar::buildPicker(QWidget*, std::function<void(const std::optional<DateRange>&)> onChanged) const {
    const QDateTime today = filterBarEndOfDay(now());
    DateRangePickerOptions options;
    options.onDateRangeChanged = std::move(onChanged);
    // Presets are computed each time a picker is built, so they follow the current day.
    options.presets = quickRanges(now());
    options.selectedDateRange = range_;
    // With no range, the calendar opens on today's month.
    options.initialMonth = range_ ? range_->start : today;
    options.height = 250;
    options.clock = environment().clock;
    return new DateRangePickerWidget(std::move(options));
}

}  // namespace zt
