/*
 * Shows the connected account's balances as a ring of values in the user's currency beside a
 * sortable table. requestAssets is the single entry point: it shows progress, then fetches the
 * balances in a coroutine, and showBalances or showError replaces the content. request_ numbers
 * each request so that only the latest answer is shown. Hovering a table row or a ring section
 * ends in setHoveredRow, which passes a row index in list order to the ring. The user currency is
 * read once, in the constructor, for the column title and the cells.
 */
#include "presentation/gadgets/GadgetJournalAssets.h"

#include "core/async/Launch.h"
#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "presentation/gadgets/GadgetStateViews.h"
#include "presentation/gadgets/GadgetTexts.h"
#include "presentation/gadgets/JournalAccountPort.h"
#include "presentation/gadgets/JournalAssetsRing.h"
#include "presentation/gadgets/JournalTableCells.h"
#include "presentation/gadgets/JournalTablesTexts.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace zt {

namespace {

namespace AssetsColumns {
// Column ids. The controller's starting sort column uses the same literal as asset.
const QString asset = QStringLiteral("ASSET");
const QString total = QStringLiteral("TOTAL");
const QString totalInCurrency = QStringLiteral("TOTAL CURR");
const QString free = QStringLiteral("FREE");
const QString locked = QStringLiteral("LOCKED");
const QString freePercent = QStringLiteral("% FREE");
const QString lockedPercent = QStringLiteral("% LOCKED");
}  // namespace AssetsColumns

// Marks a missing key: a total with no rate, or a share of an empty total.
constexpr double assetsNaN = std::numeric_limits<double>::quiet_NaN();

QString assetsShareText(double percent) { return Formatter::formatPercentage(percent, true); }

// A fraction, not a percent, which gives the same order. A zero total gives NaN, so that row sorts
// last.
double assetsShareKey(double part, const JournalAssetRow& row) { return row.total() == 0 ? assetsNaN : part / row.total(); }

// Numbers by value; a key that is not a number (no rate, an empty total) after every number in
// both directions. The controller hands the rows over swapped for a descending sort.
int assetsCompareKeys(double a, double b, bool ascending) {
    const bool aNan = std::isnan(a), bNan = std::isnan(b);
    // Flipping the sign undoes the controller's swap. Ascending, a=NaN and b=0.5 gives 1, so NaN
    // comes after. Descending, the call arrives as a=0.5 and b=NaN with ascending false, giving
    // (−1)·(−1)=1, so the NaN row still comes last.
    if (aNan != bNan) return (aNan ? 1 : -1) * (ascending ? 1 : -1);
    // Two numbers, or two NaNs, go to the plain comparison; the controller's swap alone reverses
    // them.
    return journalCompareNumbers(a, b);
}

}  // namespace

// ---- cells

std::vector<ExtDataColumnPtr> GadgetJournalAssets::BalanceCellBuilder::columns(const QString& currencySymbol) {
    namespace C = AssetsColumns;
    // The converted total's title carries the symbol, for example "Total ($)", or "Total ()" with
    // no currency.
    return {ExtDataColumn::make(C::asset, QStringLiteral("Asset"), 55),
            ExtDataColumn::make(C::total, QStringLiteral("Total"), 66),
            ExtDataColumn::make(C::totalInCurrency, QStringLiteral("Total (") + currencySymbol + ')', 77),
            ExtDataColumn::make(C::free, QStringLiteral("Available"), 66),
            ExtDataColumn::make(C::locked, QStringLiteral("Locked"), 66),
            ExtDataColumn::make(C::freePercent, QStringLiteral("Available %"), 66),
            ExtDataColumn::make(C::lockedPercent, QStringLiteral("Locked %"), 66)};
}

ExtCellPtr GadgetJournalAssets::BalanceCellBuilder::build(const QWidget*, const ExtDataColumn& column,
                                                          const ExtDataRow& dataRow, bool, const QColor& color) {
    namespace C = AssetsColumns;
    const JournalAssetRow& row = dataRow.as<JournalAssetRow>();
    const QString& id = column.id;
    const auto normal = JournalCellTone::normal;
    if (id == C::asset) return journalTextCell(row.balance.asset, normal, color);
    if (id == C::total) return journalTextCell(journalAmountText(row.total()), normal, color);
    if (id == C::totalInCurrency) {
        const std::optional<double> value = row.totalInCurrency();
        // No rate to the user's currency shows "—" rather than a number.
        return journalTextCell(value ? journalAmountText(*value, currencySymbol_) : QStringLiteral("—"), normal, color);
    }
    // Available amounts use the up tone and locked amounts the down tone, in both the amount and
    // percent columns.
    if (id == C::free) return journalTextCell(journalAmountText(row.balance.free), JournalCellTone::up, color);
    if (id == C::locked) return journalTextCell(journalAmountText(row.balance.locked), JournalCellTone::down, color);
    if (id == C::freePercent) return journalTextCell(assetsShareText(row.freePercent()), JournalCellTone::up, color);
    if (id == C::lockedPercent)
        return journalTextCell(assetsShareText(row.lockedPercent()), JournalCellTone::down, color);
    // An unknown column gets no cell.
    return nullptr;
}

int GadgetJournalAssets::BalanceCellBuilder::compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& first,
                                                     const ExtDataRow& second) {
    namespace C = AssetsColumns;
    const JournalAssetRow& a = first.as<JournalAssetRow>();
    const JournalAssetRow& b = second.as<JournalAssetRow>();
    const QString& id = column.id;
    if (id == C::asset) return journalCompareTexts(a.balance.asset, b.balance.asset);
    if (id == C::free) return journalCompareNumbers(a.balance.free, b.balance.free);
    if (id == C::locked) return journalCompareNumbers(a.balance.locked, b.balance.locked);
    // Shares are compared as fractions of each row's own total, not as the shown text.
    if (id == C::freePercent)
        return assetsCompareKeys(assetsShareKey(a.balance.free, a), assetsShareKey(b.balance.free, b), ascending);
    if (id == C::lockedPercent)
        return assetsCompareKeys(assetsShareKey(a.balance.locked, a), assetsShareKey(b.balance.locked, b), ascending);
    if (id == C::total) return journalCompareNumbers(a.total(), b.total());
    if (id == C::totalInCurrency)
        return assetsCompareKeys(a.totalInCurrency().value_or(assetsNaN), b.totalInCurrency().value_or(assetsNaN),
                                 ascending);
    // An unknown column compares as equal.
    return 0;
}

// ---- gadget

GadgetJournalAssets::GadgetJournalAssets(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                                         GadgetEnvironment environment, QWidget* parent)
    : GadgetWidget(std::move(item), std::move(section), std::move(environment), parent) {
    // Without an account there is no currency and no reload on account change; requestAssets then
    // shows not connected.
    JournalAccountPort* account = this->environment().account;
    if (account) {
        currency_ = account->userCurrency();
        connect(account, &JournalAccountPort::accountChanged, this, &GadgetJournalAssets::requestAssets);
    }
    controller_ = std::make_shared<ExtendedDataTableController>(QStringLiteral("ASSET"), false,
                                                                &BalanceCellBuilder::compare);
    // The symbol is fixed here. A later currency change does not retitle the column.
    std::vector<ExtDataColumnPtr> columns = BalanceCellBuilder::columns(currency_ ? currency_->symbol : QString());
    journalFitColumnTitles(columns, this);
    controller_->setColumns(std::move(columns));
    journalGadgetFrame(this, JournalTablesTexts::assets);
}

GadgetJournalAssets::~GadgetJournalAssets() = default;

void GadgetJournalAssets::showEvent(QShowEvent* event) {
    GadgetWidget::showEvent(event);
    // Every show asks again, so a hidden gadget's balances refresh when it reappears.
    requestAssets();
}

void GadgetJournalAssets::requestAssets() {
    // Incremented before the connection check, so even a not-connected outcome makes any pending
    // answer stale.
    const quint64 request = ++request_;
    JournalAccountPort* account = environment().account;
    if (!account || !account->isConnected()) {
        showNotConnected();
        return;
    }
    view_ = View::progress;
    setContent(new GadgetProgressView());
    // Guarded pointers let the coroutine notice that the gadget or port was destroyed while it
    // waited.
    QPointer<GadgetJournalAssets> self(this);
    QPointer<JournalAccountPort> port(account);
    launch(
        self,
        [](QPointer<GadgetJournalAssets> self, QPointer<JournalAccountPort> port, quint64 request) -> QCoro::Task<> {
            std::optional<std::vector<Balance>> balances;
            try {
                if (!port) co_return;
                balances = co_await port->getBalances();
            } catch (const std::exception& error) {
                // A thrown fetch leaves balances empty, which leads to the error view if this is
                // still the latest request.
                LogService::error(error, QStringLiteral("Journal assets"));
            }
            // A stale answer is dropped. For example, with request_ at 3, the answer to request 2
            // changes nothing.
            if (!self || self->request_ != request) co_return;
            if (balances) self->showBalances(*balances);
            else self->showError();
        }(self, port, request),
        QStringLiteral("Journal assets"));
}

void GadgetJournalAssets::showNotConnected() {
    view_ = View::notConnected;
    setContent(new GadgetErrorView(GadgetTexts::notConnected));
}

void GadgetJournalAssets::showError() {
    view_ = View::error;
    setContent(new GadgetErrorView(GadgetTexts::analysisError));
}

void GadgetJournalAssets::setHoveredRow(int row) {
    hoveredRow_ = row;
    if (ring_) ring_->setHoveredRow(row);
}

void GadgetJournalAssets::showBalances(const std::vector<Balance>& balances) {
    JournalAccountPort* account = environment().account;
    // Each asset's rate to the user's currency. No account means no rate, and therefore "—" in the
    // converted column.
    rows_ = journalAssetRows(balances, [account](const QString& asset) {
        return account ? account->rateToUserCurrency(asset) : std::nullopt;
    });
    // The old ring is replaced, so no section starts widened.
    hoveredRow_ = -1;
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    ring_ = new JournalAssetsRing();
    // Sections follow rows_ order, which is why the hover handlers use indices into rows_.
    ring_->setSections(journalAssetSections(rows_));
    connect(ring_, &JournalAssetsRing::sectionHovered, this, &GadgetJournalAssets::setHoveredRow);
    row->addWidget(ring_, 0, Qt::AlignTop | Qt::AlignLeft);

    std::vector<ExtDataRowPtr> dataRows;
    for (const JournalAssetRow& r : rows_) dataRows.push_back(ExtDataRow::of(r));
    controller_->setRows(std::move(dataRows));
    ExtendedDataTableOptions options;
    // Rows are found by their asset among the list's rows: the ring's sections are in list order.
    options.onMouseHoverRow = [this](const ExtDataRowPtr& hovered) {
        const QString& asset = hovered->as<JournalAssetRow>().balance.asset;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].balance.asset == asset) return setHoveredRow(static_cast<int>(i));
    };
    options.onMouseLeaveRow = [this](const ExtDataRowPtr&) { setHoveredRow(-1); };
    table_ = new ExtendedDataTable(std::make_shared<BalanceCellBuilder>(currency_ ? currency_->symbol : QString()),
                                   controller_,
                                   [](const ExtDataRow& r) { return r.as<JournalAssetRow>().balance.asset; }, options);
    row->addWidget(table_, 1);
    view_ = View::content;
    setContent(box);
}

}  // namespace zt
