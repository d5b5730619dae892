/*
 * Lays out a journal section's gadget grid under a toolbar and ties both to an
 * EditableLayoutController. The grid builds each item's widget through the buildGadget callback,
 * passing whether the controller is editing, and frames each item with a level-1 panel box. The
 * toolbar is rebuilt whenever the editing flag changes. It holds a toggle between edit and save,
 * an add button only when the controller has an item factory, and a reset button that calls the
 * owner's callback. Adding opens a create panel in a dialog from a coroutine.
 */
#include "presentation/gadgets/GadgetsContainer.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "presentation/gadgets/GadgetTexts.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/editable_layout/EditableItemCreatePanel.h"
#include "presentation/widgets/editable_layout/EditableLayout.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"

namespace zt {

namespace {

constexpr IconData gadgetsCustomizeIcon{0xE99B};
constexpr IconData gadgetsRestartIcon{0xF053};
constexpr double gadgetsCreateDialogSize = 400;

// Builds a toolbar icon button with a localized tooltip; the tap position is ignored.
ClickableItem* gadgetsIconButton(IconData icon, const ThreeLanguageText& tooltip, std::function<void()> onTap) {
    ClickableItemOptions options;
    options.leftIcon = icon;
    options.iconSize = 16;
    options.paddingh = 4;
    options.tooltip = LocalizedText(tooltip);
    options.onTap = [onTap = std::move(onTap)](QPointF) { onTap(); };
    return new ClickableItem(std::move(options));
}

}  // namespace

GadgetsContainer::GadgetsContainer(BuildGadget buildGadget, std::shared_ptr<JournalSectionContext> context,
                                   EditableLayoutController& controller, DialogHostPort& dialogs,
                                   std::function<void()> onResetLayout, QWidget* parent)
    : ThemedWidget(parent), buildGadget_(std::move(buildGadget)), context_(std::move(context)),
      controller_(controller), dialogs_(dialogs), onResetLayout_(std::move(onResetLayout)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(ApplicationTheme::of(this).gap));
    toolbar_ = new QHBoxLayout();
    toolbar_->setContentsMargins(0, 0, 0, 0);
    toolbar_->setSpacing(static_cast<int>(ApplicationTheme::of(this).gap));
    // The stretch starts at index 0 and the buttons are inserted before it, so they line up on the
    // left.
    toolbar_->addStretch(1);
    column->addLayout(toolbar_);

    // Through the QPointer, a deleted controller reads as not editing instead of being
    // dereferenced.
    QPointer<EditableLayoutController> guard(&controller_);
    EditableLayout::ItemBuilder itemBuilder = [this, guard](QWidget*, const EditableLayoutItemPtr& item) -> QWidget* {
        // Without a builder, every item becomes an empty widget.
        if (!buildGadget_) return new QWidget();
        return buildGadget_(item, guard && guard->isEditing(), context_);
    };
    // The themes are read once per decoration and captured by value, so painting uses the theme
    // that was current when the decoration was built.
    EditableLayout::DecorationBuilder decorationBuilder = [](QWidget* context, const EditableLayoutItemPtr&) {
        const PanelThemeData panel = ApplicationTheme::panelOrLevel(context, PanelThemeLevel::level1);
        const ApplicationThemeData application = ApplicationTheme::of(context);
        return EditableItemDecoration([panel, application](QPainter& painter, const QRectF& rect) {
            paintPanelBox(painter, rect, panel, application);
        });
    };
    layout_ = new EditableLayout(controller_, std::move(itemBuilder), std::move(decorationBuilder));
    auto* grid = new PanelTheme(PanelThemeLevel::level1, layout_);
    column->addWidget(grid, 1);
    // The controller reports other changes too; the toolbar is rebuilt only when the mode differs
    // from the one it was built for.
    connect(&controller_, &EditableLayoutController::changed, this, [this] {
        if (toolbarEditing_ != controller_.isEditing()) rebuildToolbar();
    });
    rebuildToolbar();
}

GadgetsContainer::~GadgetsContainer() {
    // The grid tells the controller's listeners once as it goes; this container is no longer one.
    disconnect(&controller_, nullptr, this, nullptr);
    delete layout_;
}

void GadgetsContainer::rebuildToolbar() {
    // Old buttons are hidden now and deleted later, because this can run inside the edit button's
    // own tap, whose setEditing call leads here.
    for (ClickableItem* button : {edit_, add_, reset_}) {
        if (!button) continue;
        button->hide();
        button->deleteLater();
    }
    toolbarEditing_ = controller_.isEditing();
    QPointer<EditableLayoutController> controller(&controller_);
    ClickableItemOptions edit;
    edit.text = LocalizedText(toolbarEditing_ ? GadgetTexts::saveLayout : GadgetTexts::editLayout);
    edit.rightIcon = gadgetsCustomizeIcon;
    edit.iconSize = 16;
    edit.paddingh = 6;
    edit.onTap = [controller](QPointF) {
        if (controller) controller->setEditing(!controller->isEditing());
    };
    edit_ = new ClickableItem(std::move(edit));
    // The insertion index puts edit at 0, add at 1 when present, and reset next; without a
    // factory, reset goes to 1.
    int at = 0;
    toolbar_->insertWidget(at++, edit_);
    add_ = nullptr;
    if (controller_.itemFactory()) {
        DialogHostPort* dialogs = &dialogs_;
        add_ = gadgetsIconButton(Icons::add, GadgetTexts::addGadget, [this, controller, dialogs] {
            // The dialog runs as a coroutine, so the controller travels as a QPointer in case it
            // is gone before the dialog ends.
            launch(this, showCreatePanel(controller, *dialogs), QStringLiteral("Journal gadget catalogue"));
        });
        toolbar_->insertWidget(at++, add_);
    }
    reset_ = gadgetsIconButton(gadgetsRestartIcon, GadgetTexts::resetLayout, [this] {
        if (onResetLayout_) onResetLayout_();
    });
    toolbar_->insertWidget(at, reset_);
}

QCoro::Task<> GadgetsContainer::showCreatePanel(QPointer<EditableLayoutController> controller,
                                                DialogHostPort& dialogs) {
    // The controller may already be deleted when the coroutine starts.
    if (!controller) co_return;
    auto onAdd = [controller](EditableLayoutItemPtr item) {
        // Checked again on each add, because the panel can outlive the controller.
        if (controller) controller->addItem(item);
    };
    auto* panel = new EditableItemCreatePanel(controller->itemFactory(), std::move(onAdd), {});
    QPointer<EditableItemCreatePanel> guard(panel);
    // The panel asks its dialog to close.
    auto onClose = [guard] {
        if (!guard) return;
        // Nothing happens when the panel has no hosting dialog.
        if (ExtendedDialog* dialog = ExtendedDialog::of(guard)) dialog->dismiss();
    };
    panel->setOnClose(std::move(onClose));
    ExtendedDialogOptions options;
    options.width = gadgetsCreateDialogSize;
    options.height = gadgetsCreateDialogSize;
    options.wrapContent = false;
    // Only the panel's own close request closes the dialog; a tap outside it does not.
    options.barrierDismissible = false;
    co_await showExtendedDialog(dialogs, panel, std::move(options));
}

}  // namespace zt
