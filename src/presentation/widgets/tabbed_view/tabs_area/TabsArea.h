#pragma once

#include "presentation/widgets/tabbed_view/DropTabWidget.h"
#include "presentation/widgets/tabbed_view/TabButtonWidget.h"
#include "presentation/widgets/tabbed_view/tabs_area/HiddenTabs.h"
#include "presentation/widgets/tabbed_view/tabs_area/TabsAreaLayout.h"

#include <QPointer>
#include <QUuid>
#include <map>
#include <optional>

namespace zt {

class TabWidget;

// The end of the tabs row: the host's area buttons, right and bottom aligned after 8 of padding.
// Dropping a tab here appends it.
class TabsAreaCorner : public DropTabWidget {
public:
    TabsAreaCorner(TabbedView* view, QWidget* parent);

    void sync();
    QSizeF layout(const BoxConstraints& constraints) override;
    // The width of the buttons with their padding.
    double naturalWidth() const;
    const std::vector<TabButtonWidget*>& buttons() const { return buttonWidgets_; }
    void applyLayout() { place(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    std::vector<QPointer<QWidget>> controls_;
    std::vector<TabButtonWidget*> buttonWidgets_;
    bool showsPreview_ = false;
};

// The row of tabs and the corner, laid out by `TabsAreaLayout`; the selected tab lies on top.
class TabsArea : public QWidget {
public:
    explicit TabsArea(TabbedView* view);

    std::optional<int> highlightedIndex() const { return highlightedIndex_; }
    void setHighlightedIndex(std::optional<int> index);
    HiddenTabs* hiddenTabs() const { return hiddenTabs_; }
    TabsAreaCorner* corner() const { return corner_; }
    // The tab views in tab order.
    const std::vector<TabWidget*>& tabs() const { return tabs_; }
    TabWidget* tabAt(int index) const;

    // Matches the tab views to the controller's tabs (a tab keeps its view by its `tabKey`).
    void sync();
    // Lays out the row for the width and at most the height; answers the area's height.
    double performLayout(double width, double maxHeight);
    // The width that shows every tab whole, titles unelided, beside the corner.
    double naturalWidth() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TabbedView* view_;
    HiddenTabs* hiddenTabs_;
    TabsAreaCorner* corner_;
    std::vector<TabWidget*> tabs_;
    std::map<QUuid, TabWidget*> byKey_;
    TabsAreaLayout layout_;
    std::optional<int> highlightedIndex_;
};

}  // namespace zt
