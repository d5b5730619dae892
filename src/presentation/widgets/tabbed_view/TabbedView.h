#pragma once

#include "presentation/theming/TabbedViewThemeData.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/tabbed_view/DraggableData.h"
#include "presentation/widgets/tabbed_view/TabbedViewController.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace zt {

class ContentArea;
class TabsArea;
class TabWidget;

// What the host gives a tabbed view. A view without an optional callback acts as if it answered
// no (closing, dropping), had no corner buttons, or gave the default drag settings.
struct TabbedViewOptions {
    std::function<QWidget*(QWidget* context, int tabIndex)> contentBuilder;
    // Told the selected index after every controller notification.
    std::function<void(std::optional<int>)> onTabSelection;
    std::function<bool(int tabIndex)> tabCloseInterceptor;
    std::function<void(int tabIndex, const TabDataPtr& removed)> onTabClose;
    std::function<std::vector<TabButton>(QWidget* context, int tabCount)> tabsAreaButtonsBuilder;
    std::function<DraggableConfig(TabbedViewController& controller, int tabIndex, const TabDataPtr& tab)>
        draggableConfigBuilder;
    std::function<bool(const DraggableData& data, TabbedViewController& target, int dropIndex)> onBeforeDropAccept;
};

// A row of tabs above the selected tab's content. The host owns the controller; the view draws it
// and reports the user's clicks, closes and drops through the options. Tabs drag within the row
// and into other tabbed views.
class TabbedView : public ThemedWidget {
    Q_OBJECT
public:
    TabbedView(TabbedViewController* controller, TabbedViewOptions options, QWidget* parent = nullptr);
    ~TabbedView() override;

    TabbedViewController* controller() const { return controller_; }
    void setController(TabbedViewController* controller);
    const TabbedViewOptions& options() const { return options_; }
    void setOptions(TabbedViewOptions options);

    // The tab being dragged out of this view.
    std::optional<int> draggingTabIndex() const { return draggingTabIndex_; }
    const TabbedViewThemeData& theme() const { return theme_; }
    TabsArea* tabsArea() const { return tabsArea_; }
    ContentArea* contentArea() const { return contentArea_; }
    // Layout passes of the tabs area so far.
    int layoutCount() const { return layoutCount_; }

    // Brings the views in line with the controller and lays them out.
    void rebuild();
    void relayout();

    // Used by the tabs and the corner.
    void selectTab(int index);
    void closeTab(int index);
    void startTabDrag(TabWidget* tab, const QPoint& globalPos, const QPoint& pointerOnTab);
    void dropTab(const DraggableData& data, int dropIndex);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void appearanceChanged() override;

private:
    void controllerChanged();
    void setDraggingTabIndex(std::optional<int> index);

    QPointer<TabbedViewController> controller_;
    QMetaObject::Connection controllerConnection_;
    TabbedViewOptions options_;
    TabbedViewThemeData theme_;
    std::optional<int> draggingTabIndex_;
    TabsArea* tabsArea_;
    ContentArea* contentArea_;
    int layoutCount_ = 0;
};

}  // namespace zt
