/*
 * Lays out a row of tab buttons above a content area and shows only the content of the toggled
 * tab. setTabs takes over the content widgets and calls rebuild, which recreates one button per
 * tab in a toggle group that outlives rebuilds, then hides every content except the one shownIndex
 * picks.
 */
#include "presentation/widgets/clickable_item/TabPanel.h"

#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zt {

TabPanel::TabPanel(std::vector<TabPanelItem> tabs, QWidget* parent)
    : QWidget(parent), toggleGroup_(std::make_shared<ClickableItemToggleGroup>()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    strip_ = new QWidget(this);
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(0);
    column->addWidget(strip_);
    column->addSpacing(5);
    contentLayout_ = new QVBoxLayout();
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the content area whatever height the strip leaves.
    column->addLayout(contentLayout_, 1);
    setTabs(std::move(tabs));
}

void TabPanel::setTabs(std::vector<TabPanelItem> tabs) {
    // A content widget is scheduled for deletion only when its pointer is absent from the new
    // tabs, so passing the same widgets again keeps them alive.
    for (const auto& tab : tabs_) {
        bool kept = false;
        for (const auto& next : tabs) kept = kept || next.content == tab.content;
        if (!kept && tab.content) tab.content->deleteLater();
    }
    tabs_ = std::move(tabs);
    for (const auto& tab : tabs_) {
        if (!tab.content) continue;
        // Reparenting makes the panel own each content, so it goes with the panel.
        tab.content->setParent(this);
        contentLayout_->addWidget(tab.content);
    }
    rebuild();
}

int TabPanel::shownIndex() const {
    if (tabs_.empty()) return -1;
    // An index of -1, or one past the end after the tabs shrink, falls back to tab 0: index 3 with
    // two tabs shows the first.
    const int index = toggleGroup_->toggleIndex();
    return index >= 0 && index < static_cast<int>(tabs_.size()) ? index : 0;
}

QWidget* TabPanel::shownContent() const {
    const int index = shownIndex();
    return index < 0 ? nullptr : tabs_[static_cast<size_t>(index)].content;
}

void TabPanel::rebuild() {
    toggleGroup_->items.clear();
    for (ClickableItem* button : buttons_) button->deleteLater();
    buttons_.clear();
    while (QLayoutItem* item = stripLayout_->takeAt(0)) delete item;
    for (const auto& tab : tabs_) {
        ClickableItemOptions options;
        options.text = tab.title;
        options.type = ClickableItemType::button;
        options.toggleGroup = toggleGroup_;
        // Deferred to the event loop, so the rebuild runs after the tap handling has returned and
        // reads the toggle index as it then stands, before it replaces every button, the tapped
        // one included.
        options.onTap = [this](QPointF) { QMetaObject::invokeMethod(this, &TabPanel::rebuild, Qt::QueuedConnection); };
        auto* button = new ClickableItem(options, strip_);
        buttons_.push_back(button);
        stripLayout_->addWidget(button);
        stripLayout_->addSpacing(5);
    }
    stripLayout_->addStretch(1);
    QWidget* shown = shownContent();
    for (const auto& tab : tabs_)
        if (tab.content) tab.content->setVisible(tab.content == shown);
}

}  // namespace zt
