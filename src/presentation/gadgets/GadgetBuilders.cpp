/*
 * Registers the journal gadgets' builders by type name and builds the widget for a layout item by
 * looking up its type. The filter bar, the metric gadgets and the charts are keyed by literal
 * names, and the rest by their classes' type constants. An item that is null or of an unregistered
 * type gets a blank widget, so the layout always receives something to place.
 */
#include "presentation/gadgets/GadgetBuilders.h"

#include "presentation/gadgets/GadgetFilterBar.h"
#include "presentation/gadgets/GadgetJournalChart.h"
#include "presentation/gadgets/GadgetJournalMetric.h"
#include "presentation/gadgets/GadgetJournalAnalysisSpots.h"
#include "presentation/gadgets/GadgetJournalAssets.h"
#include "presentation/gadgets/GadgetJournalDistribution.h"
#include "presentation/gadgets/GadgetJournalProfitableTickers.h"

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
    builders.add<GadgetJournalAnalysisSpots>(QString::fromLatin1(GadgetJournalAnalysisSpots::type));
    builders.add<GadgetJournalDistribution>(QString::fromLatin1(GadgetJournalDistribution::type));
    builders.add<GadgetJournalProfitableTickers>(QString::fromLatin1(GadgetJournalProfitableTickers::type));
    // The assets gadget is the only one registered through addWithoutPeriod.
    builders.addWithoutPeriod<GadgetJournalAssets>(QString::fromLatin1(GadgetJournalAssets::type));
    return builders;
}

QWidget* GadgetBuilders::build(const EditableLayoutItemPtr& item, const std::shared_ptr<JournalSectionContext>& section,
                               const GadgetEnvironment& environment) const {
    if (item) {
        const auto found = builders_.constFind(item->type);
        // The builder gets the item with its section and environment and returns the widget it
        // made.
        if (found != builders_.constEnd()) return (*found)(item, section, environment);
    }
    // The blank widget is returned without a parent, so the caller owns it.
    return new QWidget();
}

}  // namespace zt
