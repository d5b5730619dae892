#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "models/user_context/SectionContext.h"
#include "models/user_context/UserContextEnvironment.h"

namespace zt {

// A page of the workspace with its sections in display order.
class PageContext {
public:
    virtual ~PageContext() = default;

    std::vector<SectionContextPtr> sectionsContexts;

    virtual QString className() const = 0;

    // The first section that is a T.
    template <typename T>
    std::shared_ptr<T> findSectionContext() const {
        for (const auto& section : sectionsContexts)
            if (auto match = std::dynamic_pointer_cast<T>(section)) return match;
        return nullptr;
    }

    // {"className", "sectionsContexts"}.
    Json toJson() const;

protected:
    // A section that does not read is logged and skipped; its siblings are kept.
    void readSections(const Json& map, const UserContextEnvironment& environment);
};

using PageContextPtr = std::shared_ptr<PageContext>;

// The chart workspace page, which holds all sections.
class ChartPageContext : public PageContext {
public:
    QString className() const override { return QStringLiteral("ChartPageContext"); }

    // Raises UnsupportedError "Unsupported page context" unless "className" is "ChartPageContext".
    static std::shared_ptr<ChartPageContext> fromJson(const Json& map, const UserContextEnvironment& environment);
};

// Reads a page of the kind its "className" names.
namespace PagesContextFactory {
PageContextPtr fromJson(const Json& map, const UserContextEnvironment& environment);
}  // namespace PagesContextFactory

}  // namespace zt
