#pragma once

#include <QVariant>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "models/addin/drawing/DrawingCommand.h"
#include "models/addin/dynamic/DynamicObjectTemplate.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"

namespace zt {

class AppLocalizations;
class ChartingSectionContext;
class DialogHostPort;

// The drawing templates of the charting section as the drawing toolbar and the drawing panel
// offer them: one menu, one name dialog, one set of rules.
class DrawingTemplates {
public:
    DrawingTemplates() = delete;

    static constexpr const char* dividerValue = "---";

    // "Save as...", the divider, then every template of the section, of every drawing class,
    // each with a delete icon that hands the template to onDelete.
    static std::vector<DropdownMenuItem> menuEntries(const AppLocalizations& texts,
                                                     const ChartingSectionContext* section,
                                                     std::function<void(DynamicObjectTemplatePtr)> onDelete);

    // What a menu choice asks.
    enum class Choice { saveAs, divider, template_ };
    static Choice choiceOf(const QVariant& value, const AppLocalizations& texts);

    // Applies the template of that name saved from the drawing's class. A name with no template
    // for that class (one saved from another class) applies nothing and is logged.
    static bool apply(const ChartingSectionContext& section, DrawingCommand& drawing, const QString& name);

    // Asks a name and saves the drawing's template under it, unless the dialog is cancelled, the
    // name is blank, or the class has a template of that name ("Unable to save"). True when a
    // template was stored.
    static QCoro::Task<bool> save(DialogHostPort& dialogs, const AppLocalizations& texts,
                                  std::shared_ptr<ChartingSectionContext> section, DrawingCommandPtr drawing);

    // Asks first; true when the template was removed.
    static QCoro::Task<bool> remove(DialogHostPort& dialogs, const AppLocalizations& texts,
                                    std::shared_ptr<ChartingSectionContext> section, DynamicObjectTemplatePtr target);
};

}  // namespace zt
