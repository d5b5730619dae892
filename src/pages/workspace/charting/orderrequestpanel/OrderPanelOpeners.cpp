/*
 * Opens the order ticket in a dialog. Each opener checks its inputs and the broker service's
 * refusals, showing a warning dialog on a refusal. Otherwise it builds a NewOrderPanelState, wraps
 * it in a NewOrderPanel and shows that in an extended dialog. Each coroutine completes after the
 * dialog it showed has been awaited.
 */
#include "pages/workspace/charting/orderrequestpanel/OrderPanelOpeners.h"

#include "pages/workspace/charting/orderrequestpanel/NewOrderPanel.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "services/brokers/BrokersService.h"

namespace zt {

namespace {

// The message is taken by value so it lives in the coroutine frame across the suspension.
QCoro::Task<> showOrderTicketWarning(DialogHostPort& host, QString message) {
    auto showing = showOkDialog(host, LocalizedText(TextId::warning), LocalizedText(message));
    co_await std::move(showing);
}

// services is taken by value, so the clock's shared pointer and the host pointer stay in the frame
// while the dialog is awaited.
QCoro::Task<> showOrderTicketDialog(OrderTicketServices services, std::shared_ptr<NewOrderPanelState> state) {
    auto* panel = new NewOrderPanel(std::move(state), services.clock);
    // A close request from inside the panel dismisses the dialog that contains it. The connection
    // uses panel as context, so it ends with the panel.
    QObject::connect(panel, &NewOrderPanel::closeRequested, panel, [panel] {
        if (ExtendedDialog* dialog = ExtendedDialog::of(panel)) dialog->dismiss();
    });
    ExtendedDialogOptions options;
    options.width = orderTicketWidth;
    options.dialogTop = orderTicketTop;
    auto showing = showExtendedDialog(*services.host, panel, std::move(options));
    co_await std::move(showing);
}

}  // namespace

QCoro::Task<> showOrderPanel(OrderTicketServices services, QWidget*, ChartingContextPtr chartingContext,
                             OrderSide side) {
    // A missing chart context, instrument, broker service or host ends the call at once, showing
    // nothing.
    if (!chartingContext || !chartingContext->currentInstrument() || !services.brokers || !services.host) co_return;
    const InstrumentPtr instrument = chartingContext->currentInstrument();
    // canPlaceOrder gives a text only on refusal, and that text becomes the warning.
    if (const auto refusal = services.brokers->canPlaceOrder(instrument->ticker())) {
        auto warning = showOrderTicketWarning(*services.host, *refusal);
        co_await std::move(warning);
        co_return;
    }
    auto state = NewOrderPanelState::create(*services.brokers, instrument, side);
    auto showing = showOrderTicketDialog(services, std::move(state));
    co_await std::move(showing);
}

QCoro::Task<> editOrderPanel(OrderTicketServices services, QWidget*, OrderPtr order, std::optional<BigFloat> price) {
    if (!order || !services.brokers || !services.host) co_return;
    // Copied before the order is moved into the state.
    const Ticker ticker = order->ticker();
    std::optional<QString> refusal = services.brokers->canPlaceOrder(ticker);
    // The edit check runs only when placing is allowed, so the placing refusal is shown when both
    // refuse.
    if (!refusal) refusal = services.brokers->canEditOrder(ticker);
    if (refusal) {
        auto warning = showOrderTicketWarning(*services.host, *refusal);
        co_await std::move(warning);
        co_return;
    }
    // findInstrument may give null; the state then falls back to Instrument::invalid().
    const InstrumentPtr instrument = services.brokers->market().findInstrument(ticker);
    auto state = NewOrderPanelState::createReplace(*services.brokers, instrument, std::move(order), std::move(price));
    auto showing = showOrderTicketDialog(services, std::move(state));
    co_await std::move(showing);
}

}  // namespace zt
