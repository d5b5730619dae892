#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/drawing/Color.h"
#include "core/json/Json.h"
#include "models/user_context/BrokerContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContextEnvironment.h"

namespace zt {

// What the document carries beside the workspace: the version of the application that wrote
// it and the theme. The application owns both; the document only records them.
struct UserContextDocumentInfo {
    QString version;
    bool isDarkTheme = false;  // written "dark" or "white"
};

// The trader's persisted workspace: appearance and language, the workspace pages with their
// sections, and the account chosen at each broker. Stored as the document "user_context".
class UserContext {
public:
    std::vector<PageContextPtr> pagesContexts;
    QString locale = QStringLiteral("en");
    QString currency = QStringLiteral("USD");
    Color colorScheme = defaultColorScheme();
    std::vector<BrokerContextPtr> brokersContexts;

    // The purple accent, opaque 0xFF6E62E5.
    static Color defaultColorScheme();

    // The first page that is a T.
    template <typename T>
    std::shared_ptr<T> findPageContext() const {
        for (const auto& page : pagesContexts)
            if (auto match = std::dynamic_pointer_cast<T>(page)) return match;
        return nullptr;
    }

    // The first broker context of that broker.
    BrokerContextPtr findBrokerContext(const QString& brokerId) const;

    Json toJson(const UserContextDocumentInfo& info) const;

    // Raises JsonFieldError when the value is not an object or "version", "theme", "locale" or
    // "currency" is absent. A page or broker context that does not read is logged and skipped.
    // The version and theme read are given in info.
    static std::shared_ptr<UserContext> fromJson(const Json& map, const UserContextEnvironment& environment,
                                                 UserContextDocumentInfo* info = nullptr);
};

using UserContextPtr = std::shared_ptr<UserContext>;

}  // namespace zt
