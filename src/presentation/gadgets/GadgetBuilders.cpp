#include "presentation/gadgets/GadgetBuilders.h"

#include "presentation/gadgets/GadgetFilterBar.h"
#include "presentation/gadgets/GadgetJournalChart.h"
#include "presentation/gadgets/GadgetJournalMetric.h"

namespace zt {

GadgetBuilders GadgetBuilders::journal() {
    GadgetBuilders builders;
    // Filter bar, metric tiles and charts.
    builders.add<GadgetFilterBar>(QStringLiteral("GadgetFilterBar"));
    builders.add<GadgetJournalMetric>(QStringLiteral("GadgetJournalMetric"));
    builders.add<GadgetJournalMetricsTrends>(QStringLiteral("GadgetJournalMetricsTrends"));
    builders.add<GadgetJournalMetricsPerPeriod>(QStringLiteral("GadgetJournalMetricsPerPeriod"));
    builders.add<GadgetJournalDrawdown>(QStringLiteral("GadgetJournalDrawdown"));
    // Entries, distribution, profitable tickers and assets.
    return builders;
}

QWidget* GadgetBuilders::build(const EditableLayoutItemPtr& item, const std::shared_ptr<JournalSectionContext>& section,
                               const GadgetEnvironment& environment) const {
    if (item) {
        const auto found = builders_.constFind(item->type);
        if (found != builders_.constEnd()) return (*found)(item, section, environment);
    }
    return new QWidget();
}

}  // namespace zt
