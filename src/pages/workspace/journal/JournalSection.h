#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "presentation/theming/ThemedWidget.h"

class QHBoxLayout;

namespace zt {

class ClickableItem;
class DialogHostPort;
class EditableLayout;
class EditableLayoutController;
class JournalSectionContext;
class UserContext;

// The journal's gadgets on the editable grid, with the edit, add and reset buttons. The edit
// button flips edit mode; the add button opens the catalogue in a 400 × 400 dialog that a click
// outside leaves open.
class GadgetsContainer : public ThemedWidget {
    Q_OBJECT
public:
    GadgetsContainer(EditableLayoutController& controller, DialogHostPort& dialogs, std::function<void()> onReset,
                     QWidget* parent = nullptr);
    ~GadgetsContainer() override;

    EditableLayout* layout() const { return layout_; }
    ClickableItem* editButton() const { return edit_; }
    ClickableItem* addButton() const { return add_; }
    ClickableItem* resetButton() const { return reset_; }

    // Opens the catalogue; completes when its dialog closes.
    static QCoro::Task<> showCreatePanel(QPointer<EditableLayoutController> controller, DialogHostPort& dialogs);

private:
    void rebuildToolbar();

    EditableLayoutController& controller_;
    DialogHostPort& dialogs_;
    std::function<void()> onReset_;
    QHBoxLayout* toolbar_ = nullptr;
    ClickableItem* edit_ = nullptr;
    ClickableItem* add_ = nullptr;
    ClickableItem* reset_ = nullptr;
    EditableLayout* layout_ = nullptr;
};

// One journal of the workspace. It finds its section context by id among the chart page's
// sections (appending a new one when none has it) and keeps the gadgets' list in it: an empty
// list is given the default gadgets, and every change of the grid is written there.
class JournalSection : public ThemedWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<UserContext&()> userContext;
        DialogHostPort& dialogs;
    };

    JournalSection(QString sectionId, Dependencies dependencies, QWidget* parent = nullptr);
    ~JournalSection() override;

    // The key of a journal's view: "journal_section_" and the id.
    static QString viewKey(const QString& sectionId);

    const std::shared_ptr<JournalSectionContext>& context() const { return context_; }
    EditableLayoutController& controller() const { return *controller_; }
    GadgetsContainer* gadgets() const { return gadgets_; }

    // Puts the default gadgets back at once.
    void resetLayout();

signals:
    // The section context holds the grid as it is now.
    void layoutStored();

private:
    void storeLayout();

    std::shared_ptr<JournalSectionContext> context_;
    std::unique_ptr<EditableLayoutController> controller_;
    GadgetsContainer* gadgets_ = nullptr;
};

}  // namespace zt
