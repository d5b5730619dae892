#pragma once

#include <functional>

#include "models/user_context/UserContext.h"
#include "services/repository/RepositoryStorage.h"

namespace zt {

// The storage of the document "user_context", the workspace.
class UserContextRepositoryStorage final : public TypedRepositoryStorage<UserContext> {
public:
    static constexpr const char* documentName = "user_context";

    struct Hooks {
        std::function<UserContextPtr()> createDefault;  // the default workspace
        UserContextEnvironment environment;              // what read objects need
        std::function<bool()> isDarkTheme;               // the theme written; light when none
        std::function<void(bool)> setDarkTheme;          // the theme read
    };

    UserContextRepositoryStorage(const RepositoryEnvironment& environment, Hooks hooks);

    // A usable workspace: at least one section with a non-empty list of chart views in which
    // every view has charts and every chart has panes. Raises DamagedDocumentError when a view
    // or chart is not an object or a chart has no list of panes.
    static bool hasUsableChartingViews(const Json& document);

protected:
    Check check(const QString& text, const Json& document) const override;
    // Also raises when the workspace read has no chart page.
    void decode(const Json& document) override;
    Json encode() const override;
    void resetValue() override;
    // Every charting section gets a current view, every view a shown chart and every chart its
    // price pane; a workspace without charting section gets one (logged when anything changed).
    void prepareForSave() override;
    QString invalidMessage() const override;
    QString decodeErrorPrefix() const override;

private:
    Hooks hooks_;
};

}  // namespace zt
