/*
 * Draws one row of tabs plus a corner. The corner holds host buttons or, during a drop, a preview.
 * sync makes one TabWidget per controller tab, reusing a widget whose key and TabData both still
 * match, and rebuilds the corner. performLayout hands the tabs and the corner, last, to layout_
 * and applies the rectangles and visibility it returns. A flip in hidden tabs resyncs the corner
 * and relays out the whole view.
 */
#include "presentation/widgets/tabbed_view/tabs_area/TabsArea.h"

#include "core/log/LogService.h"
#include "presentation/widgets/tabbed_view/TabWidget.h"
#include "presentation/widgets/tabbed_view/TabbedView.h"

#include <QPainter>

namespace zt {

TabsAreaCorner::TabsAreaCorner(TabbedView* view, QWidget* parent) : DropTabWidget(view, parent) {
    setObjectName(QStringLiteral("tabsAreaCorner"));
}

void TabsAreaCorner::sync() {
    // Old controls are deleted later, so a button whose click led here is not destroyed while it
    // runs.
    for (const QPointer<QWidget>& w : controls_)
        if (w) w->deleteLater();
    controls_.clear();
    buttonWidgets_.clear();
    TabbedViewController* controller = view_->controller();
    // The corner's drop index is the tab count, the slot after the last tab.
    dropIndex = controller ? controller->length() : 0;
    showsPreview_ = showPreview();
    // A shown preview or a missing builder leaves the corner without controls.
    if (showsPreview_ || !view_->options().tabsAreaButtonsBuilder) return;
    std::vector<TabButton> buttons;
    try {
        buttons = view_->options().tabsAreaButtonsBuilder(this, dropIndex);
    } catch (const std::exception& error) {
        // A throwing builder leaves the corner empty.
        LogService::error(error, QStringLiteral("Tabs area buttons"));
    }
    const TabsAreaThemeData& t = view_->theme().tabsArea;
    const TabButtonLook look{t.normalButtonColor, t.hoverButtonColor,      t.disabledButtonColor, std::nullopt,
                             t.hoverButtonBackground, std::nullopt,        t.buttonIconSize,      t.buttonPadding};
    // Buttons go inactive while a tab is being dragged.
    const bool enabled = !view_->draggingTabIndex();
    for (TabButton& b : buttons) {
        if (b.viewBuilder) {
            // A custom view is kept in controls_ but not in buttonWidgets_; a null one is skipped.
            if (QWidget* w = b.viewBuilder(this)) {
                w->setParent(this);
                w->show();
                controls_.emplace_back(w);
            }
            continue;
        }
        auto* w = new TabButtonWidget(std::move(b), this);
        w->setLook(look);
        w->setActive(enabled);
        w->show();
        buttonWidgets_.push_back(w);
        controls_.emplace_back(w);
    }
}

double TabsAreaCorner::naturalWidth() const {
    // The corner always reserves 8 before its controls.
    double width = 8;
    for (const QPointer<QWidget>& w : controls_) {
        if (!w) continue;
        auto* button = dynamic_cast<TabButtonWidget*>(w.data());
        width += button ? button->naturalSize().width() : w->sizeHint().width();
    }
    return width;
}

QSizeF TabsAreaCorner::layout(const BoxConstraints& c) {
    // Resyncs when the preview has appeared or gone since the last sync.
    if (showsPreview_ != showPreview()) sync();
    if (showsPreview_) return c.constrain(previewSize());
    double width = 8, height = 0;
    for (const QPointer<QWidget>& w : controls_) {
        if (!w) continue;
        auto* button = dynamic_cast<TabButtonWidget*>(w.data());
        const QSizeF size = button ? button->naturalSize() : QSizeF(w->sizeHint());
        width += size.width();
        height = std::max(height, size.height());
    }
    return c.constrain({width, height});
}

void TabsAreaCorner::place() {
    // Places controls from the right edge leftward, each bottom-aligned.
    double x = width();
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        QWidget* w = *it;
        if (!w) continue;
        auto* button = dynamic_cast<TabButtonWidget*>(w);
        const QSizeF size = button ? button->naturalSize() : QSizeF(w->sizeHint());
        x -= size.width();
        w->setGeometry(QRectF(QPointF(x, height() - size.height()), size).toRect());
        w->setVisible(!showsPreview_);
    }
}

void TabsAreaCorner::resizeEvent(QResizeEvent*) { place(); }

void TabsAreaCorner::paintEvent(QPaintEvent*) {
    if (!showsPreview_) return;
    QPainter painter(this);
    paintPreview(painter);
}

TabsArea::TabsArea(TabbedView* view)
    : QWidget(view), view_(view), hiddenTabs_(new HiddenTabs(this)), corner_(new TabsAreaCorner(view, this)) {
    setObjectName(QStringLiteral("tabsArea"));
    layout_.setHiddenTabs(hiddenTabs_);
    // HiddenTabs posts this after the layout pass, so the relayout does not run inside it.
    connect(hiddenTabs_, &HiddenTabs::changed, this, [this] {
        corner_->sync();
        view_->relayout();
    });
}

TabWidget* TabsArea::tabAt(int index) const {
    return index >= 0 && index < int(tabs_.size()) ? tabs_[size_t(index)] : nullptr;
}

void TabsArea::setHighlightedIndex(std::optional<int> index) {
    if (index == highlightedIndex_) return;
    highlightedIndex_ = index;
    view_->relayout();
}

void TabsArea::sync() {
    TabbedViewController* controller = view_->controller();
    std::map<QUuid, TabWidget*> kept;
    tabs_.clear();
    if (controller) {
        for (const TabDataPtr& tab : controller->tabs()) {
            auto found = byKey_.find(tab->tabKey);
            TabWidget* w = nullptr;
            // Both key and TabData must match; a new TabData under an old key gets a new widget
            // and the old one is deleted below.
            if (found != byKey_.end() && found->second->tab() == tab) {
                w = found->second;
                byKey_.erase(found);
            } else {
                w = new TabWidget(view_, tab, this);
            }
            kept[tab->tabKey] = w;
            tabs_.push_back(w);
        }
    }
    for (auto& [key, w] : byKey_) {
        // Hidden now so a leftover widget does not show before its deferred deletion.
        w->hide();
        w->deleteLater();
    }
    byKey_ = std::move(kept);
    const bool dragging = view_->draggingTabIndex().has_value();
    for (TabWidget* w : tabs_) {
        // Previews are cleared only when no tab is being dragged.
        if (!dragging) w->clearPreview();
        w->sync();
    }
    if (!dragging) corner_->clearPreview();
    corner_->sync();
}

double TabsArea::naturalWidth() const {
    if (tabs_.empty()) return 0;
    const TabsAreaThemeData& t = view_->theme().tabsArea;
    // Example: three tabs with gap 2 add 4 of gaps beside the corner and the final gap.
    double width = corner_->naturalWidth() + t.minimalFinalGap + t.tabsGap * double(tabs_.size() - 1);
    for (const TabWidget* tab : tabs_) width += tab->naturalWidth();
    return width;
}

double TabsArea::performLayout(double width, double maxHeight) {
    TabbedViewController* controller = view_->controller();
    layout_.setTabsAreaTheme(view_->theme().tabsArea);
    layout_.setSelectedTabIndex(controller ? controller->selectedIndex() : std::nullopt);
    std::vector<LayoutChild*> children(tabs_.begin(), tabs_.end());
    // The corner is always the last child.
    children.push_back(corner_);
    const QSizeF size = layout_.perform(children, BoxConstraints::loose(width, maxHeight));
    const auto& data = layout_.parentData();
    for (size_t i = 0; i < children.size(); ++i) {
        QWidget* w = i < tabs_.size() ? static_cast<QWidget*>(tabs_[i]) : corner_;
        const bool visible = data[i].visible;
        if (visible) {
            const QRect geometry = data[i].rect().toRect();
            // Geometry and visibility change only when they differ, avoiding needless resize and
            // show events.
            if (w->geometry() != geometry) w->setGeometry(geometry);
            if (i < tabs_.size())
                tabs_[i]->applyLayout();
            else
                corner_->applyLayout();
        }
        if (w->isVisibleTo(this) != visible) w->setVisible(visible);
    }
    if (controller && controller->selectedIndex())
        if (TabWidget* selected = tabAt(*controller->selectedIndex())) selected->raise();
    update();
    // TabbedView rounds this height up for the area's geometry.
    return size.height();
}

void TabsArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TabsAreaThemeData& t = view_->theme().tabsArea;
    // No theme colour leaves the background unpainted.
    if (t.color) painter.fillRect(rect(), toQColor(*t.color));
    // The layout supplies the rectangles for the gap borders.
    for (const QRectF& r : layout_.gapBorderRects()) painter.fillRect(r, toQColor(t.gapBottomBorder.color));
}

}  // namespace zt
