#pragma once

#include <QString>
#include <string>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/json/Json.h"

namespace zt {

// An object of a subsystem that is not part of the workspace model: it is kept as the JSON
// object it was read from and written back unchanged, so documents keep it whole until the
// subsystem that owns it reads it for real.
class JsonPlaceholder {
public:
    JsonPlaceholder() : json_(Json::object()) {}
    // Raises JsonFieldError when the value is not a JSON object.
    explicit JsonPlaceholder(Json json, const char* what);

    const Json& json() const { return json_; }
    Json toJson() const { return json_; }

protected:
    // The text under the key; "" when it is absent or not text.
    QString text(const std::string& key) const;
    void setText(const std::string& key, const QString& value) { json_[key] = value.toStdString(); }
    // Raises JsonFieldError unless the key holds text.
    void requireText(const std::string& key) const;

    Json json_;
};

}  // namespace zt
