#pragma once

#include <QDateTime>
#include <optional>
#include <vector>

#include "core/collection/ObservableValue.h"
#include "models/journal/AnalysisMetrics.h"
#include "models/user_context/SectionContext.h"
#include "models/user_context/EditableLayoutItem.h"

namespace zt {

// The journal section: its period filter and the gadgets on its grid.
class JournalSectionContext : public SectionContext {
public:
    // Type "journal_section", display name "Summary Journal", no period, no gadgets.
    JournalSectionContext();

    QString className() const override { return QStringLiteral("JournalSectionContext"); }

    ObservableValue<std::optional<QDateTime>> from;
    ObservableValue<std::optional<QDateTime>> to;
    std::vector<EditableLayoutItemPtr> layoutItems;

    // The gadgets' parameter: none for "null", else the metric named after the first "." (earlier
    // camel-case names too), kept in its text form ("AnalysisMetrics.realized_pnl"). An unknown
    // name gives none and is logged.
    static std::optional<QString> editableLayoutParameterBuilder(const QString& text);
    // The metric of a layout item's parameter; none for none or an unknown name.
    static std::optional<AnalysisMetrics> parameterMetric(const std::optional<QString>& parameter);

    static std::shared_ptr<JournalSectionContext> fromJson(const Json& map, const UserContextEnvironment& environment);

protected:
    void readOwnKeys(const Json& map, const UserContextEnvironment& environment) override;
    void writeOwnKeys(Json& j) const override;
};

}  // namespace zt
