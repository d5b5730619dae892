#pragma once

#include "presentation/widgets/tabbed_view/TabData.h"

#include <QMetaObject>
#include <QObject>
#include <optional>
#include <vector>

namespace zt {

// The ordered tabs of a tabbed view and the selection, owned by the view's host. Every change
// but `rebuild` notifies through `changed`, also when the selected index stays the same; a tab's
// own notification is passed on as the controller's.
class TabbedViewController : public QObject {
    Q_OBJECT
public:
    explicit TabbedViewController(std::vector<TabDataPtr> tabs = {}, QObject* parent = nullptr);
    ~TabbedViewController() override;

    const std::vector<TabDataPtr>& tabs() const { return tabs_; }
    int length() const { return int(tabs_.size()); }
    std::optional<int> selectedIndex() const { return selectedIndex_; }

    // Raises TabIndexError ("tabIndex") outside the tabs.
    void setSelectedIndex(int index);
    // Raises RangeError outside 0 to length. Does not shift the selected index.
    void insertTab(int index, TabDataPtr tab);
    void addTab(TabDataPtr tab) { insertTab(length(), std::move(tab)); }
    // Raises TabIndexError ("tabIndex") outside the tabs.
    TabDataPtr removeTab(int index);
    // Moves the tab at oldIndex to the slot newIndex of the row before the move (slot k before
    // the tab at k, slot length after the last); the selection follows its tab.
    void reorderTab(int oldIndex, int newIndex);
    // Replaces the tabs without notifying; one tab is always selected.
    void rebuild(std::vector<TabDataPtr> tabs, std::optional<int> selectedIndex);

signals:
    void changed();

private:
    void listen(const TabDataPtr& tab);
    void forget(const TabDataPtr& tab);
    void renumber();
    void checkIndex(int index) const;

    std::vector<TabDataPtr> tabs_;
    std::optional<int> selectedIndex_;
};

}  // namespace zt
