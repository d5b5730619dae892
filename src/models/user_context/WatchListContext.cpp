/*
 * Reads and writes three user-context records as JSON: a named watch list of instruments, the list
 * of favourite indicator ids, and a named docking layout. Each type has a static fromJson that
 * builds a new object from a JSON map and a toJson that writes the same keys back. Watch list
 * symbols are read through the environment's instrument catalog; with no catalog the list reads
 * empty.
 */
#include "models/user_context/WatchListContext.h"

#include <algorithm>

#include "core/json/JsonRead.h"

namespace zt {

std::shared_ptr<WatchListContext> WatchListContext::fromJson(const Json& map, const UserContextEnvironment& environment) {
    auto list = std::make_shared<WatchListContext>();
    list->name = JsonRead::requiredTextOr(map, "name", QString());
    // With no instrument catalog the "symbols" key is not read at all, so the list keeps no
    // symbols.
    if (environment.instruments) {
        list->symbols = JsonRead::listOf<InstrumentPtr>(
            map, "symbols", [&](const Json& symbol) { return Instrument::fromJson(symbol, *environment.instruments); });
    }
    // Null entries and invalid instruments are removed after reading; toJson dereferences every
    // entry without a check.
    std::erase_if(list->symbols, [](const InstrumentPtr& symbol) { return !symbol || symbol->isInvalid(); });
    return list;
}

Json WatchListContext::toJson() const {
    Json symbolList = Json::array();
    for (const auto& symbol : symbols) symbolList.push_back(symbol->toJson());
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["symbols"] = std::move(symbolList);
    return j;
}

bool IndicatorFavoritesContext::isFavorite(const QString& id) const {
    return std::find(favoritesIndicators.begin(), favoritesIndicators.end(), id) != favoritesIndicators.end();
}

void IndicatorFavoritesContext::removeIndicator(const QString& id) {
    auto it = std::find(favoritesIndicators.begin(), favoritesIndicators.end(), id);
    // Only the first match is erased, so an id listed twice stays a favourite after one removal.
    if (it != favoritesIndicators.end()) favoritesIndicators.erase(it);
}

IndicatorFavoritesContext IndicatorFavoritesContext::fromJson(const Json& map) {
    const Json& list = JsonRead::required(map, "favoritesIndicators");
    // A present value that is not a list fails here, before any element is read.
    if (!list.is_array()) json_detail::fail("favoritesIndicators", "List", list);
    IndicatorFavoritesContext favorites;
    favorites.favoritesIndicators = JsonRead::readList<QString>(list, [](const Json& id) {
        // Each element is checked on its own, so one non-text id does not decide how the others
        // read.
        if (!id.is_string()) json_detail::fail("favoritesIndicators", "String", id);
        return QString::fromStdString(id.get<std::string>());
    });
    return favorites;
}

Json IndicatorFavoritesContext::toJson() const {
    Json ids = Json::array();
    for (const auto& id : favoritesIndicators) ids.push_back(id.toStdString());
    Json j = Json::object();
    j["favoritesIndicators"] = std::move(ids);
    return j;
}

std::shared_ptr<DockingLayoutContext> DockingLayoutContext::fromJson(const Json& map) {
    auto layout = std::make_shared<DockingLayoutContext>();
    layout->name = JsonRead::requireText(map, "name");
    layout->dockingLayout = JsonRead::requireText(map, "dockingLayout");
    return layout;
}

Json DockingLayoutContext::toJson() const {
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["dockingLayout"] = dockingLayout.toStdString();
    return j;
}

}  // namespace zt
