#pragma once

#include <QObject>
#include <QPoint>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/Json.h"
#include "models/user_context/EditableLayoutItem.h"
#include "presentation/widgets/editable_layout/EditableLayoutItemFactory.h"

namespace zt {

// The observable model of one grid. It works on its host's list in place: adding and removing
// change the list the host gave, which must outlive the controller. Every change emits changed().
class EditableLayoutController : public QObject {
    Q_OBJECT
public:
    using Items = std::vector<EditableLayoutItemPtr>;

    // Not editing, no factory.
    explicit EditableLayoutController(Items& items, QObject* parent = nullptr);

    const Items& items() const { return *items_; }
    // The host's list takes the given items; notifies.
    void setItems(Items items);

    bool isEditing() const { return editing_; }
    // Notifies only when the value changes.
    void setEditing(bool editing);

    const std::shared_ptr<EditableLayoutItemFactory>& itemFactory() const { return factory_; }
    void setItemFactory(std::shared_ptr<EditableLayoutItemFactory> factory) { factory_ = std::move(factory); }

    // Places the item in the first free zone large enough for it (its own x and y are
    // overwritten), appends it and notifies.
    void addItem(const EditableLayoutItemPtr& item);
    // Removes the first occurrence of that very item; notifies also when it was not there.
    void removeItem(const EditableLayoutItem* item);

    // {"items": [...]}.
    Json toJson() const;

    // Tells the listeners; the view calls it after a finished drag, whose changes were made in
    // the items themselves.
    void notifyListeners() { emit changed(); }

    // A rectangle of cells, right and bottom excluded.
    struct Zone {
        int left;
        int top;
        int right;
        int bottom;
        int width() const { return right - left; }
        int height() const { return bottom - top; }
        bool operator==(const Zone&) const = default;
    };
    // The free part of the items' bounding box grown by 10 cells right and down, cut along the
    // items' edges into disjoint zones (not maximal ones), in the order addItem searches them.
    static std::vector<Zone> freeZones(const Items& items);

    // Where addItem puts an item of that size among these items: the top-left of the first free
    // zone of the items' bounding box grown by 10 cells right and down, cut along the items'
    // edges; below everything when no zone is large enough.
    static QPoint placementFor(const Items& items, int width, int height);

signals:
    void changed();

private:
    // The free zones of the current items. They are kept between calls: while the items read
    // before are unchanged, and the grid's top-left stays, the zones touching the search area's
    // right and bottom edges follow those edges and only the items added since cut them.
    const std::vector<Zone>& currentZones();

    Items* items_;
    std::vector<Zone> zones_;
    std::vector<Zone> zonesScratch_;
    // The cell rectangles of the items the zones were cut by, and the search area then.
    std::vector<Zone> zonesCutBy_;
    std::optional<Zone> zonesArea_;
    bool editing_ = false;
    std::shared_ptr<EditableLayoutItemFactory> factory_;
};

}  // namespace zt
