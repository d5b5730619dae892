/*
 * Implements a drawing's link to its chart and its JSON round trip. Visibility, lock and persist
 * changes become actions queued on the bound chart snapshot, each carrying a shared pointer to the
 * drawing itself, so nothing is queued unless the drawing is owned by a shared_ptr and its chart
 * is still alive. The anchor path is made on first access and points back at its owning drawing.
 * fromJson asks the registry for a fresh drawing of the stored class, then lays the stored
 * properties, flags, points, anchor path and sub-window key over that drawing's defaults.
 */
#include "models/addin/drawing/DrawingCommand.h"

#include "core/json/JsonRead.h"
#include "core/log/LogService.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/drawing/DrawingCommandRegistry.h"

namespace zt {

namespace {

// An absent key raises directly; a present value that is not a boolean goes through
// json_detail::fail with the key, the expected "bool" and the found value.
bool requireBool(const Json& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    if (!it->is_boolean()) json_detail::fail(key, "bool", *it);
    return it->get<bool>();
}

// An absent "points" is reported without raising and yields no points, while a present value that
// is not a list fails; each entry is read by DrawingPoint::fromJson through readList.
std::vector<DrawingPoint> readPoints(const Json& map) {
    auto it = map.find("points");
    if (it == map.end()) {
        json_detail::reportError(JsonFieldError("Missing key \"points\" of a drawing"));
        return {};
    }
    if (!it->is_array()) json_detail::fail("points", "List", *it);
    return JsonRead::readList<DrawingPoint>(*it, &DrawingPoint::fromJson);
}

DrawingCommandInteractionStatus readStatus(const Json& map) {
    if (!map.contains("interactionStatus")) return DrawingCommandInteractionStatus::done;
    // Only a present value reaches fromEnum, with done as its fallback.
    return JSonSupport(map).fromEnum("interactionStatus", DrawingCommandInteractionStatus::done);
}

// Both an absent key and an explicit null read as none, the price pane; any other non-string value
// fails.
std::optional<QString> readIndicatorKey(const Json& map) {
    auto it = map.find("indicatorKey");
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) json_detail::fail("indicatorKey", "String?", *it);
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

DrawingCommand::DrawingCommand() = default;
DrawingCommand::~DrawingCommand() = default;

// snapshot_ is a weak reference, so binding a drawing does not keep its chart alive.
void DrawingCommand::setup(const std::shared_ptr<ChartingSnapshot>& snapshot) { snapshot_ = snapshot; }

AnchorPath& DrawingCommand::anchorPath() {
    // The path keeps a reference to this drawing, so it must not outlive it.
    if (!anchorPath_) anchorPath_ = std::make_unique<AnchorPath>(*this);
    return *anchorPath_;
}

const AnchorPath& DrawingCommand::anchorPath() const {
    if (!anchorPath_) anchorPath_ = std::make_unique<AnchorPath>(const_cast<DrawingCommand&>(*this));
    return *anchorPath_;
}

void DrawingCommand::announce(DrawingCommandActionType type) {
    auto chart = snapshot();
    // weak_from_this is empty when the drawing is not owned by a shared_ptr; then, as when the
    // chart is gone, nothing is queued.
    auto self = weak_from_this().lock();
    if (chart && self) chart->executeAction({type, self});
}

void DrawingCommand::setVisible(bool visible) {
    // Only a real change is stored and announced: setVisible(true) on a visible drawing queues
    // nothing.
    if (visible == isVisible_) return;
    isVisible_ = visible;
    announce(visible ? DrawingCommandActionType::visible_on : DrawingCommandActionType::visible_off);
}

void DrawingCommand::setLocked(bool locked) {
    if (locked == isLocked_) return;
    isLocked_ = locked;
    announce(locked ? DrawingCommandActionType::locked_on : DrawingCommandActionType::locked_off);
}

void DrawingCommand::persist() {
    auto chart = snapshot();
    auto self = weak_from_this().lock();
    // Unlike announce, which stays silent, a failed persist is logged.
    if (!chart || !self) {
        LogService::error(QStringLiteral("The drawing %1 is on no chart and cannot be stored").arg(className()));
        return;
    }
    chart->executeAction({DrawingCommandActionType::persist, self});
}

void DrawingCommand::internalSetup(const std::shared_ptr<ChartingSnapshot>& snapshot) {
    // An existing live binding is kept; once that chart is gone snapshot() is empty and the next
    // call binds again.
    if (!this->snapshot()) setup(snapshot);
}

void DrawingCommand::associateSubWindow(const SubWindowSnapshot& subWindow) {
    // The first association wins, so a drawing stays with the sub-window where it was started.
    if (subWindowAssociated_) return;
    indicatorKey = subWindow.indicatorKey;
    subWindowAssociated_ = true;
}

bool DrawingCommand::isAssociateSubWindow(const SubWindowSnapshot& subWindow) const {
    // An unassociated drawing matches every sub-window; an associated one whose key is none
    // matches only sub-windows whose key is also none.
    return !subWindowAssociated_ || indicatorKey == subWindow.indicatorKey;
}

Json DrawingCommand::toJson() const {
    // Starts from DynamicObject's JSON and adds the drawing's own keys after it.
    Json j = DynamicObject::toJson();
    j["className"] = className().toStdString();
    j["interactionStatus"] = enumName(interactionStatus);
    j["isLocked"] = isLocked_;
    j["isVisible"] = isVisible_;
    Json list = Json::array();
    for (const auto& point : points) list.push_back(point.toJson());
    j["points"] = std::move(list);
    // On a drawing whose path was never touched, this creates an empty path, so "anchorPath" is
    // always written.
    j["anchorPath"] = anchorPath().toJson();
    // None is written as an explicit null, which readIndicatorKey reads back as none.
    j["indicatorKey"] = indicatorKey ? Json(indicatorKey->toStdString()) : Json(nullptr);
    return j;
}

DrawingCommandPtr DrawingCommand::fromJson(const Json& map, const DrawingCommandRegistry& registry,
                                           const RepositoryEventSinkPtr& events) {
    if (!map.is_object()) throw JsonFieldError(std::string("Expected a map for a drawing, found ") + map.type_name());
    const auto name = map.find("className");
    if (name == map.end() || !name->is_string()) throw JsonFieldError("A drawing without a \"className\"");
    const QString className = QString::fromStdString(name->get<std::string>());
    DrawingCommandPtr command = registry.create(className);
    if (!command) throw JsonFieldError("UnimplementedError: no drawing class " + className.toStdString());

    // The points go into a local and are assigned to the drawing only after both flags have been
    // read.
    std::vector<DrawingPoint> points = readPoints(map);
    // The property pointers the registry's drawing started with are kept before readProperties
    // runs and are then handed to setFallbacks.
    const std::vector<PropertyPtr> defaults = command->properties;
    command->readProperties(map);
    command->setFallbacks(defaults);
    command->isLocked_ = requireBool(map, "isLocked");
    command->interactionStatus = readStatus(map);
    command->isVisible_ = requireBool(map, "isVisible");
    command->points = std::move(points);
    const auto path = map.find("anchorPath");
    // Unlike "points", a missing "anchorPath" raises.
    if (path == map.end()) throw JsonFieldError("Missing key \"anchorPath\"");
    command->anchorPath_ = AnchorPath::fromJson(*path, *command);
    command->indicatorKey = readIndicatorKey(map);
    // The event sink is attached last, after every stored field has been read.
    command->setEventSink(events);
    return command;
}

}  // namespace zt
