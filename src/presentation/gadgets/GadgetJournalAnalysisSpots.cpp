/*
 * Lists the counted analysis spots of the shared summary that fall in the section's period, one
 * table row each, filtered by six kind toggles. The constructor loads the visible kinds from the
 * settings text, sets up the table controller and columns, and builds the toggle strip.
 * buildAnalysisContent creates the table over the controller, and refreshAnalysisContent only
 * replaces its rows. rowsBlock_ wraps the current summary and is reused while that summary stays
 * the same, so rebuilding rows reruns only the period and kind lookup.
 */
#include "presentation/gadgets/GadgetJournalAnalysisSpots.h"

#include "presentation/gadgets/AnalysisSpotCellBuilder.h"
#include "presentation/gadgets/AnalysisSpotRow.h"
#include "presentation/gadgets/JournalGadgetSettings.h"
#include "presentation/gadgets/JournalTableCells.h"
#include "presentation/gadgets/JournalTablesTexts.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"

#include <QFontMetricsF>
#include <cmath>
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "services/data_analysis/AnalysisSummary.h"

namespace zt {

namespace {

// The toolbar's kinds, in button order.
const std::vector<AnalysisSpotType>& spotsToolbarKinds() {
    // Index i must be the kind of the toolbar's i-th title: trades, dividends, fees, deposits,
    // withdrawals, exchanges. Both the toggle lambdas and showToggles index this list by toggle
    // position.
    static const std::vector<AnalysisSpotType> kinds = journalAllSpotTypes();
    return kinds;
}

}  // namespace

GadgetJournalAnalysisSpots::GadgetJournalAnalysisSpots(EditableLayoutItemPtr item,
                                                       std::shared_ptr<JournalSectionContext> section,
                                                       GadgetEnvironment environment, QWidget* parent)
    : GadgetStateDataAnalysisSupport(std::move(item), std::move(section), std::move(environment), parent),
      visibleKinds_(journalAllSpotTypes()) {
    // Must run before the toolbar is built, because each toggle's initial state reads
    // visibleKinds_.
    loadStatus();
    controller_ = std::make_shared<ExtendedDataTableController>(AnalysisSpotColumns::date, false,
                                                                &AnalysisSpotCellBuilder::compare);
    controller_->setSortKeyBuilder(&AnalysisSpotCellBuilder::sortKey);
    std::vector<ExtDataColumnPtr> columns = AnalysisSpotCellBuilder::columns();
    journalFitColumnTitles(columns, this);
    // The date shows whole: the widest date and time of the default text style.
    const double dateWidth =
        std::ceil(QFontMetricsF(ThemeManager::defaultTextStyle().font()).horizontalAdvance(QStringLiteral("May 30, 2024 00:00:00"))) + 6;
    for (const ExtDataColumnPtr& column : columns)
        if (column->id == AnalysisSpotColumns::date) column->width = std::max(column->width, dateWidth);
    controller_->setColumns(std::move(columns));
    namespace T = JournalTablesTexts;
    QWidget* toolbar = journalToggleStrip(
        {T::trades, T::dividends, T::fees, T::deposits, T::withdrawals, T::exchanges},
        [this](int i) {
            const AnalysisSpotType kind = spotsToolbarKinds()[static_cast<std::size_t>(i)];
            return std::find(visibleKinds_.begin(), visibleKinds_.end(), kind) != visibleKinds_.end();
        },
        [this](int i) { toggleKind(spotsToolbarKinds()[static_cast<std::size_t>(i)]); }, &toggles_);
    journalGadgetFrame(this, T::transactions, toolbar);
    // Writes the kinds back in canonical form, replacing an unreadable text with the list of all
    // kinds.
    updateStatus();
}

GadgetJournalAnalysisSpots::~GadgetJournalAnalysisSpots() = default;

void GadgetJournalAnalysisSpots::loadStatus() {
    if (!item() || item()->statusAsString.isEmpty()) return;
    // An unreadable text gives none, which falls back to all kinds.
    visibleKinds_ = journalSpotTypesFromStatus(item()->statusAsString).value_or(journalAllSpotTypes());
}

void GadgetJournalAnalysisSpots::updateStatus() {
    if (item()) item()->statusAsString = journalSpotTypesStatus(visibleKinds_);
}

void GadgetJournalAnalysisSpots::toggleKind(AnalysisSpotType kind) {
    // Order matters: store the kinds, redraw the toggles, then filter rows. Rows are only rebuilt
    // while the table is showing; otherwise the next buildAnalysisContent rebuilds them.
    journalToggleSpotType(visibleKinds_, kind);
    updateStatus();
    showToggles();
    if (stateView() == StateView::content) rebuildRows();
}

void GadgetJournalAnalysisSpots::showToggles() {
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        const AnalysisSpotType kind = spotsToolbarKinds()[i];
        const bool on = std::find(visibleKinds_.begin(), visibleKinds_.end(), kind) != visibleKinds_.end();
        // Toggle index 0 shows the button as on, and -1 as off.
        toggles_[i]->options().toggleGroup->setToggleIndex(on ? 0 : -1);
    }
}

void GadgetJournalAnalysisSpots::rebuildRows() {
    std::vector<ExtDataRowPtr> rows;
    std::shared_ptr<const AnalysisSummary> current = sharedSummary();
    // Without a summary the block is dropped and the table gets no rows.
    if (!current) rowsBlock_.reset();
    else if (!rowsBlock_ || rowsBlock_->summary() != current || rowsBlock_->size() != current->spotCount())
        rowsBlock_ = std::make_shared<AnalysisSpotRows>(std::move(current));
    // With every kind toggled off, no lookup runs and the table is emptied.
    if (rowsBlock_ && !visibleKinds_.empty()) {
        AnalysisSpotTypes kinds;
        for (AnalysisSpotType kind : visibleKinds_) kinds = kinds.with(kind);
        // Counted spots only: the opening spot is never a row.
        const std::vector<std::size_t> found =
            rowsBlock_->summary()->countedIndicesBetween(fromValue(), toValue(), kinds);
        rows.reserve(found.size());
        for (std::size_t at : inDisplayOrder(found)) rows.push_back(AnalysisSpotRows::row(rowsBlock_, at));
    }
    controller_->setRows(std::move(rows));
}

std::vector<std::size_t> GadgetJournalAnalysisSpots::inDisplayOrder(const std::vector<std::size_t>& found) const {
    // Unless the table sorts by date descending, the time order from the lookup is returned
    // unchanged.
    if (controller_->sortColumnId() != AnalysisSpotColumns::date || controller_->ascending()) return found;
    // Newest first; entries of one time keep their order, as the table's sort keeps it.
    const AnalysisSummary& summary = *rowsBlock_->summary();
    std::vector<std::size_t> ordered;
    ordered.reserve(found.size());
    // Walks groups of equal time from the end. Times [1,2,2,3] at places a,b,c,d give d, then b,c,
    // then a, so ties keep their forward order.
    for (std::size_t end = found.size(); end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && summary.timeMsAt(found[start - 1]) == summary.timeMsAt(found[end - 1])) --start;
        ordered.insert(ordered.end(), found.begin() + static_cast<std::ptrdiff_t>(start),
                       found.begin() + static_cast<std::ptrdiff_t>(end));
        end = start;
    }
    return ordered;
}

QWidget* GadgetJournalAnalysisSpots::buildAnalysisContent() {
    // Writes the settings text at every build.
    updateStatus();
    rebuildRows();
    const AnalysisSummary* current = summary();
    const QString symbol = current ? current->currency.symbol : QString();
    // Without a summary, the amount cells get an empty currency symbol. Rows are keyed by their
    // spot index as text.
    table_ = new ExtendedDataTable(std::make_shared<AnalysisSpotCellBuilder>(symbol, environment().market, &appLocalizationsOf(this)),
                                   controller_,
                                   [](const ExtDataRow& row) { return QString::number(row.as<AnalysisSpotRow>().spot().index); });
    return table_;
}

void GadgetJournalAnalysisSpots::refreshAnalysisContent() { rebuildRows(); }

}  // namespace zt
