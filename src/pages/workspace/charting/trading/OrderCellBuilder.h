#pragma once

#include <QPointer>

#include "models/orders/Order.h"
#include "pages/workspace/charting/trading/TradingPanelsServices.h"
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"

namespace zt {

// The columns of the orders table.
namespace OrdersColumns {
inline const QString symbol = QStringLiteral("SYMBOL");
inline const QString side = QStringLiteral("SIDE");
inline const QString type = QStringLiteral("TYPE");
inline const QString quantity = QStringLiteral("QUANTITY");
inline const QString price = QStringLiteral("PRICE");
inline const QString avgFillPrice = QStringLiteral("AVG_FILL_PRICE");
inline const QString takeProfit = QStringLiteral("TP");
inline const QString stopLoss = QStringLiteral("SL");
inline const QString createdTime = QStringLiteral("CREATED_TIME");
inline const QString updatedTime = QStringLiteral("UPDATED_TIME");
inline const QString status = QStringLiteral("STATUS");
inline const QString expand = QStringLiteral("EXPAND");
inline const QString cancel = QStringLiteral("CANCEL");
inline const QString edit = QStringLiteral("EDIT");
}  // namespace OrdersColumns

// The cells of the orders table: texts in the row colour, the side in the buy or sell colour,
// the status coloured by outcome, and "Cancel Order" and edit buttons on working orders.
class OrderCellBuilder final : public ExtCellBuilder {
public:
    // Working orders and partially filled ones show neither filled nor finished: orange.
    static constexpr quint32 pendingStatusColor = 0xFFEF6C00;
    static inline constexpr IconData editIcon{0xE3C9};

    // cancel and edit run the row's command; none: no action.
    OrderCellBuilder(BrokersService* brokers, std::function<void(OrderPtr)> cancel, std::function<void(OrderPtr)> edit);

    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override;
    // The titles in the scope's language.
    QWidget* buildHeaderCell(const ExtDataColumn& column) override;
    // The titled columns and their texts.
    static const TradingColumnTitles& titles();

    // Ascending comparison of two order rows for a column; unknown columns compare equal.
    static int compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b);
    static QColor statusColor(OrderStatus status);
    static QString quantityText(const Order& order);

private:
    bool canEdit(const Order& order) const;

    BrokersService* brokers_;
    std::function<void(OrderPtr)> cancel_;
    std::function<void(OrderPtr)> edit_;
};

}  // namespace zt
