/*
 * Builds a fixed-size card whose large heading is the metric with the price id and whose scrolling
 * list shows every other metric as a name and a value. The constructor splits the metrics into
 * heading_ and lines_ once. headingText and lines read them back, and lines passes each value
 * through _formatValue again on every call.
 */
#include "presentation/metrics/GeneralMetricCard.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/TextView.h"
#include "presentation/metrics/MetricsViewParts.h"
#include "presentation/metrics/MetricsViewTexts.h"

namespace zt {

namespace {

constexpr const char* kGeneralCardPriceId = "Price";

// Heading text uses the level-2 panel's heading1 style and values use its normal style, both at
// weight 700, looked up from the widget whenever it is styled.
TextStyle generalCardBold(const QWidget* widget, bool heading) {
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level2);
    return (heading ? panel.heading1 : panel.normal).withWeight(700);
}

}  // namespace

GeneralMetricCard::GeneralMetricCard(const std::vector<GeneralMetric>& metrics, double width, double height,
                                     QWidget* parent)
    : ThemedWidget(parent) {
    setFixedSize(static_cast<int>(width), static_cast<int>(height));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The heading stays empty when metrics exist but none has the price id; with several price
    // metrics the last one wins.
    LocalizedText heading;
    if (metrics.empty()) heading = MetricsViewTexts::noMetrics;
    for (const GeneralMetric& metric : metrics) {
        // Found by id, so a list computed in another language still shows its price.
        if (metric.id() == QLatin1String(kGeneralCardPriceId)) {
            heading = _formatValue(metric.value());
        } else {
            lines_.push_back({metric.name(), metric.value()});
        }
    }
    heading_ = new TextView(heading, [](const QWidget* w) { return generalCardBold(w, true); });
    column->addWidget(heading_);
    auto* list = new QWidget();
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const Line& line : lines_) {
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        auto* name = new TextView(line.name, TextView::panelNormal());
        name->setFixedWidth(static_cast<int>(nameWidth));
        auto* value = new TextView(_formatValue(line.value), [](const QWidget* w) { return generalCardBold(w, false); });
        value->setFixedWidth(static_cast<int>(valueWidth));
        row->addWidget(name);
        row->addWidget(value);
        row->addStretch(1);
        rows->addLayout(row);
    }
    rows->addStretch(1);
    // Stretch 1 lets the scrolling list take all the height left under the heading.
    column->addWidget(makeMetricsScrollArea(list, Qt::Vertical), 1);
}

// The suffix is picked from the unrounded value, so 999999 gives 999.999 and then "1000.00K",
// while 1234567 gives "1.23M"; values below 1000, negatives included, get no suffix.
QString GeneralMetricCard::_formatValue(double x) {
    if (x >= 1e12) return metricsFixed(x / 1e12, 2) + QLatin1Char('T');
    if (x >= 1e9) return metricsFixed(x / 1e9, 2) + QLatin1Char('B');
    if (x >= 1e6) return metricsFixed(x / 1e6, 2) + QLatin1Char('M');
    if (x >= 1e3) return metricsFixed(x / 1e3, 2) + QLatin1Char('K');
    return metricsFixed(x, 2);
}

QString GeneralMetricCard::headingText() const { return heading_->text(); }

std::vector<std::pair<QString, QString>> GeneralMetricCard::lines() const {
    std::vector<std::pair<QString, QString>> out;
    for (const Line& line : lines_) out.emplace_back(line.name, _formatValue(line.value));
    return out;
}

}  // namespace zt
