#pragma once

#include <QPointer>
#include <memory>

#include "models/addin/ViewFactories.h"
#include "models/order_requests/Price.h"
#include "models/order_requests/Risk.h"
#include "presentation/theming/ThemedWidget.h"

class QVBoxLayout;

namespace zt {

class ClickableItem;
class DrawingCommandOrder;
class ExtendedTextField;
class TextView;

// The editor of a position drawing: its colours, account size, risk and unit, and its entry,
// take-profit and stop prices in the quote asset or in ticks. It rebuilds its content at every
// update of the drawing's simulator (a drag on the chart shows at once) and after a change of
// unit; it leaves the refresh link when it closes.
class OrderEditionPanel : public ThemedWidget {
    Q_OBJECT
public:
    explicit OrderEditionPanel(std::shared_ptr<DrawingCommandOrder> order, QWidget* parent = nullptr);
    ~OrderEditionPanel() override;

    // The texts the fields show: 6 significant digits (1.00000e+6 from a million on), and a
    // price through the price formatter in the given unit.
    static QString decimalText(double value);
    static QString priceText(const Price& price, PriceUnit unit);

    ExtendedTextField* accountSizeField() const { return accountSize_; }
    ExtendedTextField* riskField() const { return risk_; }
    ExtendedTextField* entryField() const { return entry_; }
    ExtendedTextField* profitField() const { return profit_; }
    ExtendedTextField* stopField() const { return stop_; }
    ClickableItem* riskUnitButton(RiskUnit unit) const { return riskUnitButtons_[static_cast<int>(unit)]; }
    // None for ticks when the instrument has no usable tick size.
    ClickableItem* priceUnitButton(PriceUnit unit) const { return priceUnitButtons_[static_cast<int>(unit)]; }
    // The message under a field while its text is not a number.
    TextView* messageOf(const ExtendedTextField* field) const;
    int buildCount() const { return builds_; }

    // Builds the content anew from the drawing.
    void rebuild();

private:
    QWidget* buildColors(QWidget* parent);
    QWidget* buildRisk(QWidget* parent);
    QWidget* buildPrices(QWidget* parent, int level);
    ExtendedTextField* decimalField(const QString& text, const char* label, std::function<void(const QString&)> submit,
                                    QWidget* parent, QWidget** column);
    QString quoteAsset() const;

    std::shared_ptr<DrawingCommandOrder> order_;
    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    ExtendedTextField* accountSize_ = nullptr;
    ExtendedTextField* risk_ = nullptr;
    ExtendedTextField* entry_ = nullptr;
    ExtendedTextField* profit_ = nullptr;
    ExtendedTextField* stop_ = nullptr;
    ClickableItem* riskUnitButtons_[2] = {nullptr, nullptr};
    ClickableItem* priceUnitButtons_[2] = {nullptr, nullptr};
    std::vector<std::pair<const ExtendedTextField*, TextView*>> messages_;
    int builds_ = 0;
};

class OrderLongEditionPanel final : public OrderEditionPanel {
    Q_OBJECT
public:
    using OrderEditionPanel::OrderEditionPanel;
};

class OrderShortEditionPanel final : public OrderEditionPanel {
    Q_OBJECT
public:
    using OrderEditionPanel::OrderEditionPanel;
};

// Builds the panel of the drawing's side.
class OrderEditionPanelFactory final : public EditionPanelFactory {
public:
    explicit OrderEditionPanelFactory(std::shared_ptr<DrawingCommandOrder> order) : order_(std::move(order)) {}
    QWidget* build(QWidget* parent) const override;

private:
    std::shared_ptr<DrawingCommandOrder> order_;
};

}  // namespace zt
