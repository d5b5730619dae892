#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "models/addin/dynamic/Property.h"

namespace zt {

// An object with a list of named, typed, editable properties: drawings, drawing templates,
// indicator definitions and the indicators of a chart. The order of the list is the order of
// the editors, of the JSON and of findProperty's search.
//
// JSON: {"properties": [property, ...]}; subclasses add their own keys to the same map.
class DynamicObject {
public:
    DynamicObject() = default;
    virtual ~DynamicObject() = default;
    DynamicObject(const DynamicObject&) = delete;
    DynamicObject& operator=(const DynamicObject&) = delete;

    std::vector<PropertyPtr> properties;

    // Appends a property that posts where this object posts.
    PropertyPtr addProperty(QString name, AbstractValuePtr value, QString group, QString description,
                            QString subGroup = {});

    // The first property whose name equals the name ignoring case, of any kind; none when absent.
    PropertyPtr findProperty(const QString& name) const;
    // The same when its value is of kind T (or derived from it); a property of another kind
    // gives none and is logged.
    // A property missing or of another kind gives the fallback of that name, when there is one.
    template <typename T>
    PropertyPtr findProperty(const QString& name) const {
        PropertyPtr property = findProperty(name);
        if (property && property->valueAs<T>()) return property;
        if (property) logWrongKind(*property, QString::fromLatin1(T::kind));
        for (const auto& fallback : fallbacks_)
            if (fallback->name.compare(name, Qt::CaseInsensitive) == 0 && fallback->valueAs<T>()) return fallback;
        return nullptr;
    }
    // The value of findProperty<T>; none when absent or of another kind.
    template <typename T>
    std::shared_ptr<T> findValue(const QString& name) const {
        PropertyPtr property = findProperty<T>(name);
        return property ? property->valueAs<T>() : nullptr;
    }

    virtual Json toJson() const;

    // Replaces the properties with those stored under "properties". A property that does not
    // read is logged and skipped; an absent list reads as empty (logged). Raises JsonFieldError
    // when "properties" is not a list, so that the object is kept as it was stored.
    void readProperties(const Json& map);

    // What the typed look-ups fall back to where a stored property is missing or of another kind:
    // a drawing read from a damaged document still paints with its tool's defaults, while its
    // properties stay exactly those stored.
    void setFallbacks(std::vector<PropertyPtr> fallbacks) { fallbacks_ = std::move(fallbacks); }

    // Where notifyPropertyChanged of the properties posts: set on every property, present and
    // added later.
    const RepositoryEventSinkPtr& eventSink() const { return events_; }
    void setEventSink(RepositoryEventSinkPtr events);

private:
    std::vector<PropertyPtr> fallbacks_;
    static void logWrongKind(const Property& property, const QString& expectedKind);

    RepositoryEventSinkPtr events_;
};

}  // namespace zt
