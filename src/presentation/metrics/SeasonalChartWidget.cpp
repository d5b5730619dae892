/*
 * Builds a column of the title, a CompactLineChart of fixed height and a centred legend row of
 * year labels with coloured bars. The years run back from the current one, each taking the
 * seasonal colour scheme's entry at its index, and the same year-to-colour lookup is handed to
 * CandleStickListExtension::toChartLines, so each chart line and its legend entry share a colour.
 */
#include "presentation/metrics/SeasonalChartWidget.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/widgets/TextView.h"
#include "presentation/metrics/CandleStickListExtension.h"
#include "presentation/metrics/CompactLineChart.h"

namespace zt {

namespace {

// A 16 by 2 bar of a year's colour.
class SeasonalLegendBar : public QWidget {
public:
    SeasonalLegendBar(QColor colour) : colour_(colour) { setFixedSize(16, 2); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

}  // namespace

QColor SeasonalChartWidget::colorOfYearIndex(int index) {
    return toQColor(ChartColorScheme::seasonal().getAt(index));
}

SeasonalChartWidget::SeasonalChartWidget(const std::vector<CandleStick>& candles, LocalizedText title,
                                         double chartHeight, int numberOfYears, CandleValueUnit, int currentYear,
                                         QWidget* parent)
    : ThemedWidget(parent) {
    // 0 stands for the year of today's local date.
    if (currentYear == 0) currentYear = QDate::currentDate().year();
    // Index i is year currentYear - i, so the current year takes the scheme's first colour and
    // leads the legend.
    for (int i = 0; i < numberOfYears; ++i) legend_.emplace_back(currentYear - i, colorOfYearIndex(i));
    // Years outside the legend get an invalid QColor.
    auto colorOfYear = [this](int year) {
        for (const auto& [y, colour] : legend_)
            if (y == year) return colour;
        return QColor();
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new TextView(std::move(title), [](const QWidget* w) {
        return ApplicationTheme::panelOrLevel(w, PanelThemeLevel::level2).heading2;
    }));
    chart_ = new CompactLineChart(true, CandleStickListExtension::toChartLines(candles, colorOfYear, currentYear));
    // chartHeight is truncated to whole pixels.
    chart_->setFixedHeight(static_cast<int>(chartHeight));
    column->addWidget(chart_);
    auto* legendRow = new QHBoxLayout();
    legendRow->setSpacing(16);
    // Stretches on both sides centre the legend entries.
    legendRow->addStretch(1);
    for (const auto& [year, colour] : legend_) {
        auto* entry = new QHBoxLayout();
        entry->setSpacing(4);
        entry->addWidget(new SeasonalLegendBar(colour), 0, Qt::AlignVCenter);
        entry->addWidget(new TextView(QString::number(year), [](const QWidget* w) {
            return ApplicationTheme::panelOrLevel(w, PanelThemeLevel::level2).small;
        }));
        legendRow->addLayout(entry);
    }
    legendRow->addStretch(1);
    column->addLayout(legendRow);
}

}  // namespace zt
