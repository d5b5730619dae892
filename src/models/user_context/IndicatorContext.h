#pragma once

#include <QString>
#include <memory>

#include "core/json/Json.h"
#include "models/addin/dynamic/DynamicObject.h"

namespace zt {

// One indicator placed on one chart: the catalogue key it stands for, copies of the
// indicator's author, name and version at the time it was placed, whether it runs, and the
// user's values for the properties the script declares (matched by name; a declared property
// without an entry here runs with its declared value).
//
// JSON, keys in this order: "properties", "key", "author", "name", "version", "isVisible".
class IndicatorContext : public DynamicObject {
public:
    // Visible, without properties.
    IndicatorContext(QString key = {}, QString author = {}, QString name = {}, QString version = {});

    QString key;
    QString author;
    QString name;
    QString version;
    bool isVisible = true;  // a hidden indicator stays on the chart but is not run

    Json toJson() const override;
    // Raises JsonFieldError when "key", "author", "name" or "version" is not text or the
    // visibility is not a boolean. The properties are tolerant: a missing list, or a value that
    // is not a list, reads as none (logged); a property that does not read is skipped (logged).
    // Documents of earlier builds keep the visibility under "visible"; it is read when
    // "isVisible" is absent.
    static std::shared_ptr<IndicatorContext> fromJson(const Json& map);
};

using IndicatorContextPtr = std::shared_ptr<IndicatorContext>;

}  // namespace zt
