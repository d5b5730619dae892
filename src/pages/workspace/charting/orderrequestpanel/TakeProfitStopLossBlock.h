#pragma once

#include <QPointer>
#include <array>
#include <memory>

#include "pages/workspace/charting/orderrequestpanel/NewOrderPanelState.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketWidgets.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {


// One figure of a target: its text in one unit, in a small box with an information icon. The
// box is 90 wide, wider when its text needs it.
class TargetFigureBox : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int boxWidth = 90;
    static constexpr int boxMargin = 2;
    static constexpr int iconSize = 11;
    static constexpr int iconGap = 2;
    TargetFigureBox(TargetPricetUnit unit, QString suffix, QString tooltip, QWidget* parent = nullptr);
    TargetPricetUnit unit() const { return unit_; }
    void setValueText(const QString& text);
    // The text shown: the value, a space and the suffix.
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TargetPricetUnit unit_;
    QString value_;
    QString suffix_;
};

// One target's entry: the on/off box, the title, the input with its unit control and, while
// on, the target in the other units.
class TargetEntry : public ThemedWidget {
    Q_OBJECT
public:
    TargetEntry(std::shared_ptr<NewOrderPanelState> state, TicketTarget target, QWidget* parent = nullptr);
    void refresh();

    TicketTarget target() const { return target_; }
    bool isOn() const { return on_; }
    TicketCheckBox* checkBox() const { return check_; }
    ExtendedTextField* field() const { return field_; }
    TicketUnitControl* unitControl() const { return unit_; }
    const std::vector<TargetFigureBox*>& figures() const { return figures_; }
    QString titleTooltip() const { return titleTooltip_; }

private:
    std::shared_ptr<NewOrderPanelState> state_;
    TicketTarget target_;
    bool on_;
    QString titleTooltip_;
    QPointer<TicketCheckBox> check_;
    QPointer<ExtendedTextField> field_;
    QPointer<TicketUnitControl> unit_;
    std::vector<TargetFigureBox*> figures_;
    QString shownMain_;
};

// The take-profit, stop-loss and stop-loss-limit entries of a new order; empty in a replace ticket.
class TakeProfitStopLossBlock : public ThemedWidget {
    Q_OBJECT
public:
    TakeProfitStopLossBlock(std::shared_ptr<NewOrderPanelState> state, QWidget* parent = nullptr);
    void refresh();

    TargetEntry* entry(TicketTarget target) const { return entries_[static_cast<size_t>(target)]; }
    DisableWidget* wrapper(TicketTarget target) const { return wrappers_[static_cast<size_t>(target)]; }

private:
    std::array<TargetEntry*, 3> entries_{};
    std::array<DisableWidget*, 3> wrappers_{};
};

}  // namespace zt
