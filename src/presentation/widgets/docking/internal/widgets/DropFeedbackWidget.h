#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "presentation/widgets/docking/layout/DockingArea.h"

namespace zt {

// The third of a view of this size that the feedback for a drop position covers.
QRect dropFeedbackRect(DropPosition position, const QSize& view);

// A tabbed view with the active drop position painted over the whole of it, tab strip
// included: one rectangle in the accent panel's background colour at 50 % opacity; nothing
// without an active position.
class DropFeedbackWidget : public QWidget {
public:
    explicit DropFeedbackWidget(QWidget* parent = nullptr);

    // The view fills this one; the previous view is left to its owner.
    void setView(QWidget* view);
    QWidget* view() const { return view_; }
    void setPosition(std::optional<DropPosition> position);
    std::optional<DropPosition> position() const { return position_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> view_;
    QWidget* overlay_;
    std::optional<DropPosition> position_;
};

}  // namespace zt
