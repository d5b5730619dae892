#pragma once

#include <QString>
#include <memory>
#include <string>

#include "core/json/Json.h"

namespace zt {

class AbstractValue;
using AbstractValuePtr = std::shared_ptr<AbstractValue>;

// The value of one editable property. Each kind names itself ("TextValue" ...), writes its own
// JSON object, reads it back through the kind's fromJson, and copies itself field by field.
// Values are changed in place by the editors and read by the painters.
class AbstractValue {
public:
    virtual ~AbstractValue() = default;

    virtual QString className() const = 0;
    virtual Json toJson() const = 0;
    // An independent value of the same kind with equal fields.
    virtual AbstractValuePtr copyWith() const = 0;

    // Same kind and same JSON form.
    bool equals(const AbstractValue& other) const;

    // The value of the kind named className read from its JSON object. Raises JsonFieldError
    // for a kind outside the fifteen, a missing key, a value of the wrong form or a name that is
    // not a member of its enumeration.
    static AbstractValuePtr fromJson(const QString& className, const Json& map);

protected:
    AbstractValue() = default;
    AbstractValue(const AbstractValue&) = default;
    AbstractValue& operator=(const AbstractValue&) = default;
};

// Some fields are stored as the JSON text of their value inside a JSON string: a text abc as
// "\"abc\"", true as "true", a missing bound as "null".
namespace JsonText {

Json encode(const Json& value);
// The value whose JSON text is stored under the key; JsonFieldError when the key is missing,
// does not hold text, or the text is not JSON.
Json decode(const Json& map, const std::string& key);

}  // namespace JsonText

}  // namespace zt
