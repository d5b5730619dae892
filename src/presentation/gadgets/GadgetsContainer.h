#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "models/user_context/EditableLayoutItem.h"
#include "presentation/theming/ThemedWidget.h"

class QHBoxLayout;

namespace zt {

class ClickableItem;
class DialogHostPort;
class EditableLayout;
class EditableLayoutController;
class JournalSectionContext;

// The journal's view: a toolbar over the editable grid of gadgets. The toolbar holds "Edit
// layout" ("Save layout" while editing), which flips the edit mode, "Add a gadget", which opens
// the catalogue in a 400 × 400 dialog that a click outside leaves open, and "Reset the layout",
// which puts the default layout back at once.
class GadgetsContainer : public ThemedWidget {
    Q_OBJECT
public:
    // The view of one item; the grid's edit mode is given and not used by the journal.
    using BuildGadget = std::function<QWidget*(const EditableLayoutItemPtr& item, bool editing,
                                               const std::shared_ptr<JournalSectionContext>& context)>;

    GadgetsContainer(BuildGadget buildGadget, std::shared_ptr<JournalSectionContext> context,
                     EditableLayoutController& controller, DialogHostPort& dialogs,
                     std::function<void()> onResetLayout, QWidget* parent = nullptr);
    ~GadgetsContainer() override;

    EditableLayout* layout() const { return layout_; }
    ClickableItem* editButton() const { return edit_; }
    ClickableItem* addButton() const { return add_; }
    ClickableItem* resetButton() const { return reset_; }

    // Opens the catalogue; completes when its dialog closes.
    static QCoro::Task<> showCreatePanel(QPointer<EditableLayoutController> controller, DialogHostPort& dialogs);

private:
    void rebuildToolbar();

    BuildGadget buildGadget_;
    std::shared_ptr<JournalSectionContext> context_;
    EditableLayoutController& controller_;
    DialogHostPort& dialogs_;
    std::function<void()> onResetLayout_;
    QHBoxLayout* toolbar_ = nullptr;
    ClickableItem* edit_ = nullptr;
    ClickableItem* add_ = nullptr;
    ClickableItem* reset_ = nullptr;
    EditableLayout* layout_ = nullptr;
    bool toolbarEditing_ = false;
};

}  // namespace zt
