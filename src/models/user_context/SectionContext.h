#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

#include "core/json/Json.h"
#include "models/user_context/UserContextEnvironment.h"

namespace zt {

// A stored object of a kind this version does not know.
class UnsupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A section of the workspace. A plain section is valid and stores as "SectionContext".
class SectionContext {
public:
    // Type "", a new random id, display name "default".
    SectionContext();
    virtual ~SectionContext() = default;

    QString type;         // "charting_section", "journal_section", "metrics_section"; "" for a plain section
    QString id;           // a random (version 4) UUID
    QString displayName;  // "default"

    virtual QString className() const { return QStringLiteral("SectionContext"); }

    // Called by the sections controller on the section that becomes current and on the one
    // that stops being current. A plain section does nothing.
    virtual void onEnteringSection() {}
    virtual void onLeavingSection() {}

    // The common keys ("type", "id", "displayName", "className"), then the kind's own keys.
    Json toJson() const;

    static std::shared_ptr<SectionContext> fromJson(const Json& map, const UserContextEnvironment& environment);

protected:
    SectionContext(QString type, QString displayName);

    // Reads "type", "id" and "displayName". A section of an earlier form has no "type": its
    // "id" names the kind, and it gets a new id.
    void readCommonKeys(const Json& map);
    virtual void readOwnKeys(const Json&, const UserContextEnvironment&) {}
    virtual void writeOwnKeys(Json&) const {}
};

using SectionContextPtr = std::shared_ptr<SectionContext>;

// Reads a section of the kind its "className" names.
namespace SectionsContextFactory {
// Raises UnsupportedError "Unsupported page context" for an unknown "className", and
// JsonFieldError when a required key is absent.
SectionContextPtr fromJson(const Json& map, const UserContextEnvironment& environment);
}  // namespace SectionsContextFactory

}  // namespace zt
