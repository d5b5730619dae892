/*
 * Declares the order-type entry list and the ticket form widget that a panel builds from a
 * NewOrderPanelState. Accessors return guarded pointers that are null for rows the current order
 * type does not build or that have been deleted.
 */
#pragma once

#include <QPointer>
#include <memory>

#include "presentation/theming/ThemedWidget.h"
#include "pages/workspace/charting/orderrequestpanel/NewOrderPanelState.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketTexts.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketWidgets.h"
#include "pages/workspace/charting/orderrequestpanel/TakeProfitStopLossBlock.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/InfoPanel.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/toggle_switch/ToggleSwitch.h"

namespace zt {


// One entry of the order-type selector.
struct OrderTypeEntry {
    // The order type passed to the state when this entry is chosen.
    OrderType type;
    // Simple for every entry but OCO.
    OrderClass orderClass;
    // Resolved against the widget when the selector is built and measured.
    LocalizedText label;
};

// The entries the rules allow, in the selector's order.
std::vector<OrderTypeEntry> orderTypeEntries(const NewOrderPanelState& state);

// The ticket's form, built from the state at each redraw: side buttons, type selector, the
// inputs of the order type, the take-profit and stop-loss block and the place button with its
// notice. A change of display values only refreshes the bound controls.
class NewOrderForm : public ThemedWidget {
    Q_OBJECT
public:
    // Height of every grid row in the form.
    static constexpr double rowHeight = 25;
    // Smallest segment width in the type selector; longer labels widen their segment.
    static constexpr double typeSegmentWidth = 80;

    // Adapts the state's order calculator before building, so the controls reflect it.
    explicit NewOrderForm(std::shared_ptr<NewOrderPanelState> state, QWidget* parent = nullptr);

    // Puts the state's display values into the bound controls.
    void refresh();

    // Each accessor below returns null when its control was not built for the current order type.
    OrderSideButton* sellButton() const { return sell_; }
    OrderSideButton* buyButton() const { return buy_; }
    ToggleSwitch* typeSelector() const { return typeSelector_; }
    ExtendedTextField* quantityField() const { return quantity_; }
    ExtendedTextField* limitField() const { return limit_; }
    ExtendedTextField* stopField() const { return stop_; }
    ExtendedTextField* trailingField() const { return trailing_; }
    TicketUnitControl* quantityUnit() const { return quantityUnit_; }
    TicketUnitControl* trailingUnit() const { return trailingUnit_; }
    ClickableItem* timeInForce() const { return timeInForce_; }
    TakeProfitStopLossBlock* targets() const { return targets_; }
    TicketButton* placeButton() const { return place_; }
    DisableWidget* placeWrapper() const { return placeWrapper_; }
    InfoPanel* notice() const { return notice_; }
    const std::vector<OrderTypeEntry>& typeEntries() const { return entries_; }

signals:
    // Emitted when the place button is pressed; the panel forwards it to the state together with
    // the form's height.
    void placePressed();

private:
    QWidget* buildSideButtons();
    QWidget* buildTypeSelector();
    QWidget* buildRow(const OrderTicketText& label, const OrderTicketText& bubble, QWidget* input, int span,
                      int columns);
    ExtendedTextField* buildPriceField(const QString& text, const OrderTicketText& hint,
                                       std::function<void(const QString&)> onSubmitted);
    QWidget* buildQuantityRow();
    QWidget* buildTrailingRow();
    QWidget* buildTimeInForceRow();
    QWidget* buildPlaceButton();
    void refreshPlaceButton();

    // Shared with the control handlers, which hold their own strong or weak references.
    std::shared_ptr<NewOrderPanelState> state_;
    // The selector entries in segment order, so a segment index maps to an entry.
    std::vector<OrderTypeEntry> entries_;
    QPointer<OrderSideButton> sell_;
    QPointer<OrderSideButton> buy_;
    QPointer<ToggleSwitch> typeSelector_;
    QPointer<ExtendedTextField> quantity_;
    QPointer<ExtendedTextField> limit_;
    QPointer<ExtendedTextField> stop_;
    QPointer<ExtendedTextField> trailing_;
    QPointer<TicketUnitControl> quantityUnit_;
    QPointer<TicketUnitControl> trailingUnit_;
    QPointer<ClickableItem> timeInForce_;
    QPointer<TakeProfitStopLossBlock> targets_;
    QPointer<TicketButton> place_;
    QPointer<DisableWidget> placeWrapper_;
    QPointer<InfoPanel> notice_;
    // The display values last written into the fields, compared against by refresh().
    NewOrderDisplayValues shown_;
};

}  // namespace zt
