#pragma once

#include <QHash>
#include <memory>
#include <qcoro/qcorotask.h>
#include <unordered_map>

#include "core/stream/BroadcastStream.h"
#include "models/orders/Position.h"
#include "pages/workspace/charting/trading/TradingLoadQueue.h"
#include "pages/workspace/charting/trading/TradingPanelsServices.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

namespace zt {

class Command;
class ExtendedDataTable;
class PositionCellBuilder;

// The docking panel "positions": the selected account's open positions with their profit or
// loss and a "Close" button each. It loads them after its first frame and at every refresh of
// the broker service, one load at a time, applied by position id; a price move of a position
// only redraws that position's row from the positions the service keeps. Unsorted until the
// user picks a column.
class PositionsPanel final : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* dockingItemId = "positions";

    explicit PositionsPanel(TradingPanelsServices services, QWidget* parent = nullptr);
    ~PositionsPanel() override;

    ExtendedDataTableController& controller() const { return *controller_; }
    ExtendedDataTable* table() const { return table_; }
    const TradingLoadQueue& loads() const { return *loads_; }

    void requestLoad() { loads_->request(); }
    // Takes the positions by id: new ones in, gone ones out, changed ones redrawn.
    void applyPositions(const std::vector<PositionPtr>& positions);
    // The ticker's positions moved in price: their rows redraw (and move when sorted by a price).
    void onPriceChanged(const Ticker& ticker);

    static QString rowKey(const ExtDataRow& row);

private:
    static QCoro::Task<> loadPositions(QPointer<PositionsPanel> self, BrokersService* brokers);
    static QCoro::Task<> runClose(QPointer<PositionsPanel> self, TradingPanelsServices services,
                                  std::shared_ptr<const Command> command);
    void close(const PositionPtr& position);
    void indexRows();

    TradingPanelsServices services_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    std::shared_ptr<PositionCellBuilder> builder_;
    ExtendedDataTable* table_ = nullptr;
    std::unique_ptr<TradingLoadQueue> loads_;
    StreamSubscription tradingEvents_;
    // Since the last load: the kept positions by id, their ids by ticker, and the rows by id.
    QHash<QString, PositionPtr> keptById_;
    std::unordered_map<Ticker, std::vector<QString>> idsByTicker_;
    struct ShownRow {
        const ExtDataRow* row = nullptr;
        int index = -1;  // where it was last seen
    };
    QHash<QString, ShownRow> rowById_;
};

}  // namespace zt
