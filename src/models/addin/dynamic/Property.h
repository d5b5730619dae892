#pragma once

#include <QString>
#include <memory>

#include "core/json/Json.h"
#include "models/addin/dynamic/AbstractValue.h"
#include "models/user_context/RepositoryEvent.h"

namespace zt {

// The editor groups of the properties.
namespace PropertyGroup {
inline constexpr const char* style = "style";        // looks
inline constexpr const char* settings = "settings";  // parameters of a computation
inline constexpr const char* options = "options";
}  // namespace PropertyGroup

class Property;
using PropertyPtr = std::shared_ptr<Property>;

// One named, typed, editable entry of a dynamic object. Editors change the value in place (or
// replace it) and then call notifyPropertyChanged, on which the chart view rebuilds.
//
// JSON, keys in this order: "name", "group", "subGroup", "description" (JSON text of the
// description), "valueClassName", "value" (the value's own object).
class Property {
public:
    // Raises std::invalid_argument for a missing value.
    Property(QString name, AbstractValuePtr value, QString group, QString description, QString subGroup = {});

    QString name;         // unique within an object, ignoring case
    QString group;        // "style", "settings", "options" or ""
    QString subGroup;     // "" when none
    QString description;  // help text of the editors

    const AbstractValuePtr& value() const { return value_; }
    // Raises std::invalid_argument for a missing value.
    void setValue(AbstractValuePtr value);
    // The value when it is of kind T (or a kind derived from it); none otherwise.
    template <typename T>
    std::shared_ptr<T> valueAs() const {
        return std::dynamic_pointer_cast<T>(value_);
    }

    Json toJson() const;
    // Reads "valueClassName", "name", the value, "group", "description" and "subGroup" (absent
    // or null: ""). Raises JsonFieldError when the property does not read.
    static PropertyPtr fromJson(const Json& map);

    // Same name, group and description, a copy of the value, no sub-group; posts where this one
    // posts.
    PropertyPtr copyWith() const;

    // Posts one propertyChanged event on the repository's event stream; nothing without a sink.
    void notifyPropertyChanged() const;
    const RepositoryEventSinkPtr& eventSink() const { return events_; }
    void setEventSink(RepositoryEventSinkPtr events) { events_ = std::move(events); }

private:
    AbstractValuePtr value_;
    RepositoryEventSinkPtr events_;
};

}  // namespace zt
