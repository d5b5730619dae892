#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "presentation/widgets/side_bar/SideBarItem.h"

namespace zt {

// The side bar's state: the item tree, the selection, the open groups, the collapsed flag and the
// views under the items. Every change is announced with changed(); nothing of it is stored.
class SideBarController : public QObject {
    Q_OBJECT
public:
    explicit SideBarController(QObject* parent = nullptr);
    ~SideBarController() override;

    const std::vector<SideBarItem>& items() const { return items_; }
    // The views under the items, in order; the controller owns them.
    QList<QWidget*> bottomWidgets() const;
    const std::optional<QString>& selectedId() const { return selectedId_; }
    bool isCollapsed() const { return collapsed_; }
    bool isExpanded(const QString& id) const;

    // Told of a selection made by selectById (not of a replaced selection).
    std::function<void(const QString&)> onSelectionChanged;

    // Replaces the tree: groups seen for the first time take their initial expansion, and a
    // selection no longer in the tree moves to the first selectable item, silently.
    void setItems(std::vector<SideBarItem> items);
    void selectById(const QString& id);
    // Depth first, a parent before its children.
    const SideBarItem* findItemById(const QString& id) const;
    void toggleCollapse();
    void toggleExpandById(const QString& id);
    void addBottomWidget(QWidget* widget);
    // Removes and deletes the view at that index; nothing when there is none there.
    void removeBottomWidgetAt(int index);

    // The first item without children, looking into each group before the next item; the first
    // item when the tree has no leaf; none for an empty list.
    static const SideBarItem* findFirstSelectableItem(const std::vector<SideBarItem>& items);

signals:
    void changed();

private:
    void initializeDefaultExpansion(const std::vector<SideBarItem>& items);
    void ensureSelectionExists();

    std::vector<SideBarItem> items_;
    std::optional<QString> selectedId_;
    QList<QPointer<QWidget>> bottomWidgets_;
    bool collapsed_ = false;
    std::map<QString, bool> expandedItems_;
};

}  // namespace zt
