#include "presentation/gadgets/GadgetBuilders.h"

namespace zt {

GadgetBuilders GadgetBuilders::journal() {
    GadgetBuilders builders;
    // Filter bar, metric tiles and charts.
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
