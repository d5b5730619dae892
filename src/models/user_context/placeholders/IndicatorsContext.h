#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "models/user_context/placeholders/JsonPlaceholder.h"

namespace zt {

// An indicator placed on a chart, kept as its JSON object until the indicators engine reads it.
class IndicatorContext : public JsonPlaceholder {
public:
    explicit IndicatorContext(Json json) : JsonPlaceholder(std::move(json), "an indicator context") {}
    // A visible indicator without property overrides.
    IndicatorContext(const QString& key, const QString& author, const QString& name, const QString& version);

    // Raises JsonFieldError when the value is not an object.
    static std::shared_ptr<IndicatorContext> fromJson(const Json& map);

    QString key() const { return text("key"); }
    QString author() const { return text("author"); }
    QString name() const { return text("name"); }
    QString version() const { return text("version"); }
};

using IndicatorContextPtr = std::shared_ptr<IndicatorContext>;

// The indicators of one chart: {"contexts": [indicator context objects]}.
class IndicatorsContext {
public:
    std::vector<IndicatorContextPtr> contexts;

    // Raises JsonFieldError when the value is not an object or has no "contexts" list; an
    // indicator that does not read is logged and skipped.
    static IndicatorsContext fromJson(const Json& map);
    Json toJson() const;
};

}  // namespace zt
