/*
 * Decides which tabs of one row fit beside the corner and where each child sits. `VisibleTabs`
 * holds the list of tab indices still in play and a running sum of their widths, so the width the
 * row needs is known without rescanning. `perform` sizes the corner (the last child) and every
 * tab, drops tabs from the right, sparing the selected one, until the rest fit, reports the
 * dropped ones to `HiddenTabs`, places the survivors left to right and stretches the corner over
 * what is left. `paintOrder`, `hitTestOrder` and `gapBorderRects` only read the `data_`,
 * `visible_` and `size_` left by the last `perform`.
 */
#include "presentation/widgets/tabbed_view/tabs_area/TabsAreaLayout.h"

#include "presentation/widgets/tabbed_view/tabs_area/HiddenTabs.h"

namespace zt {

// `position` counts within the list, not among the children: position 0 is whichever tab is listed
// first.
double VisibleTabs::requiredTabWidth(int position) const {
    const double width = data_[size_t(tabs_[size_t(position)])].size.width();
    return width + (position == size() - 1 ? theme_.minimalFinalGap : theme_.tabsGap);
}

// The width is added to `widths_` here and subtracted on removal, so `requiredWidth` never has to
// walk the list.
void VisibleTabs::add(int index) {
    tabs_.push_back(index);
    widths_ += data_[size_t(index)].size.width();
}

// The sum of requiredTabWidth over the list, kept as the tabs come and go.
double VisibleTabs::requiredWidth() const {
    if (tabs_.empty()) return 0;
    // The gaps are derived from the count. For tabs 50, 60 and 70 wide, `tabsGap` 2 and
    // `minimalFinalGap` 10, the result is 180 + 2 × 2 + 10 = 194.
    return widths_ + (size() - 1) * theme_.tabsGap + theme_.minimalFinalGap;
}

// Scans from the right end, so the rightmost tab that is not selected goes first; selected tabs
// are stepped over.
std::optional<int> VisibleTabs::removeLastNonSelected() {
    for (int i = size() - 1; i >= 0; --i) {
        const int index = tabs_[size_t(i)];
        if (data_[size_t(index)].selected) continue;
        tabs_.erase(tabs_.begin() + i);
        widths_ -= data_[size_t(index)].size.width();
        return index;
    }
    return std::nullopt;
}

// Takes the first tab and empties the list outright, zeroing the width sum with it.
int VisibleTabs::removeOnly() {
    const int index = tabs_.front();
    tabs_.clear();
    widths_ = 0;
    return index;
}

// Acts only when exactly one tab is left. With W 300, corner 100 and final gap 10, the room is
// 190, so a 250-wide tab is laid out again at no more than 190. `widths_` becomes that width, and
// 190 + 10 then fits the 200 beside the corner. A room of zero or less changes nothing.
void VisibleTabs::layoutSingleTab(const std::vector<LayoutChild*>& children, double maxWidth, double areaHeight,
                                  double cornerWidth) {
    if (size() != 1) return;
    const double room = maxWidth - cornerWidth - theme_.minimalFinalGap;
    TabsAreaLayoutParentData& tab = data_[size_t(tabs_.front())];
    if (room > 0 && tab.size.width() > room) {
        tab.size = children[size_t(tabs_.front())]->layout({0, room, 0, areaHeight});
        widths_ = tab.size.width();
    }
}

// Only x is set here, from 0 onward, each tab's width plus `tabsGap` apart; y waits until the area
// height is known.
void VisibleTabs::updateOffsets() {
    double x = 0;
    for (int index : tabs_) {
        TabsAreaLayoutParentData& tab = data_[size_t(index)];
        tab.offset.setX(x);
        x += tab.size.width() + theme_.tabsGap;
    }
}

// With no tabs this answers 0, so the corner later takes the whole width.
double VisibleTabs::maxX() const {
    if (tabs_.empty()) return 0;
    const TabsAreaLayoutParentData& last = data_[size_t(tabs_.back())];
    return last.offset.x() + last.size.width();
}

// An equal theme leaves `needsLayout_` untouched, so repeated calls with the same theme ask for no
// new pass.
void TabsAreaLayout::setTabsAreaTheme(const TabsAreaThemeData& theme) {
    if (theme == theme_) return;
    theme_ = theme;
    needsLayout_ = true;
}

void TabsAreaLayout::setSelectedTabIndex(std::optional<int> index) {
    if (index == selectedTabIndex_) return;
    selectedTabIndex_ = index;
    needsLayout_ = true;
}

QSizeF TabsAreaLayout::perform(const std::vector<LayoutChild*>& children, const BoxConstraints& c) {
    // The flag is cleared first; setters called after this pass set it again.
    needsLayout_ = false;
    const double W = c.maxWidth, H = c.maxHeight;
    // An unbounded width lets every child report its natural width; only the height is capped.
    const BoxConstraints loose = BoxConstraints::loose(BoxConstraints::infinity, H);
    // Every pass starts from fresh entries, so `visible` and `selected` flags from the previous
    // pass cannot linger.
    data_.assign(children.size(), TabsAreaLayoutParentData{});
    visible_.clear();
    // Without children, `visible_` stays empty, so the paint and hit orders and the border rects
    // are empty too.
    if (children.empty()) return size_ = c.constrain({0, 0});
    const size_t cornerIndex = children.size() - 1;
    TabsAreaLayoutParentData& corner = data_[cornerIndex];
    corner.size = children[cornerIndex]->layout(loose);
    const double C = corner.size.width();
    // `A` becomes the area height: the tallest of the corner, the tabs and the gap border's width.
    double A = std::max(0.0, corner.size.height());

    VisibleTabs visible(theme_, data_);
    for (size_t i = 0; i < cornerIndex; ++i) {
        TabsAreaLayoutParentData& tab = data_[i];
        // At most one tab is marked, the one whose index equals `selectedTabIndex_`.
        tab.selected = selectedTabIndex_ == int(i);
        tab.size = children[i]->layout(loose);
        A = std::max(A, tab.size.height());
        visible.add(int(i));
    }
    if (theme_.gapBottomBorder.isDrawn()) A = std::max(A, theme_.gapBottomBorder.width);
    // This is the width left for tabs beside the corner's natural width, never below 0.
    const double available = std::max(0.0, W - C);

    visible.layoutSingleTab(children, W, A, C);
    std::vector<int> hidden;
    // Each round removes one tab, so the loop ends once the rest fit or nothing is left. For
    // example, with 200 available and a need of 194 + 80, the rightmost unselected tab goes.
    while (!visible.empty() && visible.requiredWidth() > available) {
        if (visible.size() == 1)
            hidden.push_back(visible.removeOnly());
        else if (auto index = visible.removeLastNonSelected())
            hidden.push_back(*index);
        else
            hidden.push_back(visible.removeOnly());
        // Once a removal leaves one tab, that tab is narrowed so it may still fit rather than be
        // hidden next round.
        visible.layoutSingleTab(children, W, A, C);
    }
    // The hidden indices are listed in removal order, rightmost first.
    if (hiddenTabs_) hiddenTabs_->update(hidden);

    for (int index : visible.tabs()) data_[size_t(index)].visible = true;
    visible.updateOffsets();

    // The corner starts at the right edge of the last visible tab, so it also covers the final
    // gap. With W 300 and the last tab ending at 180, it is 120 wide at x 180. It is never
    // narrower than its natural width `C`.
    const double cornerWidth = std::max(W - visible.maxX(), C);
    corner.size = children[cornerIndex]->layout(BoxConstraints::tight({cornerWidth, A}));
    corner.offset = QPointF(W - cornerWidth, 0);
    corner.visible = true;

    for (int index : visible.tabs()) {
        TabsAreaLayoutParentData& tab = data_[size_t(index)];
        // With no equal heights, a tab keeps its own height and is aligned to the bottom (y = A −
        // height); otherwise every tab is stretched to `A` at y 0.
        if (theme_.equalHeights == EqualHeights::none) {
            tab.size = children[size_t(index)]->layout(BoxConstraints::tight(tab.size));
            tab.offset.setY(A - tab.size.height());
        } else {
            tab.size = children[size_t(index)]->layout(BoxConstraints::tight({tab.size.width(), A}));
            tab.offset.setY(0);
        }
    }
    // The corner already has the height A, so bottom alignment puts it at 0 as well.
    corner.offset.setY(A - corner.size.height());
    // The visible tabs are stored in left-to-right order with the corner appended last; the query
    // methods rely on that order.
    visible_ = visible.tabs();
    visible_.push_back(int(cornerIndex));
    return size_ = c.constrain({W, A});
}

// The corner is never marked selected, so it keeps its place. For `visible_` [0, 2, 5] with tab 2
// selected, the order is [0, 5, 2].
std::vector<int> TabsAreaLayout::paintOrder() const {
    std::vector<int> order;
    std::optional<int> selected;
    for (int index : visible_) {
        if (data_[size_t(index)].selected)
            selected = index;
        else
            order.push_back(index);
    }
    if (selected) order.push_back(*selected);
    return order;
}

// The selected tab moves from the end of the paint order to the front, so [0, 5, 2] becomes [2, 0,
// 5].
std::vector<int> TabsAreaLayout::hitTestOrder() const {
    std::vector<int> order = paintOrder();
    if (!order.empty() && data_[size_t(order.back())].selected) {
        std::rotate(order.begin(), order.end() - 1, order.end());
    }
    return order;
}

// A line is drawn in the gap after each visible tab except the last, then from the last tab's
// right edge to the area's width. With tabs 0–50 and 52–100, gap 2 and width 300, the rects are
// (50, 2) and (100, 200). With no visible tabs, `lastRight` stays 0 and the line spans the whole
// width.
std::vector<QRectF> TabsAreaLayout::gapBorderRects() const {
    std::vector<QRectF> rects;
    const BorderSide& line = theme_.gapBottomBorder;
    if (!line.isDrawn() || data_.empty()) return rects;
    const double top = size_.height() - line.width;
    double lastRight = 0;
    for (size_t k = 0; k + 1 < visible_.size(); ++k) {
        const TabsAreaLayoutParentData& tab = data_[size_t(visible_[k])];
        lastRight = tab.offset.x() + tab.size.width();
        if (theme_.tabsGap > 0 && k + 2 < visible_.size()) rects.emplace_back(lastRight, top, theme_.tabsGap, line.width);
    }
    if (size_.width() - lastRight > 0) rects.emplace_back(lastRight, top, size_.width() - lastRight, line.width);
    return rects;
}

}  // namespace zt
