#pragma once

#include "presentation/theming/TabbedViewThemeData.h"
#include "presentation/widgets/tabbed_view/tabs_area/BoxConstraints.h"

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace zt {

class HiddenTabs;

struct TabsAreaLayoutParentData {
    QPointF offset;
    QSizeF size;
    bool visible = false;
    bool selected = false;
    QRectF rect() const { return {offset, size}; }
};

// The tabs still considered visible while the tabs area decides which fit.
class VisibleTabs {
public:
    VisibleTabs(const TabsAreaThemeData& theme, std::vector<TabsAreaLayoutParentData>& data)
        : theme_(theme), data_(data) {}

    void add(int index);
    const std::vector<int>& tabs() const { return tabs_; }
    bool empty() const { return tabs_.empty(); }
    int size() const { return int(tabs_.size()); }
    // The tab's width and the gap after it, or the final gap for the last tab of the list.
    double requiredTabWidth(int position) const;
    double requiredWidth() const;
    // Removes the last tab not selected and answers its index; nothing when all are selected.
    std::optional<int> removeLastNonSelected();
    int removeOnly();
    // A single tab wider than the room beside the corner is narrowed to it.
    void layoutSingleTab(const std::vector<LayoutChild*>& children, double maxWidth, double areaHeight,
                         double cornerWidth);
    void updateOffsets();
    double maxX() const;

private:
    const TabsAreaThemeData& theme_;
    std::vector<TabsAreaLayoutParentData>& data_;
    std::vector<int> tabs_;
    double widths_ = 0;  // sum of the listed tabs' widths
};

// The tabs of one tabbed view in a row followed by the corner (the last child): hides what does
// not fit from the end backwards, sparing the selected tab, evens out heights, paints the selected
// tab on top and asks it first for hits.
class TabsAreaLayout {
public:
    void setTabsAreaTheme(const TabsAreaThemeData& theme);
    const TabsAreaThemeData& tabsAreaTheme() const { return theme_; }
    void setHiddenTabs(HiddenTabs* hiddenTabs) { hiddenTabs_ = hiddenTabs; }
    void setSelectedTabIndex(std::optional<int> index);
    // Set when a setter changed something that needs another layout pass.
    bool needsLayout() const { return needsLayout_; }

    QSizeF perform(const std::vector<LayoutChild*>& children, const BoxConstraints& constraints);

    const std::vector<TabsAreaLayoutParentData>& parentData() const { return data_; }
    QSizeF size() const { return size_; }
    // Visible children, the selected tab last.
    std::vector<int> paintOrder() const;
    // Visible children, the selected tab first and the corner last.
    std::vector<int> hitTestOrder() const;
    // The line under the gaps between visible tabs and after the last one.
    std::vector<QRectF> gapBorderRects() const;

private:
    TabsAreaThemeData theme_;
    HiddenTabs* hiddenTabs_ = nullptr;
    std::optional<int> selectedTabIndex_;
    bool needsLayout_ = true;
    std::vector<TabsAreaLayoutParentData> data_;
    std::vector<int> visible_;
    QSizeF size_;
};

}  // namespace zt
