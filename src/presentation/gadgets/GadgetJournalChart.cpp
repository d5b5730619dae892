/*
 * Builds a journal chart gadget: a header with a title and strips of metric and unit toggle
 * buttons, placed above the time-series chart that the base class shows for the section's period.
 * The chosen metric, aggregate and date unit live in metric_, aggregate_ and range_. They are
 * restored from the item's settings JSON at construction and written back after each change. Every
 * change runs in the same order: update the state, syncToolbar, updateStatus, then rebuild when
 * content is shown. The three subclasses differ only in the JournalChartKind that their kind()
 * returns.
 */
#include "presentation/gadgets/GadgetJournalChart.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "presentation/gadgets/GadgetTexts.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/WrapLayout.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/ClickableItemGroups.h"

namespace zt {

namespace {

constexpr int journalChartHeaderGap = 25;
constexpr int journalChartToolbarGap = 20;
constexpr int journalChartPadding = 8;

// A missing key or a non-string value gives nullopt before any parsing happens. An unknown name
// gives whatever the enum parser returns.
template <typename E>
std::optional<E> journalChartEnum(const Json& status, const char* key) {
    if (!status.contains(key) || !status[key].is_string()) return std::nullopt;
    return enumInfoOf<E>().parse(status[key].get<std::string>());
}

QString journalChartName(const std::string& name) { return QString::fromStdString(name); }

// The dot's fill and stroke share one colour. The indicator gradient runs from indicatorBottom to
// indicatorTop, and the area fades from transparent to the area colour.
ChartTimeSeriesStyle journalChartStyle(QRgb dot, QRgb indicatorTop, QRgb indicatorBottom, QRgb line, QRgb area) {
    ChartTimeSeriesStyle style;
    style.dotRadius = 4;
    style.dotColor = QColor::fromRgba(dot);
    style.dotStrokeWidth = 4;
    style.dotStrokeColor = QColor::fromRgba(dot);
    style.indicatorLineWidth = 2;
    style.indicatorGradient = {QColor::fromRgba(indicatorBottom), QColor::fromRgba(indicatorTop)};
    style.lineColor = QColor::fromRgba(line);
    style.areaGradient = {QColor(Qt::transparent), QColor::fromRgba(area)};
    return style;
}

}  // namespace

// Order matters here. Month is set as the fallback unit before loadStatus may replace it, and the
// header is built after loading so its toggles start on the loaded choice. The base layout is cast
// to QVBoxLayout, so the base must create one. The final updateStatus rewrites the settings, so a
// rejected settings text is replaced by the defaults.
GadgetJournalChart::GadgetJournalChart(JournalChartKind kind, EditableLayoutItemPtr item,
                                       std::shared_ptr<JournalSectionContext> section, GadgetEnvironment environment,
                                       QWidget* parent)
    : GadgetStateDataAnalysisSupport(std::move(item), std::move(section), std::move(environment), parent),
      kind_(std::move(kind)), range_(std::make_shared<AnalysisDatesRange>()), metric_(kind_.defaultMetric),
      aggregate_(kind_.defaultAggregate) {
    readPeriod();
    range_->unit = DateTimeUnit::month;
    loadStatus();
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(journalChartPadding, journalChartPadding, journalChartPadding, journalChartPadding);
    column->insertWidget(0, buildHeader());
    column->insertSpacing(1, journalChartHeaderGap);
    updateStatus();
}

// Built once and the metric is ignored, so every trend and per-period metric gets the same look.
ChartTimeSeriesStyle GadgetJournalChart::purpleStyle(AnalysisMetrics) {
    static const ChartTimeSeriesStyle purple =
        journalChartStyle(0x806E62E5, 0xFF6E62E5, 0x196E62E5, 0xFFAF4BCE, 0x32AF4BCE);
    return purple;
}

// drawdown_relative gets percentage labels; any other metric gets price labels.
ChartTimeSeriesStyle GadgetJournalChart::redStyle(AnalysisMetrics metric) {
    ChartTimeSeriesStyle red = journalChartStyle(0x80BE0524, 0xFFBE0524, 0x19BE0524, 0xFFBE0524, 0x32BE0524);
    red.textFormatting = metric == AnalysisMetrics::drawdown_relative ? ChartTimeSeriesStyleTextFormatting::percentage
                                                                      : ChartTimeSeriesStyleTextFormatting::price;
    return red;
}

// Returns the first choice whose metric matches and, when the aggregate is stored, whose aggregate
// matches too. Example: in the trends kind, equity with value gives 0, but equity with sum gives
// -1. The title then falls back to the formatted enum name.
int GadgetJournalChart::metricIndex() const {
    for (std::size_t i = 0; i < kind_.choices.size(); ++i) {
        const JournalChartChoice& choice = kind_.choices[i];
        if (choice.metric == metric_ && (!kind_.storesAggregate || choice.aggregate == aggregate_))
            return static_cast<int>(i);
    }
    return -1;
}

QString GadgetJournalChart::title() const {
    const int index = metricIndex();
    if (index < 0) return Formatter::formatEnum(metric_);
    return kind_.choices[index].title->in(appLocalizationsOf(this));
}

ChartTimeseries* GadgetJournalChart::chart() const { return qobject_cast<ChartTimeseries*>(content()); }

// The JSON is built by concatenation with the enum names unescaped. Kinds that do not store the
// aggregate omit that key, and loadStatus reads back exactly these keys.
QString GadgetJournalChart::statusText() const {
    QString text = QStringLiteral("{\"metric\":\"") + journalChartName(enumName(metric_));
    if (kind_.storesAggregate) text += QStringLiteral("\", \"aggregate\":\"") + journalChartName(enumName(aggregate_));
    return text + QStringLiteral("\", \"datesRangeUnit\": \"") + journalChartName(enumName(range_->unit)) +
           QStringLiteral("\"}");
}

// All-or-nothing: if the metric, the unit or a stored aggregate cannot be read, nothing is applied
// and the defaults stay, with the raw text logged. When there are no settings at all, the defaults
// are kept without a log line.
void GadgetJournalChart::loadStatus() {
    const std::optional<Json> status = readStatus();
    if (!status) return;
    const auto metric = journalChartEnum<AnalysisMetrics>(*status, "metric");
    const auto aggregate = journalChartEnum<AnalysisAggregate>(*status, "aggregate");
    const auto unit = journalChartEnum<DateTimeUnit>(*status, "datesRangeUnit");
    if (!metric || !unit || (kind_.storesAggregate && !aggregate)) {
        LogService::error(QStringLiteral("Unreadable settings of gadget %1, defaults used: %2")
                              .arg(item()->type, item()->statusAsString));
        return;
    }
    metric_ = *metric;
    if (kind_.storesAggregate) aggregate_ = *aggregate;
    range_->unit = *unit;
}

void GadgetJournalChart::updateStatus() {
    if (item()) item()->statusAsString = statusText();
}

// The chart shares range_, so this must run before each build or rebuild for a new period to reach
// the chart.
void GadgetJournalChart::readPeriod() {
    range_->start = fromValue();
    range_->end = toValue();
}

// Each button captures its index or unit plus a QPointer, so a tap that arrives after the gadget
// is destroyed does nothing. The toggle groups hold the selection, and syncToolbar at the end sets
// it from the loaded state.
QWidget* GadgetJournalChart::buildHeader() {
    auto* header = new QWidget();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(journalChartToolbarGap);
    title_ = new TextView(QString(), [](const QWidget* widget) { return ApplicationTheme::chartOf(widget).title; });
    row->addWidget(title_, 0, Qt::AlignTop);
    row->addStretch(1);

    auto* toolbar = new QWidget();
    auto* wrap = new WrapLayout(toolbar, journalChartToolbarGap);
    wrap->setContentsMargins(0, 0, 0, 0);
    auto strip = [](std::vector<ClickableItem*>& buttons) {
        auto* holder = new QWidget();
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (ClickableItem* button : buttons) line->addWidget(button);
        return holder;
    };
    metricToggles_ = std::make_shared<ClickableItemToggleGroup>();
    auto metricStrip = std::make_shared<ClickableItemGroup>();
    QPointer<GadgetJournalChart> self(this);
    for (std::size_t i = 0; i < kind_.choices.size(); ++i) {
        ClickableItemOptions options;
        options.type = ClickableItemType::button;
        options.text = LocalizedText(*kind_.choices[i].button);
        options.paddingh = 6;
        options.group = metricStrip;
        options.toggleGroup = metricToggles_;
        options.onTap = [self, i](QPointF) {
            if (self) self->chooseMetric(static_cast<int>(i));
        };
        metricButtons_.push_back(new ClickableItem(std::move(options)));
    }
    unitToggles_ = std::make_shared<ClickableItemToggleGroup>();
    auto unitStrip = std::make_shared<ClickableItemGroup>();
    for (DateTimeUnit unit : enumInfoOf<DateTimeUnit>().values()) {
        ClickableItemOptions options;
        options.type = ClickableItemType::button;
        options.text = journalChartName(enumName(unit));
        options.paddingh = 6;
        options.group = unitStrip;
        options.toggleGroup = unitToggles_;
        options.onTap = [self, unit](QPointF) {
            if (self) self->chooseUnit(unit);
        };
        unitButtons_.push_back(new ClickableItem(std::move(options)));
    }
    wrap->addWidget(strip(metricButtons_));
    wrap->addWidget(strip(unitButtons_));
    row->addWidget(toolbar, 0, Qt::AlignTop);
    syncToolbar();
    return header;
}

// The null checks let this run before buildHeader has created the widgets. The unit toggle index
// is the unit's integer value, so it matches the button order only while values() lists the units
// in that order.
void GadgetJournalChart::syncToolbar() {
    if (title_) {
        const int index = metricIndex();
        title_->setText(index < 0 ? LocalizedText(Formatter::formatEnum(metric_))
                                  : LocalizedText(*kind_.choices[index].title));
    }
    if (metricToggles_) metricToggles_->setToggleIndex(metricIndex());
    if (unitToggles_) unitToggles_->setToggleIndex(static_cast<int>(range_->unit));
}

// An out-of-range index is ignored. The qualified call skips this class's override, so a metric
// change never takes the in-place rebuild path. Metric and style enter the chart's options only in
// buildAnalysisContent.
void GadgetJournalChart::chooseMetric(int index) {
    if (index < 0 || index >= static_cast<int>(kind_.choices.size())) return;
    metric_ = kind_.choices[index].metric;
    if (kind_.storesAggregate) aggregate_ = kind_.choices[index].aggregate;
    syncToolbar();
    updateStatus();
    if (stateView() == StateView::content) GadgetStateDataAnalysisSupport::refreshAnalysisContent();
}

// range_ is shared with the shown chart, so the new unit reaches the chart before the refresh
// runs.
void GadgetJournalChart::chooseUnit(DateTimeUnit unit) {
    range_->unit = unit;
    syncToolbar();
    updateStatus();
    if (stateView() == StateView::content) GadgetStateDataAnalysisSupport::refreshAnalysisContent();
}

// Kinds without a stored aggregate always chart sum. The summary callback captures this, so it is
// valid only while the gadget lives.
QWidget* GadgetJournalChart::buildAnalysisContent() {
    readPeriod();
    ChartTimeseriesOptions options;
    options.type = kind_.type;
    options.calculationType = kind_.calculation;
    options.datesRange = range_;
    options.metric = metric_;
    options.aggregate = kind_.storesAggregate ? aggregate_ : AnalysisAggregate::sum;
    options.style = kind_.style(metric_);
    auto* made = new ChartTimeseries(std::move(options), [this] { return summary(); });
    // The chart may have coarsened the unit.
    syncToolbar();
    updateStatus();
    return made;
}

// Keeps the chart that is already shown. It refreshes the shared range and calls rebuild, then
// syncs the toolbar and settings because the rebuild can change the unit.
void GadgetJournalChart::refreshAnalysisContent() {
    ChartTimeseries* shown = chart();
    if (!shown) {
        GadgetStateDataAnalysisSupport::refreshAnalysisContent();
        return;
    }
    readPeriod();
    shown->rebuild();
    syncToolbar();
    updateStatus();
}

GadgetJournalMetricsTrends::GadgetJournalMetricsTrends(EditableLayoutItemPtr item,
                                                       std::shared_ptr<JournalSectionContext> section,
                                                       GadgetEnvironment environment, QWidget* parent)
    : GadgetJournalChart(kind(), std::move(item), std::move(section), std::move(environment), parent) {}

// Equity uses the value aggregate and the other three use sum. Because this kind stores the
// aggregate, the settings keep that distinction.
JournalChartKind GadgetJournalMetricsTrends::kind() {
    using M = AnalysisMetrics;
    using A = AnalysisAggregate;
    return {{{&GadgetTexts::equity, M::equity, A::value, &GadgetTexts::equity},
             {&GadgetTexts::pnlSum, M::realized_pnl, A::sum, &GadgetTexts::pnlSum},
             {&GadgetTexts::feesSum, M::feeOrCommission, A::sum, &GadgetTexts::feesSum},
             {&GadgetTexts::dividendsSum, M::dividend, A::sum, &GadgetTexts::dividendsSum}},
            M::realized_pnl,
            A::sum,
            ChartTimeseriesType::lines,
            ChartTimeseriesCalculationType::cumulated,
            true,
            &GadgetJournalChart::purpleStyle};
}

GadgetJournalMetricsPerPeriod::GadgetJournalMetricsPerPeriod(EditableLayoutItemPtr item,
                                                             std::shared_ptr<JournalSectionContext> section,
                                                             GadgetEnvironment environment, QWidget* parent)
    : GadgetJournalChart(kind(), std::move(item), std::move(section), std::move(environment), parent) {}

// The aggregate is not stored, so the settings omit it, metricIndex matches on the metric alone
// and every choice is charted as sum.
JournalChartKind GadgetJournalMetricsPerPeriod::kind() {
    using M = AnalysisMetrics;
    using A = AnalysisAggregate;
    return {{{&GadgetTexts::pnl, M::realized_pnl, A::sum, &GadgetTexts::pnl},
             {&GadgetTexts::fees, M::feeOrCommission, A::sum, &GadgetTexts::fees},
             {&GadgetTexts::dividends, M::dividend, A::sum, &GadgetTexts::dividends}},
            M::realized_pnl,
            A::sum,
            ChartTimeseriesType::bars,
            ChartTimeseriesCalculationType::per_period,
            false,
            &GadgetJournalChart::purpleStyle};
}

GadgetJournalDrawdown::GadgetJournalDrawdown(EditableLayoutItemPtr item,
                                             std::shared_ptr<JournalSectionContext> section,
                                             GadgetEnvironment environment, QWidget* parent)
    : GadgetJournalChart(kind(), std::move(item), std::move(section), std::move(environment), parent) {}

// Both choices share the drawdown title, so switching between them changes only the label format,
// through redStyle.
JournalChartKind GadgetJournalDrawdown::kind() {
    using M = AnalysisMetrics;
    using A = AnalysisAggregate;
    return {{{&GadgetTexts::relativeDrawdown, M::drawdown_relative, A::value, &GadgetTexts::drawdown},
             {&GadgetTexts::absoluteDrawdown, M::drawdown_absolute, A::value, &GadgetTexts::drawdown}},
            M::drawdown_relative,
            A::value,
            ChartTimeseriesType::lines,
            ChartTimeseriesCalculationType::cumulated,
            true,
            &GadgetJournalChart::redStyle};
}

}  // namespace zt
