/*
 * Draws one journal time series in a Qt chart view, either as a line with a gradient area beneath
 * it or as stacked up and down bars on category axes. rebuild() coarsens the shared range's unit
 * when needed, asks the generator for ChartDatas, and then fills the axes and the series from
 * them. The axes carry titles only at multiples of the intervals in that data. Mouse moves map the
 * pointer to a bucket, and drawForeground paints an indicator and a tooltip for it. Which of line_
 * or bars_ is non-null decides the chart's kind in every later method.
 */
#include "presentation/gadgets/ChartTimeseries.h"

#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QMouseEvent>
#include <QStackedBarSeries>
#include <cmath>

#include "core/formatters/DateTimeHelper.h"
#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "services/data_analysis/AnalysisSummary.h"

namespace zt {

namespace {

// Pixel tolerances and sizes: how far from a point's x a line hover still catches, the margin
// around a bar, the widest bar, and the tooltip's wrap width.
constexpr double chartViewLineCatch = 10;
constexpr double chartViewBarMargin = 4;
constexpr double chartViewBarWidth = 20;
constexpr double chartViewTooltipMaxWidth = 120;

// Indexed by month minus one; QDate months run 1 to 12.
const char* const chartViewMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString chartViewMonthDay(const QDateTime& time) {
    return QString::fromLatin1(chartViewMonths[time.date().month() - 1]) + QLatin1Char(' ') +
           QString::number(time.date().day());
}

// A whole multiple of the interval, with a little room for the floating-point steps.
bool chartViewIsMultiple(double value, int interval) {
    // For example value 12.0000000001 and interval 4 round to 12, within 1e-9, and 12 mod 4 is 0,
    // so true; 2.5 fails the rounding test.
    const double rounded = std::round(value);
    if (std::abs(value - rounded) > 1e-9) return false;
    return std::fmod(std::abs(rounded), static_cast<double>(interval)) == 0;
}

QFont chartViewAxisFont(const QWidget* widget) {
    return ApplicationTheme::chartOf(widget).body.withSize(10).withWeight(400).font();
}

}  // namespace

ChartTimeseries::ChartTimeseries(ChartTimeseriesOptions options, std::function<const AnalysisSummary*()> summary,
                                 QWidget* parent)
    : QChartView(parent), options_(std::move(options)), summary_(std::move(summary)) {
    // rebuild dereferences the range, so a chart built without one gets a default range of its
    // own.
    if (!options_.datesRange) options_.datesRange = std::make_shared<AnalysisDatesRange>();
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    // Lets layouts shrink the view freely.
    setMinimumSize(1, 1);
    setUpChart();
    rebuild();
}

ChartTimeseries::~ChartTimeseries() = default;

void ChartTimeseries::setUpChart() {
    chart_ = new QChart();
    chart_->legend()->hide();
    chart_->setBackgroundVisible(false);
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->setMargins(QMargins(0, 4, 8, 0));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setBackgroundRoundness(0);
    chart_->setAnimationOptions(QChart::NoAnimation);
    axisX_ = new QCategoryAxis();
    axisY_ = new QCategoryAxis();
    for (QCategoryAxis* axis : {axisX_, axisY_}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setTitleVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setShadesVisible(false);
        // Titles show whole; the intervals keep them apart.
        axis->setTruncateLabels(false);
    }
    // The time axis draws no grid, and the value axis draws its grid but no axis line.
    axisX_->setGridLineVisible(false);
    axisY_->setLineVisible(false);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    // Only one kind of series is made, and the other pointers stay null.
    if (options_.type == ChartTimeseriesType::lines) {
        line_ = new QLineSeries();
        base_ = new QLineSeries(chart_);  // the area does not own its lower line; the chart does
        area_ = new QAreaSeries(line_, base_);
        chart_->addSeries(area_);
        chart_->addSeries(line_);
        for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(line_)}) {
            series->attachAxis(axisX_);
            series->attachAxis(axisY_);
        }
    } else {
        bars_ = new QStackedBarSeries();
        upBars_ = new QBarSet(QString());
        downBars_ = new QBarSet(QString());
        bars_->append(upBars_);
        bars_->append(downBars_);
        chart_->addSeries(bars_);
        bars_->attachAxis(axisX_);
        bars_->attachAxis(axisY_);
    }
    // The view lets go of the chart it was made with: that one is ours to delete.
    QChart* made = chart();
    setChart(chart_);
    delete made;
    applyTheme();
}

void ChartTimeseries::applyTheme() {
    // The axis font is the same one fillAxes measures for the margins.
    const QFont font = chartViewAxisFont(this);
    const QColor text = ApplicationTheme::chartOf(this).body.qcolor();
    const QColor border = ApplicationTheme::panelOf(this, PanelThemeLevel::level3).qbackground();
    QColor grid = text;
    // The grid is the text colour at 15 percent opacity.
    grid.setAlphaF(0.15);
    for (QCategoryAxis* axis : {axisX_, axisY_}) {
        axis->setLabelsFont(font);
        axis->setLabelsColor(text);
        axis->setGridLinePen(QPen(grid, 1));
    }
    axisX_->setLinePen(QPen(border, 1));
    const ChartTimeSeriesStyle& style = options_.style;
    if (line_) {
        QPen pen(style.lineColor, 2);
        pen.setCapStyle(Qt::FlatCap);
        line_->setPen(pen);
        line_->setPointsVisible(true);
        line_->setMarkerSize(4);
        area_->setPen(Qt::NoPen);
        QLinearGradient fill(QPointF(0, 1), QPointF(0, 0));
        // In bounding-box mode stop 0 lies at the area's bottom and stop 1 at its top.
        fill.setCoordinateMode(QGradient::ObjectBoundingMode);
        fill.setColorAt(0, style.areaGradient.bottom);
        fill.setColorAt(1, style.areaGradient.top);
        area_->setBrush(fill);
    }
    if (bars_) {
        // Up and down bars use the candle colours of the current theme.
        const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
        upBars_->setColor(toQColor(candles.upColor));
        upBars_->setBorderColor(toQColor(candles.upColor));
        downBars_->setColor(toQColor(candles.downColor));
        downBars_->setBorderColor(toQColor(candles.downColor));
    }
}

std::optional<AnalysisDatesRangeCorrection> ChartTimeseries::enforceMinimumUnit(const AnalysisDatesRange& range) {
    // An open-ended range only rules out minute and hour buckets.
    if (!range.start || !range.end) {
        if (range.unit == DateTimeUnit::minute || range.unit == DateTimeUnit::hour)
            return AnalysisDatesRangeCorrection{DateTimeUnit::day};
        return std::nullopt;
    }
    // Calendar days: a day of a daylight-saving change counts as one day, whatever its hours.
    const auto within = [&range](int days) {
        return *range.end <= DateTimeHelper::addPeriod(*range.start, DateTimeUnit::day, days);
    };
    // Relies on the enum order running from minute up to month. For example a 30-day range with
    // unit hour fails within(1) and within(7) and passes within(90), so the minimum is day; hour
    // ranks below day, so day is returned.
    DateTimeUnit minimum = DateTimeUnit::month;
    if (within(1)) minimum = DateTimeUnit::minute;
    else if (within(7)) minimum = DateTimeUnit::hour;
    else if (within(90)) minimum = DateTimeUnit::day;
    else if (within(365)) minimum = DateTimeUnit::week;
    if (static_cast<int>(range.unit) >= static_cast<int>(minimum)) return std::nullopt;
    return AnalysisDatesRangeCorrection{minimum};
}

QString ChartTimeseries::bottomTitleText(const ChartDatas& datas, double x) {
    const int k = static_cast<int>(x);
    const QDateTime& s = datas.start;
    switch (datas.unit) {
    // k is a bucket's index counted from the data's start.
    case DateTimeUnit::year: return QString::number(s.date().year() + k);
    case DateTimeUnit::quarter: {
        // Counts from the start of s's quarter, and the label is Q plus the quarter index plus one
        // and the year.
        const QDateTime quarter = DateTimeHelper::addPeriod(DateTimeHelper::begin(s, DateTimeUnit::quarter),
                                                            DateTimeUnit::quarter, k);
        return QStringLiteral("Q%1 %2").arg(DateTimeHelper::inQuarters(quarter) + 1).arg(quarter.date().year());
    }
    case DateTimeUnit::month: {
        const QDateTime month = DateTimeHelper::addPeriod(s, DateTimeUnit::month, k);
        return QString::fromLatin1(chartViewMonths[month.date().month() - 1]) + QLatin1Char(' ') +
               QString::number(month.date().year());
    }
    case DateTimeUnit::week:
        return QStringLiteral("w") +
               QString::number(DateTimeHelper::inWeeks(DateTimeHelper::addPeriod(s, DateTimeUnit::week, k)) + 1);
    case DateTimeUnit::day: return Formatter::formatDate(DateTimeHelper::addPeriod(s, DateTimeUnit::day, k));
    case DateTimeUnit::hour: {
        const QDateTime hour =
            DateTimeHelper::addPeriod(DateTimeHelper::end(s, DateTimeUnit::hour), DateTimeUnit::hour, k);
        return chartViewMonthDay(hour) + QStringLiteral(", ") + hour.toString(QStringLiteral("HH:mm"));
    }
    case DateTimeUnit::minute:
        return DateTimeHelper::addPeriod(s, DateTimeUnit::minute, k).toString(QStringLiteral("HH:mm"));
    }
    // Reached only for a unit value outside the cases.
    return {};
}

QString ChartTimeseries::bottomTitle(const ChartDatas& datas, double x) {
    // The interval is clamped to at least 1, so a zero or negative interval labels every bucket.
    if (!chartViewIsMultiple(x, std::max(1, datas.bottomInterval))) return {};
    return bottomTitleText(datas, x);
}

QString ChartTimeseries::valueText(double value) const {
    // Percentage metrics ignore the summary; otherwise a missing summary writes the price without
    // a currency symbol.
    if (options_.style.textFormatting == ChartTimeSeriesStyleTextFormatting::percentage)
        return Formatter::formatPercentage(value, true, true, true);
    const AnalysisSummary* summary = summary_ ? summary_() : nullptr;
    return Formatter::formatPriceCompact(value, summary ? std::optional<QString>(summary->currency.symbol)
                                                        : std::nullopt);
}

QString ChartTimeseries::leftTitle(double value) const {
    if (!chartViewIsMultiple(value, std::max(1, datas_.leftInterval))) return {};
    return valueText(value);
}

void ChartTimeseries::rebuild() {
    // Counted on every call, including failed or empty builds.
    ++buildCount_;
    AnalysisDatesRange& range = *options_.datesRange;
    // The correction is written into the shared range, so every holder of options_.datesRange sees
    // the coarser unit.
    if (auto correction = enforceMinimumUnit(range)) range.unit = correction->unit;
    const AnalysisSummary* summary = summary_ ? summary_() : nullptr;
    if (summary) {
        try {
            datas_ = options_.type == ChartTimeseriesType::lines
                         ? generator_.getLines(*summary, options_.metric, options_.aggregate, range,
                                               options_.calculationType, options_.style)
                         : generator_.getBars(*summary, options_.metric, options_.aggregate, range,
                                              options_.calculationType);
        } catch (const std::exception& error) {
            // A failing generator is logged and leaves an empty chart rather than stale series.
            LogService::error(error, QStringLiteral("Journal chart"));
            datas_ = ChartDatas{};
        }
    } else {
        datas_ = ChartDatas{};
        // Without a summary the value axis still gets a range and grid titles.
        datas_.maxY = 100;
        datas_.leftInterval = 16;
    }
    // A bucket hovered before may not exist in the new data.
    hovered_.reset();
    fillAxes();
    if (line_) fillLines();
    if (bars_) fillBars();
    viewport()->update();
}

void ChartTimeseries::fillAxes() {
    // Replacing the categories of an attached axis one by one relays the chart out each time.
    for (const QString& label : axisX_->categoriesLabels()) axisX_->remove(label);
    for (const QString& label : axisY_->categoriesLabels()) axisY_->remove(label);
    const bool bars = options_.type == ChartTimeseriesType::bars;
    // Bars get half a slot of room on each side so the first and last bars are not cut in half; a
    // line's range gets a tiny width when it has a single x.
    const double minX = bars ? datas_.minX - 0.5 : datas_.minX;
    const double maxX = bars ? datas_.maxX + 0.5 : std::max(datas_.maxX, datas_.minX + 1e-6);
    axisX_->setRange(minX, maxX);
    axisY_->setRange(datas_.minY, datas_.maxY);
    axisX_->setStartValue(minX);
    axisY_->setStartValue(datas_.minY);
    // Labels of a category axis must differ: a repeated text gets an invisible suffix.
    auto append = [](QCategoryAxis* axis, QString label, double at, QSet<QString>& seen) {
        while (seen.contains(label)) label += QChar(0x200B);
        // Each axis keeps its own set, so the same text may appear on both axes without a suffix.
        seen.insert(label);
        axis->append(label, at);
    };
    QSet<QString> seenX;
    for (const auto& [at, label] : bottomTitles()) append(axisX_, label, at, seenX);
    QSet<QString> seenY;
    for (const auto& [at, label] : leftTitles()) append(axisY_, label, at, seenY);
    // Room for half of the titles centred on the axes' far ends.
    const QFontMetricsF metrics(chartViewAxisFont(this));
    // At least 8 pixels; for example a 60-pixel-wide widest title gives 32.
    double right = 8;
    for (const QString& label : axisX_->categoriesLabels())
        right = std::max(right, metrics.horizontalAdvance(label) / 2 + 2);
    chart_->setMargins(QMargins(0, static_cast<int>(std::ceil(metrics.height() / 2 + 2)),
                                static_cast<int>(std::ceil(right)), 0));
}

std::vector<std::pair<double, QString>> ChartTimeseries::leftTitles() const {
    std::vector<std::pair<double, QString>> titles;
    const int step = std::max(1, datas_.leftInterval);
    // Starts at the first multiple at or above minY; for example minY -35, maxY 100 and step 25
    // give -25, 0, 25, 50, 75, 100, and the 1e-9 lets a top value that is almost exact still
    // count.
    for (double v = std::ceil(datas_.minY / step) * step; v <= datas_.maxY + 1e-9; v += step)
        titles.emplace_back(v, leftTitle(v));
    return titles;
}

std::vector<std::pair<double, QString>> ChartTimeseries::bottomTitles() const {
    std::vector<std::pair<double, QString>> titles;
    const int step = std::max(1, datas_.bottomInterval);
    // Positions run from bucket 0 to maxX in steps, so every one of them is a multiple and gets a
    // title.
    for (int k = 0; k <= static_cast<int>(datas_.maxX); k += step)
        titles.emplace_back(k, bottomTitle(datas_, k));
    return titles;
}

void ChartTimeseries::fillLines() {
    QList<QPointF> points;
    QList<QPointF> base;
    if (!datas_.linesDataSet.empty()) {
        // Only the first data set is drawn; each point gets a twin at minY so the area fills down
        // to the bottom of the axis.
        for (const ChartLinePoint& point : datas_.linesDataSet.front().points) {
            points.append(QPointF(point.x, point.y));
            base.append(QPointF(point.x, datas_.minY));
        }
    }
    // With no data both series are cleared.
    line_->replace(points);
    base_->replace(base);
}

void ChartTimeseries::fillBars() {
    // One slot per bucket from 0 to maxX.
    const int count = static_cast<int>(datas_.maxX) + 1;
    QList<qreal> up(count, 0);
    QList<qreal> down(count, 0);
    for (const ChartBarGroup& bar : datas_.barsDataSet) {
        // Out-of-range bars are dropped; a later bar at the same x and direction overwrites the
        // earlier one.
        if (bar.x < 0 || bar.x >= count) continue;
        (bar.up ? up : down)[bar.x] = bar.value;
    }
    // The sets are emptied and refilled, because a rebuild may change the number of buckets.
    upBars_->remove(0, upBars_->count());
    downBars_->remove(0, downBars_->count());
    upBars_->append(up);
    downBars_->append(down);
    updateBarWidth();
}

void ChartTimeseries::updateBarWidth() {
    if (!bars_) return;
    const int count = std::max(1, static_cast<int>(datas_.maxX) + 1);
    const double slot = chart_->plotArea().width() / count;
    // The bar width is a fraction of its slot: 400 pixels over 10 buckets gives a 40-pixel slot
    // and 0.5, while a 10-pixel slot gives min(1, 2) = 1, a full slot. Before the plot area has
    // any width, half a slot is used.
    bars_->setBarWidth(slot > 0 ? std::min(1.0, chartViewBarWidth / slot) : 0.5);
}

double ChartTimeseries::valueAt(int index) const {
    // A linear search that gives 0 for a bucket with no point or bar; line x values are truncated
    // before the compare.
    if (options_.type == ChartTimeseriesType::lines) {
        if (datas_.linesDataSet.empty()) return 0;
        for (const ChartLinePoint& point : datas_.linesDataSet.front().points)
            if (static_cast<int>(point.x) == index) return point.y;
        return 0;
    }
    for (const ChartBarGroup& bar : datas_.barsDataSet)
        if (bar.x == index) return bar.value;
    return 0;
}

QPointF ChartTimeseries::positionOf(double x, double y) const {
    const QAbstractSeries* series = line_ ? static_cast<QAbstractSeries*>(line_) : bars_;
    // The series decides which attached axes map values to pixels.
    return chart_->mapToPosition(QPointF(x, y), const_cast<QAbstractSeries*>(series));
}

std::optional<int> ChartTimeseries::indexNear(QPointF position) const {
    if (datas_.maxX < 0) return std::nullopt;
    const QAbstractSeries* series = line_ ? static_cast<QAbstractSeries*>(line_) : bars_;
    const QPointF value = chart_->mapToValue(position, const_cast<QAbstractSeries*>(series));
    // The pointer belongs to the nearest bucket, so x 2.4 gives bucket 2 and 2.6 gives bucket 3.
    const int k = static_cast<int>(std::lround(value.x()));
    if (k < 0 || k > static_cast<int>(datas_.maxX)) return std::nullopt;
    if (line_) {
        const QPointF at = positionOf(k, valueAt(k));
        // A line only checks the horizontal distance, so any height within the 10-pixel column
        // counts.
        if (std::abs(at.x() - position.x()) > chartViewLineCatch) return std::nullopt;
        return k;
    }
    // A bar, widened by the touch margin on every side.
    const double half = bars_->barWidth() / 2;
    // The bar runs from 0 to its value, so negative bars are caught below the baseline after
    // normalizing.
    const QPointF a = positionOf(k - half, 0);
    const QPointF b = positionOf(k + half, valueAt(k));
    QRectF bar = QRectF(a, b).normalized().adjusted(-chartViewBarMargin, -chartViewBarMargin, chartViewBarMargin,
                                                     chartViewBarMargin);
    if (!bar.contains(position)) return std::nullopt;
    return k;
}

QString ChartTimeseries::tooltipText() const {
    if (!hovered_) return {};
    return bottomTitleText(datas_, *hovered_) + QStringLiteral(" - ") + valueText(valueAt(*hovered_));
}

void ChartTimeseries::hoverAt(std::optional<QPointF> position) {
    const std::optional<int> index = position ? indexNear(*position) : std::nullopt;
    // Repaints only when the hovered bucket changes, so most mouse moves cost nothing.
    if (index == hovered_) return;
    hovered_ = index;
    // The indicator is painted in drawForeground, so the scene and the viewport both need
    // repainting.
    scene()->update();
    viewport()->update();
}

void ChartTimeseries::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position());
    QChartView::mouseMoveEvent(event);
}

void ChartTimeseries::leaveEvent(QEvent* event) {
    hoverAt(std::nullopt);
    QChartView::leaveEvent(event);
}

void ChartTimeseries::resizeEvent(QResizeEvent* event) {
    // The base handler runs first so that the chart has its new size before the bar width is taken
    // from the plot area.
    QChartView::resizeEvent(event);
    updateBarWidth();
}

bool ChartTimeseries::event(QEvent* event) {
    if (event->type() == AppearanceChangeEvent::eventType()) {
        // A theme change swaps the fonts, and fillAxes then rebuilds the labels and remeasures the
        // margins.
        applyTheme();
        fillAxes();
        return true;
    }
    return QChartView::event(event);
}

void ChartTimeseries::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    // Only a hovered bucket gets an indicator and tooltip.
    if (!hovered_) return;
    const int k = *hovered_;
    const double value = valueAt(k);
    const QPointF point = positionOf(k, value);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const ChartTimeSeriesStyle& style = options_.style;
    if (line_) {
        const QRectF plot = chart_->plotArea();
        // For lines, a gradient stroke runs from the plot's bottom up to the point, with a dot
        // drawn on top.
        QLinearGradient gradient(QPointF(point.x(), plot.bottom()), point);
        gradient.setColorAt(0, style.indicatorGradient.bottom);
        gradient.setColorAt(1, style.indicatorGradient.top);
        painter->setPen(QPen(QBrush(gradient), style.indicatorLineWidth));
        painter->drawLine(QPointF(point.x(), plot.bottom()), point);
        painter->setPen(QPen(style.dotStrokeColor, style.dotStrokeWidth));
        painter->setBrush(style.dotColor);
        painter->drawEllipse(point, style.dotRadius, style.dotRadius);
    }
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    QFont font = accent.normal.withSize(12).withWeight(400).font();
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    const QString text = tooltipText();
    // The text wraps at the tooltip's maximum width, and its height is allowed up to 1000 pixels.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, chartViewTooltipMaxWidth, 1000),
                                               Qt::AlignCenter | Qt::TextWordWrap, text);
    const double padding = 6;
    // A bar's tooltip anchors at its top, or at the baseline for a negative value.
    const QPointF top = line_ ? point : positionOf(k, std::max(0.0, value));
    QRectF box(top.x() - bounds.width() / 2 - padding, top.y() - bounds.height() - 2 * padding - 8,
               bounds.width() + 2 * padding, bounds.height() + 2 * padding);
    // A box that would rise above the view flips to just below the anchor.
    if (box.top() < 0) box.moveTop(top.y() + 8);
    painter->setPen(Qt::NoPen);
    painter->setBrush(accent.qbackground());
    painter->drawRoundedRect(box, 4, 4);
    painter->setPen(accent.normal.qcolor());
    painter->drawText(box.adjusted(padding, padding, -padding, -padding), Qt::AlignCenter | Qt::TextWordWrap, text);
    painter->restore();
}

}  // namespace zt
