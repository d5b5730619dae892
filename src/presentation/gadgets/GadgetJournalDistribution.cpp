/*
 * Builds the distribution gadget. A row of four toggle buttons in the frame header picks a
 * measure, and the content shows a treemap of the period's tickers above a table of their
 * summaries. choice_ is read from and written to the item's settings text. kept_ holds the tickers
 * currently shown and feeds both the treemap nodes and the table rows. Hovering a table row
 * highlights the matching tile through setHovered.
 */
#include "presentation/gadgets/GadgetJournalDistribution.h"

#include "presentation/gadgets/JournalQueryCache.h"
#include "presentation/gadgets/JournalTableCells.h"
#include "presentation/gadgets/JournalTablesTexts.h"
#include "presentation/gadgets/TickerDistributionCellBuilder.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/treemap/ExtTreemap.h"
#include "services/data_analysis/AnalysisSummary.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zt {

namespace {

// Maps a toolbar position from 0 to 3 to its title. Any other index gives nullptr, which the
// callers dereference, so callers must stay in range.
const ThreeLanguageText* distributionTitle(int index) {
    namespace T = JournalTablesTexts;
    static const ThreeLanguageText* const titles[] = {&T::pnlSum, &T::pnlAvg, &T::dividendsSum, &T::winRate};
    return index >= 0 && index < 4 ? titles[index] : nullptr;
}

}  // namespace

GadgetJournalDistribution::GadgetJournalDistribution(EditableLayoutItemPtr item,
                                                     std::shared_ptr<JournalSectionContext> section,
                                                     GadgetEnvironment environment, QWidget* parent)
    : GadgetStateDataAnalysisSupport(std::move(item), std::move(section), std::move(environment), parent) {
    // An empty settings text keeps the default choice, and an unreadable one also falls back to
    // the default.
    if (this->item() && !this->item()->statusAsString.isEmpty())
        choice_ = journalDistributionFromStatus(this->item()->statusAsString).value_or(JournalDistributionChoice{});
    controller_ = std::make_shared<ExtendedDataTableController>(TickerDistributionColumns::total, false,
                                                                &TickerDistributionCellBuilder::compare);
    controller_->setColumns(TickerDistributionCellBuilder::columns());

    auto* strip = new QWidget();
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto group = std::make_shared<ClickableItemGroup>();
    toggles_ = std::make_shared<ClickableItemToggleGroup>();
    toggles_->setToggleIndex(journalDistributionIndex(choice_));
    for (int i = 0; i < 4; ++i) {
        ClickableItemOptions options;
        options.text = *distributionTitle(i);
        options.group = group;
        options.toggleGroup = toggles_;
        options.onTap = [this, i](QPointF) { choose(i); };
        row->addWidget(new ClickableItem(std::move(options)));
    }
    // A choice not found among the four gives a negative index. It is clamped to 0 so the first
    // title is shown.
    title_ = journalGadgetFrame(this, *distributionTitle(std::max(0, journalDistributionIndex(choice_))), strip);
    updateStatus();
}

GadgetJournalDistribution::~GadgetJournalDistribution() = default;

QString GadgetJournalDistribution::titleText() const { return title_ ? title_->text() : QString(); }

void GadgetJournalDistribution::updateStatus() {
    if (item()) item()->statusAsString = journalDistributionStatus(choice_);
}

// An out-of-range index is ignored. This calls its own override, so the treemap and table are
// updated in place whenever the shape of the content allows it.
void GadgetJournalDistribution::choose(int index) {
    const auto& choices = journalDistributionChoices();
    if (index < 0 || index >= static_cast<int>(choices.size())) return;
    choice_ = choices[static_cast<std::size_t>(index)];
    toggles_->setToggleIndex(index);
    if (title_) title_->setText(*distributionTitle(index));
    updateStatus();
    if (stateView() == StateView::content) refreshAnalysisContent();
}

// The highlighted index is the ticker's position in kept_; if several tickers share the hovered
// symbol, the last one wins. -1 clears the highlight, for example when the pointer leaves the
// table or no ticker matches.
void GadgetJournalDistribution::setHovered(std::optional<TickerSummary> summary) {
    hovered_ = std::move(summary);
    if (!treemap_) return;
    int index = -1;
    for (std::size_t i = 0; hovered_ && i < kept_.size(); ++i)
        if (kept_[i].symbol == hovered_->symbol) index = static_cast<int>(i);
    treemap_->setHighlightedNode(index);
}

JournalDistributionContent GadgetJournalDistribution::currentContent() const {
    const std::vector<TickerSummary> summaries =
        journalTickersSummary(environment().queries.get(), sharedSummary(), fromValue(), toValue());
    return journalDistributionContent(summaries, choice_);
}

std::vector<ExtTreemapNode> GadgetJournalDistribution::nodesOfKept() const {
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    return journalDistributionNodes(kept_, choice_, toQColor(candles.upColor), toQColor(candles.downColor),
                                    appLocalizationsOf(this));
}

void GadgetJournalDistribution::showRows() {
    std::vector<ExtDataRowPtr> rows;
    rows.reserve(kept_.size());
    for (const TickerSummary& s : kept_) rows.push_back(ExtDataRow::of(s));
    controller_->setRows(std::move(rows));
}

// kept_ is replaced and any hover is cleared before the widgets are built. With a zero total no
// treemap is made, and a spacer of the same chartHeight stands in so the table keeps its position.
// treemap_ is reset first so a later refresh can tell which case was built.
QWidget* GadgetJournalDistribution::buildAnalysisContent() {
    updateStatus();
    JournalDistributionContent content = currentContent();
    kept_ = std::move(content.kept);
    hovered_.reset();

    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    treemap_ = nullptr;
    if (content.total != 0) {
        treemap_ = new ExtTreemap(nodesOfKept());
        treemap_->setFixedHeight(chartHeight);
        column->addWidget(treemap_);
    } else {
        column->addSpacing(chartHeight);
    }
    showRows();
    ExtendedDataTableOptions options;
    options.onMouseHoverRow = [this](const ExtDataRowPtr& row) { setHovered(row->as<TickerSummary>()); };
    options.onMouseLeaveRow = [this](const ExtDataRowPtr&) { setHovered(std::nullopt); };
    table_ = new ExtendedDataTable(std::make_shared<TickerDistributionCellBuilder>(), controller_,
                                   [](const ExtDataRow& row) { return row.as<TickerSummary>().symbol; }, options);
    column->addWidget(table_, 1);
    return box;
}

// The content is rebuilt fully when there is no table yet or when the treemap's presence would
// change. Otherwise the nodes and rows are replaced and the highlight is cleared.
void GadgetJournalDistribution::refreshAnalysisContent() {
    JournalDistributionContent content = currentContent();
    // The treemap comes or goes: the content is built again.
    if (!table_ || (content.total != 0) != static_cast<bool>(treemap_))
        return GadgetStateDataAnalysisSupport::refreshAnalysisContent();
    kept_ = std::move(content.kept);
    hovered_.reset();
    if (treemap_) {
        treemap_->setNodes(nodesOfKept());
        treemap_->setHighlightedNode(-1);
    }
    showRows();
}

}  // namespace zt
