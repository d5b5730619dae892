#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "presentation/widgets/Icons.h"
#include "presentation/widgets/docking/layout/DockingItem.h"
#include "presentation/widgets/tabbed_view/DragController.h"

namespace zt {

// A small icon button of a docking tab or of a tab strip's corner; without an action it is
// drawn disabled. An item's extra buttons are handles holding one of these.
struct DockingTabButton {
    IconData icon;
    std::optional<double> iconSize;
    std::function<void()> onPressed;
};

// One tab of a docking view: its item, title, drag icon, buttons and close button.
struct DockingTab {
    DockingItemPtr item;
    QString text;
    IconData dragIcon;
    double dragIconSize = 14;
    std::vector<DockingTabButton> buttons;
    bool closable = true;
};

// What a docking view tells its tabbed view, by tab position.
struct DockingTabbedViewCallbacks {
    std::function<QWidget*(int index)> contentBuilder;  // the content of the selected tab
    std::function<void(int index)> onTabSelection;
    std::function<bool(int index)> tabCloseInterceptor;
    std::function<void(int index)> onTabClose;
    // A dragged item dropped on the strip before the tab at this index (the tab count: at the end).
    std::function<bool(const DockingItemPtr& dragged, int index)> onBeforeDropAccept;
    // A tab's drag started, and ended (true: dropped on a target that took it).
    std::function<void()> onDragStarted;
    std::function<void(bool completed)> onDragEnded;
};

// The docking views' tabbed view: a strip of tabs with the corner's buttons at its right end,
// above the selected tab's content. Pressing a tab and moving the pointer drags the tab's item
// through the window's drag controller, the pointer holding its image at 20, 20.
class DockingTabbedView : public QWidget {
public:
    static constexpr int kStripHeight = 28;
    static constexpr QPoint kDragHotSpot{20, 20};

    explicit DockingTabbedView(QWidget* parent = nullptr);

    // Takes new tabs and asks the content of the selected one again.
    void setTabs(std::vector<DockingTab> tabs, std::optional<int> selectedIndex, std::vector<DockingTabButton> cornerButtons,
                 DockingTabbedViewCallbacks callbacks);
    const std::vector<DockingTab>& tabs() const { return tabs_; }
    std::optional<int> selectedIndex() const { return selected_; }
    QWidget* content() const { return content_; }
    const std::vector<DockingTabButton>& cornerButtons() const { return corner_; }

    QRect tabRect(int index) const;
    QRect tabButtonRect(int index, int button) const;  // the close button follows the buttons
    QRect cornerButtonRect(int button) const;
    // The drop index of a strip position: the tab under it, the tab count past the last tab; none
    // below the strip.
    std::optional<int> dropIndexAt(const QPoint& point) const;
    // A dragged item dropped on the strip at that point; false when the view refused it.
    bool dropOnStrip(const DockingItemPtr& dragged, const QPoint& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag(int index, const QPoint& globalPos);
    void layoutTabs();
    void showContent();
    int buttonCount(int index) const;

    std::vector<DockingTab> tabs_;
    std::optional<int> selected_;
    std::vector<DockingTabButton> corner_;
    DockingTabbedViewCallbacks callbacks_;
    std::vector<QRect> tabRects_;
    QPointer<QWidget> content_;
    DragGesture gesture_;
    int pressedTab_ = -1;
};

}  // namespace zt
