#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/Json.h"
#include "models/addin/DrawingCommandAction.h"
#include "models/addin/ViewFactories.h"
#include "models/addin/drawing/AnchorPath.h"
#include "models/addin/drawing/DrawingEnums.h"
#include "models/addin/drawing/DrawingPoint.h"
#include "models/addin/dynamic/DynamicObject.h"

namespace zt {

class ChartingSnapshot;
class DrawingCommandRegistry;
class SubWindowSnapshot;

class DrawingCommand;
using DrawingCommandPtr = std::shared_ptr<DrawingCommand>;

// A drawing on a chart, and a drawing tool while it is being used: properties, points in time
// and price, an interaction status, visibility and lock flags, the sub-window it belongs to and
// the anchor path of its handles. The drawing engine routes the gestures of a sub-window to it
// through the overridable operations; the tools override what they need. A drawing changes
// its chart only by queueing actions on its snapshot. Drawings are shared: make them with
// std::make_shared.
//
// JSON, keys in this order: "properties", "className", "interactionStatus", "isLocked",
// "isVisible", "points", "anchorPath", "indicatorKey".
class DrawingCommand : public DynamicObject, public std::enable_shared_from_this<DrawingCommand> {
public:
    DrawingCommand();
    ~DrawingCommand() override;

    // "DrawingCommand" and the kind: the JSON type key and the painter's key.
    virtual QString className() const = 0;
    // Whether the drawing was read by this build. One that was not is kept as it was stored
    // and is never painted, hit or selected.
    virtual bool isReadable() const { return true; }

    // Binds the drawing to its chart.
    virtual void setup(const std::shared_ptr<ChartingSnapshot>& snapshot);
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    virtual void onHover(const SubWindowSnapshot&, double /*x*/, double /*y*/) {}
    virtual void onPanDown(const SubWindowSnapshot&, double /*x*/, double /*y*/) {}
    virtual void onPanUpdate(const SubWindowSnapshot&, double /*x*/, double /*y*/) {}
    virtual void onPanEnd() {}
    virtual void onExit() {}
    virtual void onDoubleTapDown(const SubWindowSnapshot&, double /*x*/, double /*y*/) {}
    virtual void onTapDown() {}
    // A grabbed handle followed the pointer to (x, y).
    virtual void onAnchorPointMoved(const SubWindowSnapshot&, AnchorPoint&, double /*x*/, double /*y*/) {}
    // The whole drawing was moved.
    virtual void onAnchorPointsMoved() {}
    // The hit test of a custom anchor path.
    virtual bool isPathSelectedAt(const SubWindowSnapshot&, double /*x*/, double /*y*/) { return false; }
    // A tool's own edition panel; none: the generic property editors.
    virtual std::shared_ptr<EditionPanelFactory> getCustomEditionPanel() { return nullptr; }
    // The dialog shown before the tool becomes active; none for most tools.
    virtual std::shared_ptr<DialogBuilder> createDialogBuilder() { return nullptr; }

    DrawingCommandInteractionStatus interactionStatus = DrawingCommandInteractionStatus::inprogress;
    std::vector<DrawingPoint> points;
    std::optional<QString> indicatorKey;  // the sub-window it belongs to; none: the price pane

    bool isVisible() const { return isVisible_; }
    // A change is stored and announced with visible_on or visible_off on the snapshot; a
    // drawing not bound to a chart changes without a notice.
    void setVisible(bool visible);
    void swapVisibility() { setVisible(!isVisible_); }
    bool isLocked() const { return isLocked_; }
    // As setVisible, with locked_on and locked_off.
    void setLocked(bool locked);
    void swapLock() { setLocked(!isLocked_); }

    // The chart it is bound to; none before setup (or once that chart is gone).
    std::shared_ptr<ChartingSnapshot> snapshot() const { return snapshot_.lock(); }
    void setSnapshot(const std::shared_ptr<ChartingSnapshot>& snapshot) { snapshot_ = snapshot; }

    // Made on first use.
    AnchorPath& anchorPath();
    const AnchorPath& anchorPath() const;

    // Queues persist for this drawing on its snapshot: the engine stores it in the chart's
    // drawings. Logged when the drawing is bound to no chart.
    void persist();
    // setup, only while the drawing is bound to no chart.
    void internalSetup(const std::shared_ptr<ChartingSnapshot>& snapshot);
    // The first call binds the drawing to the sub-window's key; later calls change nothing.
    void associateSubWindow(const SubWindowSnapshot& subWindow);
    // Once bound, whether the sub-window carries the drawing's key; before, true for all.
    bool isAssociateSubWindow(const SubWindowSnapshot& subWindow) const;
    bool subWindowAssociated() const { return subWindowAssociated_; }

    Json toJson() const override;

    // A new drawing of the stored class, made by the registry with its defaults and then given
    // the stored points, properties, flags, anchor path and sub-window key. Points, handles and
    // properties that do not read are logged and skipped. Raises JsonFieldError for an
    // unknown class, a missing or non-boolean "isLocked" or "isVisible", a missing
    // "anchorPath", or a list that is not a list. An absent or unknown "interactionStatus"
    // reads as done.
    static DrawingCommandPtr fromJson(const Json& map, const DrawingCommandRegistry& registry,
                                      const RepositoryEventSinkPtr& events = {});
    // fromJson, never raising: a drawing that does not read (or any drawing, without a
    // registry) is logged and kept as an UnreadDrawingCommand holding what was stored.
    static DrawingCommandPtr readOrKeep(const Json& map, const DrawingCommandRegistry* registry,
                                        const RepositoryEventSinkPtr& events = {});

private:
    void announce(DrawingCommandActionType type);

    bool isLocked_ = false;
    bool isVisible_ = true;
    bool subWindowAssociated_ = false;
    std::weak_ptr<ChartingSnapshot> snapshot_;
    mutable std::unique_ptr<AnchorPath> anchorPath_;
};

}  // namespace zt
