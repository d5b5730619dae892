#pragma once

#include <QPointer>
#include <memory>

#include "core/system/Clock.h"
#include "pages/workspace/charting/orderrequestpanel/NewOrderPanelState.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketWidgets.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

class NewOrderForm;

// The order ticket: the form (a busy indicator until the portfolio arrives), the placement in
// progress, and the success and failure views, cross-faded as the mode changes.
class NewOrderPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double minimumResultHeight = 420;
    static constexpr double busySize = 50;

    // The state is started here; the panel keeps it for its life.
    explicit NewOrderPanel(std::shared_ptr<NewOrderPanelState> state, std::shared_ptr<Clock> clock = Clock::system(),
                           QWidget* parent = nullptr);
    ~NewOrderPanel() override;

    const std::shared_ptr<NewOrderPanelState>& state() const { return state_; }
    // The form, while mode 0 shows it once the calculator is set up.
    NewOrderForm* form() const;
    CrossFadeView* view() const { return view_; }
    // The action button of a result view ("Close" or "Back").
    TicketButton* actionButton() const { return action_; }
    // Builds the view of the current mode now (a redraw asked by the state waits for the loop).
    void rebuild();

signals:
    // "Close" of the success view.
    void closeRequested();

protected:
    void appearanceChanged() override;

private:
    QWidget* buildModeView();
    QWidget* buildBusy(double height);
    QWidget* buildProblem();
    QWidget* buildResult(bool success);
    void scheduleRebuild();
    void onValuesChanged();

    std::shared_ptr<NewOrderPanelState> state_;
    std::shared_ptr<Clock> clock_;
    CrossFadeView* view_;
    QPointer<NewOrderForm> form_;
    QPointer<TicketButton> action_;
    int shownMode_ = -1;
    bool rebuildPending_ = false;
};

}  // namespace zt
