#pragma once

#include <optional>

#include "core/collection/ObservableValue.h"
#include "models/instruments/Ticker.h"
#include "models/user_context/SectionContext.h"

namespace zt {

// The metrics section: the ticker its dashboards show.
class MetricsSectionContext : public SectionContext {
public:
    // Type "metrics_section", display name "default", no ticker.
    MetricsSectionContext();

    QString className() const override { return QStringLiteral("MetricsSectionContext"); }

    ObservableValue<std::optional<Ticker>> ticker;

    static std::shared_ptr<MetricsSectionContext> fromJson(const Json& map, const UserContextEnvironment& environment);

protected:
    // "ticker": absent or unreadable gives Ticker::invalidTicker().
    void readOwnKeys(const Json& map, const UserContextEnvironment& environment) override;
    // The ticker, or Ticker::invalidTicker() when none is set.
    void writeOwnKeys(Json& j) const override;
};

}  // namespace zt
