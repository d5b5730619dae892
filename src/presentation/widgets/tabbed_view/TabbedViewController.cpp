/*
 * Holds the ordered tabs and the optional selected index, and writes each tab's position into its
 * index field after every change to the order. Each held tab's changed signal is forwarded as the
 * controller's own, and every mutator but rebuild emits changed. Bad indices throw the tabbed
 * view's error types.
 */
#include "presentation/widgets/tabbed_view/TabbedViewController.h"

#include "presentation/widgets/tabbed_view/TabbedViewErrors.h"

#include <algorithm>

namespace zt {

TabbedViewController::TabbedViewController(std::vector<TabDataPtr> tabs, QObject* parent)
    : QObject(parent), tabs_(std::move(tabs)) {
    // A non-empty starting list selects its first tab.
    if (!tabs_.empty()) selectedIndex_ = 0;
    for (const TabDataPtr& tab : tabs_) listen(tab);
    renumber();
}

TabbedViewController::~TabbedViewController() {
    for (const TabDataPtr& tab : tabs_) forget(tab);
}

void TabbedViewController::listen(const TabDataPtr& tab) {
    // Connects signal to signal, so a tab's change reaches the controller's listeners directly.
    connect(tab.get(), &TabData::changed, this, &TabbedViewController::changed);
}

void TabbedViewController::forget(const TabDataPtr& tab) { disconnect(tab.get(), nullptr, this, nullptr); }

void TabbedViewController::renumber() {
    // TabWidget::index and dropTab read these numbers, so every reordering must end here.
    for (int i = 0; i < length(); ++i) tabs_[size_t(i)]->index = i;
}

void TabbedViewController::checkIndex(int index) const {
    if (index < 0 || index >= length()) throw TabIndexError(index, length(), "tabIndex");
}

void TabbedViewController::setSelectedIndex(int index) {
    checkIndex(index);
    selectedIndex_ = index;
    emit changed();
}

void TabbedViewController::insertTab(int index, TabDataPtr tab) {
    // index == length is allowed and appends.
    if (index < 0 || index > length()) throw RangeError(index, length());
    tabs_.insert(tabs_.begin() + index, tab);
    listen(tab);
    renumber();
    // Only the first tab into an empty row is selected; otherwise the selected number stays, so
    // inserting at 0 while 1 is selected makes 1 name the former tab 0.
    if (length() == 1) selectedIndex_ = 0;
    emit changed();
}

TabDataPtr TabbedViewController::removeTab(int index) {
    checkIndex(index);
    TabDataPtr tab = tabs_[size_t(index)];
    tabs_.erase(tabs_.begin() + index);
    forget(tab);
    // -1 marks the tab as detached.
    tab->index = -1;
    renumber();
    if (tabs_.empty())
        selectedIndex_.reset();
    else if (selectedIndex_ == index || (selectedIndex_ && *selectedIndex_ >= length()))
        selectedIndex_ = 0;
    emit changed();
    return tab;
}

void TabbedViewController::reorderTab(int oldIndex, int newIndex) {
    if (tabs_.empty()) throw TabbedViewStateError("There are no tabs.");
    if (oldIndex < 0 || oldIndex >= length()) throw TabbedViewArgumentError("Index out of range.", "oldIndex");
    newIndex = std::max(newIndex, 0);
    // Slots oldIndex and oldIndex + 1 both leave the tab where it is.
    if (newIndex == oldIndex || newIndex == oldIndex + 1) return;
    const TabDataPtr selected = selectedIndex_ ? tabs_[size_t(*selectedIndex_)] : nullptr;
    const int formerLength = length();
    TabDataPtr tab = tabs_[size_t(oldIndex)];
    tabs_.erase(tabs_.begin() + oldIndex);
    // After the erase, slots past the old index shift down one: with 4 tabs, moving 0 to slot 3
    // inserts at 2. Slots at or past the old length append.
    if (newIndex < formerLength)
        tabs_.insert(tabs_.begin() + (newIndex > oldIndex ? newIndex - 1 : newIndex), tab);
    else
        tabs_.push_back(tab);
    renumber();
    if (selected) selectedIndex_ = selected->index;
    emit changed();
}

void TabbedViewController::rebuild(std::vector<TabDataPtr> tabs, std::optional<int> selectedIndex) {
    for (const TabDataPtr& tab : tabs_) forget(tab);
    tabs_ = std::move(tabs);
    for (const TabDataPtr& tab : tabs_) listen(tab);
    renumber();
    selectedIndex_ = selectedIndex;
    // Otherwise the given selection is taken as is.
    if (length() == 1) selectedIndex_ = 0;
}

}  // namespace zt
