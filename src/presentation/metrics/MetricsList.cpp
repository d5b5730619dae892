/*
 * Stacks a title, a divider and one MetricRow per metric in a column with no margins or spacing,
 * and keeps the rows in rows_ in the input order. Each row gets its position as its index, from
 * which it picks its alternating background.
 */
#include "presentation/metrics/MetricsList.h"

#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/Divider.h"
#include "presentation/widgets/TextView.h"
#include "presentation/metrics/MetricRow.h"

namespace zt {

MetricsList::MetricsList(const std::vector<const BaseMetric*>& metrics, LocalizedText title,
                         MetricDescriptionSource descriptions, Ticker ticker, QWidget* parent)
    : ThemedWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The gap is read once here, so the title's margins do not follow later theme changes.
    const double gap = ApplicationTheme::of(this).gap;
    title_ = new TextView(std::move(title), TextView::panelNormal());
    title_->setContentsMargins(QMarginsF(gap, gap, gap, gap).toMargins());
    column->addWidget(title_);
    column->addWidget(new Divider());
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        const BaseMetric& metric = *metrics[i];
        // Without a description source every row gets nullopt and shows its language's fallback
        // text.
        std::optional<QString> text = descriptions ? descriptions(metric.id()) : std::nullopt;
        auto* row = new MetricRow(metric, std::move(text), ticker, static_cast<int>(i));
        rows_.push_back(row);
        column->addWidget(row);
    }
}

QString MetricsList::title() const { return title_->text(); }

}  // namespace zt
