/*
 * Serves the drawing toolbar's template menu: it builds the entries (save as, a divider, then the
 * section's templates), tells which kind a chosen value is, and applies, saves and deletes
 * templates. Saving and deleting are coroutines that wait on dialogs from the given host and
 * return whether the section's list was changed; applying returns whether a matching template was
 * found.
 */
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingTemplates.h"

#include "core/log/LogService.h"
#include "l10n/AppLocalizations.h"
#include "models/user_context/ChartingSectionContext.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbar.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbarTexts.h"

namespace zt {

std::vector<DropdownMenuItem> DrawingTemplates::menuEntries(const AppLocalizations& texts,
                                                            const ChartingSectionContext* section,
                                                            std::function<void(DynamicObjectTemplatePtr)> onDelete) {
    std::vector<DropdownMenuItem> entries;
    const QString saveAs = texts.text(TextId::saveAs);
    DropdownMenuItem first;
    // choiceOf recognises this entry by comparing the chosen value with the same localized text.
    first.value = saveAs;
    first.text = saveAs;
    entries.push_back(first);
    DropdownMenuItem divider;
    divider.value = QString::fromLatin1(dividerValue);
    divider.divider = true;
    entries.push_back(divider);
    // Without a section the menu holds only the save-as entry and the divider.
    if (!section) return entries;
    for (const DynamicObjectTemplatePtr& t : section->templates) {
        DropdownMenuItem entry;
        entry.value = t->name();
        entry.text = t->name();
        entry.trailingIcon = DrawingToolbar::deleteIcon;
        // The entry holds the template weakly: if it is gone when the icon is tapped, or there is
        // no onDelete, the tap does nothing.
        entry.onTrailingTap = [onDelete, weak = std::weak_ptr<DynamicObjectTemplate>(t)] {
            if (const auto target = weak.lock(); target && onDelete) onDelete(target);
        };
        entries.push_back(std::move(entry));
    }
    return entries;
}

DrawingTemplates::Choice DrawingTemplates::choiceOf(const QVariant& value, const AppLocalizations& texts) {
    const QString chosen = value.toString();
    if (chosen == texts.text(TextId::saveAs)) return Choice::saveAs;
    if (chosen == QLatin1String(dividerValue)) return Choice::divider;
    // Any other value, a template's name included, is read as a template choice.
    return Choice::template_;
}

bool DrawingTemplates::apply(const ChartingSectionContext& section, DrawingCommand& drawing, const QString& name) {
    // Looked up by the drawing's class name and the template name, so only a template of the same
    // class applies.
    const DynamicObjectTemplatePtr found = section.findTemplate(drawing.className(), name);
    if (!found) {
        LogService::error(QStringLiteral("No template \"%1\" for %2: nothing is applied").arg(name, drawing.className()));
        return false;
    }
    found->apply(drawing);
    return true;
}

QCoro::Task<bool> DrawingTemplates::save(DialogHostPort& dialogs, const AppLocalizations& texts,
                                         std::shared_ptr<ChartingSectionContext> section, DrawingCommandPtr drawing) {
    if (!section || !drawing) co_return false;
    const std::optional<QString> answer = co_await showTextFieldDialog(
        dialogs, DrawingToolbarTexts::provideName.in(texts), QString(), DrawingToolbarTexts::templateName.in(texts),
        DrawingToolbar::edit, texts.text(TextId::save), texts.text(TextId::cancel));
    if (!answer) co_return false;
    // Surrounding spaces are dropped; a name of only spaces saves nothing.
    const QString name = answer->trimmed();
    if (name.isEmpty()) co_return false;
    // A name already used for this class is refused with a notice; the same name may exist for
    // another class.
    if (section->findTemplate(drawing->className(), name)) {
        co_await showOkDialog(dialogs, texts.text(TextId::unableToSave), texts.text(TextId::nameAlreadyUsed));
        co_return false;
    }
    // Appended to the section's list, made from the drawing under the trimmed name.
    section->templates.push_back(DynamicObjectTemplate::fromDynamicObject(*drawing, name));
    co_return true;
}

QCoro::Task<bool> DrawingTemplates::remove(DialogHostPort& dialogs, const AppLocalizations& texts,
                                           std::shared_ptr<ChartingSectionContext> section,
                                           DynamicObjectTemplatePtr target) {
    const bool yes = co_await showYesNoDialog(dialogs, DrawingToolbarTexts::deleteTemplateQuestion.in(texts));
    // A declined question or a missing section leaves the list unchanged.
    if (!yes || !section) co_return false;
    // Removes every entry equal to the target pointer; true is returned even when none was there.
    std::erase(section->templates, target);
    co_return true;
}

}  // namespace zt
