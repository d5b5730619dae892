#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "models/instruments/Instrument.h"
#include "models/user_context/UserContextEnvironment.h"

namespace zt {

// A named list of instruments shown in the watch list panel.
struct WatchListContext {
    QString name;
    std::vector<InstrumentPtr> symbols;

    // {"name", "symbols"}: raises JsonFieldError when "name" is absent; a symbol that does not
    // read is logged and skipped, and symbols that read as Instrument::invalid() are dropped.
    static std::shared_ptr<WatchListContext> fromJson(const Json& map, const UserContextEnvironment& environment);
    Json toJson() const;
};

using WatchListContextPtr = std::shared_ptr<WatchListContext>;

// The favourite indicators: their ids.
struct IndicatorFavoritesContext {
    std::vector<QString> favoritesIndicators;

    bool isFavorite(const QString& id) const;
    // Removes the first occurrence.
    void removeIndicator(const QString& id);

    // {"favoritesIndicators": [texts]}: raises JsonFieldError when the value is not an object or
    // the list is absent or not a list; an element that is not text is logged and skipped.
    static IndicatorFavoritesContext fromJson(const Json& map);
    Json toJson() const;
};

// A docking layout saved under a name.
struct DockingLayoutContext {
    QString name;
    QString dockingLayout;  // layout text

    // {"name", "dockingLayout"}: raises JsonFieldError when either is absent or not text.
    static std::shared_ptr<DockingLayoutContext> fromJson(const Json& map);
    Json toJson() const;
};

using DockingLayoutContextPtr = std::shared_ptr<DockingLayoutContext>;

}  // namespace zt
