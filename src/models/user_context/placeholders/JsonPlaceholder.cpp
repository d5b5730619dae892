/*
 * Wraps a JSON object and reads text fields from it. text() returns an empty string for an absent
 * or non-text key, while requireText hands the check to JsonRead, which raises.
 */
#include "models/user_context/placeholders/JsonPlaceholder.h"

#include "core/json/JsonRead.h"

namespace zt {

JsonPlaceholder::JsonPlaceholder(Json json, const char* what) : json_(std::move(json)) {
    // The message names the caller's label and the type actually found.
    if (!json_.is_object())
        throw JsonFieldError(std::string("Expected a map for ") + what + ", found " + json_.type_name());
}

QString JsonPlaceholder::text(const std::string& key) const {
    auto it = json_.find(key);
    if (it == json_.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

void JsonPlaceholder::requireText(const std::string& key) const { JsonRead::requireText(json_, key); }

}  // namespace zt
