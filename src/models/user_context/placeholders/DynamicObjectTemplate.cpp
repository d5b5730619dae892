/*
 * Builds a template from a JSON object and rejects it unless the base accepts it as an object and
 * both "name" and "targetClassName" hold text.
 */
#include "models/user_context/placeholders/DynamicObjectTemplate.h"

namespace zt {

DynamicObjectTemplate::DynamicObjectTemplate(Json json) : JsonPlaceholder(std::move(json), "a template") {
    requireText("name");
    requireText("targetClassName");
}

std::shared_ptr<DynamicObjectTemplate> DynamicObjectTemplate::fromJson(const Json& map) {
    return std::make_shared<DynamicObjectTemplate>(map);
}

}  // namespace zt
