/*
 * Shows the broker's open positions in a table and keeps them current through full reloads and
 * per-ticker price updates. A tap on a row's button closes that position. Each load fetches the
 * positions, merges them by position id and rebuilds three indexes: the fetched positions by id,
 * their ids by ticker, and each shown row with its last index. onPriceChanged uses those indexes
 * to redraw only the affected rows, so it relies on applyPositions having run since the rows last
 * changed. A close runs as a detached coroutine whose failure is logged and shown as a notice.
 */
#include "pages/workspace/charting/trading/PositionsPanel.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "pages/workspace/charting/trading/PositionCellBuilder.h"
#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include <QShowEvent>
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "services/brokers/BrokersService.h"
#include "services/commands/Command.h"

namespace zt {

namespace {


// As in the orders panel, the -1 widths mark the filler and the close button, which
// fitTradingColumnTitles leaves alone.
std::vector<ExtDataColumnPtr> positionsColumns() {
    using C = ExtDataColumn;
    namespace P = PositionsColumns;
    std::vector<ExtDataColumnPtr> columns{C::make(P::symbol, {}, 66, true),     C::make(P::side, {}, 66, true),
                                          C::make(P::pnl, {}, 66, true),        C::make(P::quantity, {}, 66, true),
                                          C::make(P::avgPrice, {}, 88, true),   C::make(P::lastPrice, {}, 88, true),
                                          C::make(P::takeProfit, {}, 66, true), C::make(P::stopLoss, {}, 66, true),
                                          C::make(P::tradeValue, {}, 88, true), C::make(P::marketValue, {}, 88, true),
                                          C::make(P::expand, QString(), -1),    C::make(P::close, QString(), -1)};
    for (const auto& column : columns)
        for (const auto& [id, text] : PositionCellBuilder::titles())
            if (column->id == id) column->title = LocalizedText(QString::fromUtf8(text.en));
    fitTradingColumnTitles(columns, PositionCellBuilder::titles());
    return columns;
}

// The same object, or the same values: a fresh object of equal values is taken by onPriceChanged.
bool samePositionRow(const ExtDataRow& shown, const ExtDataRow& fresh) {
    const Position& a = *shown.as<PositionPtr>();
    const Position& b = *fresh.as<PositionPtr>();
    return a.ticker == b.ticker && a.side == b.side && a.qty == b.qty && a.avgEntryPrice == b.avgEntryPrice &&
           a.currentPrice == b.currentPrice && a.reportedPnL == b.reportedPnL;
}

}  // namespace

PositionsPanel::PositionsPanel(TradingPanelsServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)) {
    QPointer<PositionsPanel> self(this);
    // No column has this id: rows keep the broker's order and no header shows an arrow.
    controller_ = std::make_shared<ExtendedDataTableController>(QString(), false, &PositionCellBuilder::compare);
    controller_->setColumns(positionsColumns());
    // The guarded pointer stops a tap from reaching the panel after it is deleted.
    builder_ = std::make_shared<PositionCellBuilder>([self](PositionPtr position) {
        if (self) self->close(position);
    });
    table_ = new ExtendedDataTable(builder_, controller_, &PositionsPanel::rowKey, tradingTableOptions());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PanelTheme(PanelThemeLevel::level1, new TradingPanelBox(table_)));

    BrokersService* brokers = services_.brokers;
    loads_ = std::make_unique<TradingLoadQueue>([self, brokers] { return loadPositions(self, brokers); },
                                                QStringLiteral("Loading the positions"));
    if (brokers) {
        tradingEvents_ = brokers->trading().subscribeToTradingUpdates([self](const TradingEvent& event) {
            if (!self) return;
            // A price move takes the cheap path that redraws rows in place. Every other event kind
            // refetches all positions.
            if (event.kind == TradingEventKind::priceChanged) self->onPriceChanged(event.ticker);
            else self->requestLoad();
        });
    }
    // Deferred, so the first load starts once the constructor has returned.
    QTimer::singleShot(0, this, [this] { requestLoad(); });
}

// The subscription is cancelled first, so no event reaches onPriceChanged while the maps are
// destroyed.
PositionsPanel::~PositionsPanel() { tradingEvents_.cancel(); }



QString PositionsPanel::rowKey(const ExtDataRow& row) { return row.as<PositionPtr>()->id; }

QCoro::Task<> PositionsPanel::loadPositions(QPointer<PositionsPanel> self, BrokersService* brokers) {
    if (!brokers) co_return;
    const std::vector<PositionPtr> positions = co_await brokers->trading().fetchPositions();
    // The result is applied only if the panel survived the fetch.
    if (self) self->applyPositions(positions);
}

void PositionsPanel::applyPositions(const std::vector<PositionPtr>& positions) {
    std::vector<ExtDataRowPtr> rows;
    rows.reserve(positions.size());
    // The indexes are rebuilt from each load alone, so a position gone from the broker stops
    // receiving price updates.
    keptById_.clear();
    idsByTicker_.clear();
    for (const PositionPtr& position : positions) {
        if (!position) continue;
        rows.push_back(ExtDataRow::of(position));
        keptById_.insert(position->id, position);
        // One ticker can hold several positions, so it maps to a list of ids.
        idsByTicker_[position->ticker].push_back(position->id);
    }
    controller_->applyRowsByKey(std::move(rows), &samePositionRow);
    // Indexed after the merge, because applying may add, remove or reorder rows. The index stores
    // raw row pointers and their positions at this moment.
    indexRows();
}

void PositionsPanel::indexRows() {
    rowById_.clear();
    int index = 0;
    // For rows with ids A, B and C, this maps A to index 0, B to 1 and C to 2.
    for (const ExtDataRowPtr& row : controller_->rows()) rowById_.insert(rowKey(*row), {row.get(), index++});
}

void PositionsPanel::onPriceChanged(const Ticker& ticker) {
    // The cells a price moves; the others keep what they show.
    static const QStringList priceColumns{PositionsColumns::pnl, PositionsColumns::lastPrice,
                                          PositionsColumns::marketValue};
    const auto ids = idsByTicker_.find(ticker);
    // A ticker with no position in the last load changes nothing.
    if (ids == idsByTicker_.end()) return;
    for (const QString& id : ids->second) {
        const PositionPtr kept = keptById_.value(id);
        const auto shown = rowById_.find(id);
        // Skipped when the position or its row is absent from the last load.
        if (!kept || shown == rowById_.end()) continue;
        // The row is looked for at its last index first: sorting moves rows, seldom.
        const int index = controller_->indexOfRow(shown->row, shown->index);
        // A negative index means the row is no longer in the controller, so nothing is redrawn.
        if (index < 0) continue;
        shown->index = index;
        const auto at = static_cast<std::size_t>(index);
        // samePositionRow can keep an older object with equal values as the shown row. In that
        // case the row is swapped for one holding the kept position, so its cells read the kept
        // data, and the whole row is redrawn.
        if (controller_->rows()[at]->as<PositionPtr>() != kept) {
            ExtDataRowPtr row = ExtDataRow::of(kept);
            // The index must point at the new row, or the next lookup searches for the replaced
            // one.
            shown->row = row.get();
            controller_->replaceRow(at, std::move(row));
            controller_->refreshRow(at);
        } else {
            // Otherwise only the P&L, last price and market value cells are redrawn.
            controller_->refreshCells(at, priceColumns);
        }
    }
}

void PositionsPanel::close(const PositionPtr& position) {
    // With no command service or no position, nothing happens.
    if (!services_.commands || !position) return;
    // The command is built from a copy of the position's values at the time of the tap.
    launch(this, runClose(QPointer<PositionsPanel>(this), services_, std::make_shared<CommandClosePosition>(*position)),
           QStringLiteral("Closing a position"));
}

QCoro::Task<> PositionsPanel::runClose(QPointer<PositionsPanel> self, TradingPanelsServices services,
                                       std::shared_ptr<const Command> command) {
    std::exception_ptr failure;
    try {
        co_await command->execute(*services.commands, self.data());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Unlike the order commands, a failed close is also logged, even when the panel is gone.
    LogService::error(errorText(failure), QStringLiteral("Closing a position"));
    if (self) showTradingErrorNotice(self, errorText(failure), services.noticeClock());
}

QWidget* buildPositionsPanel(const TradingPanelsServices& services) { return new PositionsPanel(services); }

}  // namespace zt
