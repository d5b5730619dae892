#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "core/json/Json.h"
#include "models/addin/dynamic/DynamicObject.h"

namespace zt {

// One entry of the indicator catalogue: a script that runs over a chart's candles and draws on
// it. Its properties are what the script declares; they are never stored with the indicator
// but rebuilt from the code by the properties parser.
//
// JSON, keys in this order: "key", "name", "version", "code", "description", "author",
// "categories", "needOwnSpace". builtIn, editable and the properties are not written.
class Indicator : public DynamicObject {
public:
    Indicator() = default;

    bool builtIn = false;       // built-ins can be neither saved nor deleted
    QString key;                // identity; the name of the user's document
    QString name;
    QString version = QStringLiteral("1.0");
    QString code;               // the script
    QString description;
    QString author;
    bool editable = true;
    bool needOwnSpace = false;  // draws in a pane of its own below the candles
    QStringList categories;     // "technical", "oscillator" ...

    Json toJson() const override;
    // Every one of the eight keys is required with its type; JsonFieldError otherwise. The
    // result is editable, not built in, and has no properties.
    static std::shared_ptr<Indicator> fromJson(const Json& map);
};

using IndicatorPtr = std::shared_ptr<Indicator>;

}  // namespace zt
