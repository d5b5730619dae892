#pragma once

#include <QDateTime>
#include <optional>
#include <vector>

#include "core/collection/ObservableValue.h"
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

    // The gadgets' parameter: none for "null"; an "AnalysisMetrics.<name>" text is kept as it is
    // (the metric it names is the journal's to read); any other text gives none.
    static std::optional<QString> editableLayoutParameterBuilder(const QString& text);

    static std::shared_ptr<JournalSectionContext> fromJson(const Json& map, const UserContextEnvironment& environment);

protected:
    void readOwnKeys(const Json& map, const UserContextEnvironment& environment) override;
    void writeOwnKeys(Json& j) const override;
};

}  // namespace zt
