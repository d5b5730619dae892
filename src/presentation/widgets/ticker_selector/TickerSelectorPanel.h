#pragma once

#include "core/stream/BroadcastStream.h"
#include "models/instruments/Instrument.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

#include <QPointer>
#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <unordered_map>

class QVBoxLayout;

namespace zt {

class BrokerConnector;
class BrokersService;
class ExtCellBuilder;
class ExtendedDataTable;
template <typename T>
class CompositeObservableList;

// The columns of the tickers step.
namespace TickerSelectorColumns {
inline const QString symbol = QStringLiteral("SYMBOL");
inline const QString broker = QStringLiteral("BROKER");
inline const QString exchange = QStringLiteral("EXCHANGE");
inline const QString category = QStringLiteral("CATEGORY");
inline const QString info = QStringLiteral("INFO");
inline const QString add = QStringLiteral("ADD");
}  // namespace TickerSelectorColumns

// The view of the tickers step when the chosen broker is not the connected one.
class TickerSelectorDisconnectedView : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 500;
    explicit TickerSelectorDisconnectedView(QWidget* parent = nullptr);
    QString message() const;
    // The box holding icon and text.
    QRectF boxRect() const;
    // The message's rectangle, wrapped inside the box.
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF boxSize(double available) const;
};

// The tickers step: the instruments of every loaded broker in a table filtered per column and
// sorted by symbol, broker, exchange or category; each row's button hands its instrument over.
class TickerSelectorPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 500;

    TickerSelectorPanel(bool isAdd, std::function<void(const InstrumentPtr&)> onSelected, BrokerConnector* connector,
                        BrokersService& brokers, QWidget* parent = nullptr);
    ~TickerSelectorPanel() override;

    // Whether the chosen broker is the connected one.
    bool isConnected() const { return connected_; }
    TickerSelectorDisconnectedView* disconnectedView() const { return disconnected_; }
    // None until the instruments are loaded (and always when disconnected).
    ExtendedDataTable* table() const { return table_; }
    ExtendedDataTableController& controller() const { return *controller_; }

    // The comparison of two rows of instruments for a column; "" ids and unknown ids compare equal.
    static int onSortTickers(bool ascending, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b);

private:
    QCoro::Task<> load();
    void rebuildRows();
    void showTable();

    bool isAdd_;
    std::function<void(const InstrumentPtr&)> onSelected_;
    BrokersService& brokers_;
    bool connected_ = false;
    QVBoxLayout* layout_ = nullptr;
    QWidget* spinner_ = nullptr;
    TickerSelectorDisconnectedView* disconnected_ = nullptr;
    std::shared_ptr<ExtendedDataTableController> controller_;
    std::shared_ptr<ExtCellBuilder> builder_;
    ExtendedDataTable* table_ = nullptr;
    CompositeObservableList<InstrumentPtr>* instruments_ = nullptr;
    StreamSubscription changes_;
    // Rows keep their identity across rebuilds, so selection and visibility follow them.
    std::unordered_map<const Instrument*, ExtDataRowPtr> rows_;
};

}  // namespace zt
