#include "pages/workspace/journal/JournalSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "pages/workspace/journal/JournalEditableLayoutItemFactory.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/editable_layout/EditableItemCreatePanel.h"
#include "presentation/widgets/editable_layout/EditableLayout.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"

namespace zt {

namespace {

constexpr IconData journalEditIcon{0xE3C9};
constexpr IconData journalDoneIcon{0xE5CA};
constexpr IconData journalResetIcon{0xE5D5};
constexpr double journalCreateDialogSize = 400;

// The journal section of that id, appended to the chart page when none has it.
std::shared_ptr<JournalSectionContext> findOrAddJournal(UserContext& user, const QString& id) {
    auto page = user.findPageContext<ChartPageContext>();
    if (!page) {
        page = std::make_shared<ChartPageContext>();
        user.pagesContexts.push_back(page);
    }
    for (const SectionContextPtr& section : page->sectionsContexts)
        if (auto journal = std::dynamic_pointer_cast<JournalSectionContext>(section); journal && journal->id == id)
            return journal;
    auto journal = std::make_shared<JournalSectionContext>();
    journal->id = id;
    page->sectionsContexts.push_back(journal);
    return journal;
}

// The name of the gadget an item shows; its type when the catalogue has no such gadget.
QString journalGadgetName(const EditableLayoutItem& item, const AppLocalizations& texts) {
    for (const JournalGadget& gadget : JournalEditableLayoutItemFactory::catalogue()) {
        const std::optional<QString> parameter =
            gadget.parameter ? std::optional<QString>(QString::fromLatin1(gadget.parameter)) : std::nullopt;
        if (item.type == QLatin1String(gadget.type) && item.parameter == parameter) return gadget.name.in(texts);
    }
    return item.type;
}

ClickableItem* journalToolButton(IconData icon, std::function<void()> onTap) {
    ClickableItemOptions options;
    options.leftIcon = icon;
    options.iconSize = 16;
    options.paddingh = 4;
    options.onTap = [onTap = std::move(onTap)](QPointF) { onTap(); };
    return new ClickableItem(std::move(options));
}

}  // namespace

GadgetsContainer::GadgetsContainer(EditableLayoutController& controller, DialogHostPort& dialogs,
                                   std::function<void()> onReset, QWidget* parent)
    : ThemedWidget(parent), controller_(controller), dialogs_(dialogs), onReset_(std::move(onReset)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(ApplicationTheme::of(this).gap));
    toolbar_ = new QHBoxLayout();
    toolbar_->setContentsMargins(0, 0, 0, 0);
    toolbar_->addStretch(1);
    column->addLayout(toolbar_);

    EditableLayout::ItemBuilder itemBuilder = [](QWidget* context, const EditableLayoutItemPtr& item) -> QWidget* {
        // Until the gadgets exist each shows its name, below the place of the edit header.
        auto* gadget = new QWidget();
        auto* box = new QVBoxLayout(gadget);
        box->setContentsMargins(4, EditableLayoutSettings::headerHeight, 4, 0);
        auto* name = new TextView(journalGadgetName(*item, appLocalizationsOf(context)), TextView::panelNormal());
        name->setAlignment(Qt::AlignCenter);
        box->addWidget(name, 1);
        return gadget;
    };
    EditableLayout::DecorationBuilder decorationBuilder = [](QWidget* context, const EditableLayoutItemPtr&) {
        const PanelThemeData panel = ApplicationTheme::panelOf(context, PanelThemeLevel::level2);
        const ApplicationThemeData application = ApplicationTheme::of(context);
        return EditableItemDecoration([panel, application](QPainter& painter, const QRectF& rect) {
            paintPanelBox(painter, rect, panel, application);
        });
    };
    layout_ = new EditableLayout(controller_, std::move(itemBuilder), std::move(decorationBuilder));
    column->addWidget(layout_, 1);
    connect(&controller_, &EditableLayoutController::changed, this, &GadgetsContainer::rebuildToolbar);
    rebuildToolbar();
}

GadgetsContainer::~GadgetsContainer() {
    // The grid tells the controller's listeners once as it goes; this container is no longer one.
    disconnect(&controller_, nullptr, this, nullptr);
    delete layout_;
}

void GadgetsContainer::rebuildToolbar() {
    for (ClickableItem* button : {edit_, add_, reset_}) {
        if (!button) continue;
        button->hide();
        button->deleteLater();
    }
    QPointer<EditableLayoutController> controller(&controller_);
    edit_ = journalToolButton(controller_.isEditing() ? journalDoneIcon : journalEditIcon, [controller] {
        if (controller) controller->setEditing(!controller->isEditing());
    });
    DialogHostPort* dialogs = &dialogs_;
    add_ = journalToolButton(Icons::add, [this, controller, dialogs] {
        launch(this, showCreatePanel(controller, *dialogs), QStringLiteral("Journal gadget catalogue"));
    });
    reset_ = journalToolButton(journalResetIcon, [this] {
        if (onReset_) onReset_();
    });
    toolbar_->insertWidget(0, reset_);
    toolbar_->insertWidget(0, add_);
    toolbar_->insertWidget(0, edit_);
}

QCoro::Task<> GadgetsContainer::showCreatePanel(QPointer<EditableLayoutController> controller,
                                                DialogHostPort& dialogs) {
    if (!controller) co_return;
    auto onAdd = [controller](EditableLayoutItemPtr item) {
        if (controller) controller->addItem(item);
    };
    auto* panel = new EditableItemCreatePanel(controller->itemFactory(), std::move(onAdd), {});
    QPointer<EditableItemCreatePanel> guard(panel);
    // The panel asks its dialog to close.
    auto onClose = [guard] {
        if (!guard) return;
        if (ExtendedDialog* dialog = ExtendedDialog::of(guard)) dialog->dismiss();
    };
    panel->setOnClose(std::move(onClose));
    ExtendedDialogOptions options;
    options.width = journalCreateDialogSize;
    options.height = journalCreateDialogSize;
    options.wrapContent = false;
    options.barrierDismissible = false;
    co_await showExtendedDialog(dialogs, panel, std::move(options));
}

JournalSection::JournalSection(QString sectionId, Dependencies dependencies, QWidget* parent) : ThemedWidget(parent) {
    context_ = findOrAddJournal(dependencies.userContext(), sectionId);
    if (context_->layoutItems.empty()) context_->layoutItems = JournalEditableLayoutItemFactory::defaultLayout();
    controller_ = std::make_unique<EditableLayoutController>(context_->layoutItems);
    controller_->setItemFactory(std::make_shared<JournalEditableLayoutItemFactory>(
        [self = QPointer<JournalSection>(this)]() -> const AppLocalizations& { return appLocalizationsOf(self); }));
    connect(controller_.get(), &EditableLayoutController::changed, this, &JournalSection::storeLayout);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    gadgets_ = new GadgetsContainer(*controller_, dependencies.dialogs, [this] { resetLayout(); });
    auto* panel = new PanelTheme(PanelThemeLevel::level1, gadgets_);
    panel->setAutoFillBackground(true);
    column->addWidget(panel);
}

JournalSection::~JournalSection() {
    // The grid goes before the controller it listens to.
    disconnect(controller_.get(), nullptr, this, nullptr);
    delete gadgets_;
    gadgets_ = nullptr;
}

QString JournalSection::viewKey(const QString& sectionId) { return QStringLiteral("journal_section_") + sectionId; }

void JournalSection::resetLayout() { controller_->setItems(JournalEditableLayoutItemFactory::defaultLayout()); }

void JournalSection::storeLayout() {
    // The controller works on the context's own list; a reset gave it new items in place.
    emit layoutStored();
}

}  // namespace zt
