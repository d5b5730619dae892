#pragma once

#include <functional>
#include <vector>

#include "l10n/ThreeLanguageText.h"
#include "presentation/widgets/editable_layout/EditableLayoutItemFactory.h"

namespace zt {

// One gadget of the journal's catalogue: its name, kind, default place, sizes and the metric it shows.
struct JournalGadget {
    ThreeLanguageText name;
    const char* type;
    int x;
    int y;
    int width;
    int height;
    int minWidth;
    int minHeight;
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    // "AnalysisMetrics.<name>" for a metric gadget; none for the others.
    const char* parameter;
};

// The journal's gadgets, named in the active language.
class JournalEditableLayoutItemFactory : public EditableLayoutItemFactory {
public:
    explicit JournalEditableLayoutItemFactory(std::function<const AppLocalizations&()> texts);

    // The 16 gadgets in catalogue order, with their default places.
    static const std::vector<JournalGadget>& catalogue();
    // One item of every gadget, in catalogue order and place: a grid 45 cells wide and 24 high.
    static std::vector<EditableLayoutItemPtr> defaultLayout();
    static EditableLayoutItemPtr makeItem(const JournalGadget& gadget);

    QStringList getKeys() const override;
    // Raises std::invalid_argument "Unknown key: <key>" for a name not in the active language.
    EditableLayoutItemPtr createEditableLayoutItem(const QString& key) const override;

private:
    std::function<const AppLocalizations&()> texts_;
};

}  // namespace zt
