#pragma once

#include <functional>

#include "l10n/AppLocalizations.h"
#include "models/addin/AddIn.h"

namespace zt {

class SettingsStore;

// The default add-in: the tree of drawing tools that the tools panel shows (pointer, lines,
// volume profile, position tools, measure, arrow, icon and the global drawing actions so far),
// the painters of their drawings and the
// classes of the drawings that documents store. Labels are taken in the active language at
// each call, so a change of language shows at the next tree.
class AddInDefault final : public AddIn {
public:
    using LanguageSource = std::function<const AppLocalizations&()>;

    // The tool labels follow the source's language (English without one). The icon tool's
    // dialog keeps its recent and favourite icons in the store (nothing without one); the store
    // outlives the add-in.
    explicit AddInDefault(LanguageSource language = {}, SettingsStore* settings = nullptr)
        : language_(std::move(language)), settings_(settings) {}

    ToolsNodeDefinition getToolsNodeDefinition() const override;
    std::vector<DrawingCommandPainterPtr> getPainters() const override;
    void registerDrawingCommands(DrawingCommandRegistry& registry) const override;

private:
    LanguageSource language_;
    SettingsStore* settings_;
};

}  // namespace zt
