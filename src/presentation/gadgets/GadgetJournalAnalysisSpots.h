#pragma once

#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"
#include "services/data_analysis/AnalysisEnums.h"
#include "services/data_analysis/AnalysisSummary.h"

#include <QPointer>

#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include <memory>
#include <vector>

namespace zt {

class ClickableItem;
class ExtendedDataTable;
class ExtendedDataTableController;
class AnalysisSpotRows;

// The journal's table: one row per trade, fee, withdrawal, deposit, dividend or exchange of the
// period, with six toggles choosing the kinds shown. The kinds are kept in the item's settings
// text ({"visibleSpotsTypes":"trade,dividend,..."}), written at every build; a text that cannot
// be read leaves all six (and a log line).
class GadgetJournalAnalysisSpots : public GadgetStateDataAnalysisSupport {
    Q_OBJECT
public:
    static constexpr const char* type = "GadgetJournalAnalysisSpots";

    GadgetJournalAnalysisSpots(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                               GadgetEnvironment environment, QWidget* parent = nullptr);
    ~GadgetJournalAnalysisSpots() override;

    const std::vector<AnalysisSpotType>& visibleKinds() const { return visibleKinds_; }
    ExtendedDataTable* table() const { return table_; }
    const std::shared_ptr<ExtendedDataTableController>& controller() const { return controller_; }
    const std::vector<ClickableItem*>& toggles() const { return toggles_; }
    // A tap on the toggle of a kind.
    void toggleKind(AnalysisSpotType kind);

protected:
    QWidget* buildAnalysisContent() override;
    void refreshAnalysisContent() override;

private:
    void loadStatus();
    void updateStatus();
    void rebuildRows();
    // The places found, in time order, put in the table's order when it sorts by date.
    std::vector<std::size_t> inDisplayOrder(const std::vector<std::size_t>& found) const;
    void showToggles();

    std::vector<AnalysisSpotType> visibleKinds_;
    // The rows of the summary shown.
    std::shared_ptr<AnalysisSpotRows> rowsBlock_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    QPointer<ExtendedDataTable> table_;
    std::vector<ClickableItem*> toggles_;
};

}  // namespace zt
