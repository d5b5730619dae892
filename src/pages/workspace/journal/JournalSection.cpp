#include "pages/workspace/journal/JournalSection.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "core/log/LogService.h"
#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "pages/workspace/journal/JournalEditableLayoutItemFactory.h"
#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"
#include "presentation/gadgets/JournalQueryCache.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/editable_layout/EditableLayout.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"
#include "services/data_analysis/DataAnalysisService.h"

namespace zt {

namespace {

// The journal section of that id; a new one under that id, appended to the chart page, when
// none has it (so the next look-up finds it rather than appending another).
std::shared_ptr<JournalSectionContext> journalSectionFind(UserContext& user, const QString& id) {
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

}  // namespace

JournalSection::JournalSection(QString sectionId, Dependencies dependencies, QWidget* parent)
    : ThemedWidget(parent), sectionId_(std::move(sectionId)), builders_(GadgetBuilders::journal()) {
    environment_.analysis = dependencies.analysis;
    environment_.clock = dependencies.clock;
    environment_.dialogs = &dependencies.dialogs;
    environment_.market = dependencies.market;
    environment_.account = dependencies.account;
    environment_.queries = std::make_shared<JournalQueryCache>();
    context_ = journalSectionFind(dependencies.userContext(), sectionId_);
    // An empty stored layout shows the defaults; the context takes them at the first change.
    items_ = context_->layoutItems.empty() ? JournalEditableLayoutItemFactory::defaultLayout() : context_->layoutItems;
    controller_ = std::make_unique<EditableLayoutController>(items_);
    controller_->setItemFactory(std::make_shared<JournalEditableLayoutItemFactory>(
        [self = QPointer<JournalSection>(this)]() -> const AppLocalizations& { return appLocalizationsOf(self); }));
    connect(controller_.get(), &EditableLayoutController::changed, this, &JournalSection::storeLayout);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    GadgetsContainer::BuildGadget buildGadget = [this](const EditableLayoutItemPtr& item, bool,
                                                       const std::shared_ptr<JournalSectionContext>& context) {
        return builders_.build(item, context, environment_);
    };
    gadgets_ = new GadgetsContainer(std::move(buildGadget), context_, *controller_, dependencies.dialogs,
                                    [this] { resetLayout(); });
    auto* panel = new PanelTheme(PanelThemeLevel::level1, gadgets_);
    panel->setAutoFillBackground(true);
    column->addWidget(panel);
    analyse();
    if (dependencies.brokerEvents) {
        QPointer<JournalSection> self(this);
        brokerSubscription_ = dependencies.brokerEvents->listen([self](const BrokersServiceEventType&) {
            if (self && self->isVisible()) self->analyse();
        });
    }
}

JournalSection::~JournalSection() {
    // The grid goes before the controller it listens to.
    disconnect(controller_.get(), nullptr, this, nullptr);
    delete gadgets_;
    gadgets_ = nullptr;
}

QString JournalSection::viewKey(const QString& sectionId) { return QStringLiteral("journal_section_") + sectionId; }

void JournalSection::resetLayout() {
    controller_->setItems(JournalEditableLayoutItemFactory::defaultLayout());
    analyse();
}

void JournalSection::analyse() {
    if (environment_.analysis) {
        try {
            environment_.analysis->analyse();
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Journal analysis"));
        }
    }
    ++analysisCount_;
    // The gadgets that follow the analysis follow the new one.
    for (auto* gadget : findChildren<GadgetStateDataAnalysisSupport*>()) gadget->buildContent();
}

void JournalSection::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    // The first analysis started with the section, before its gadgets were shown.
    if (!event->spontaneous() && shownBefore_) analyse();
    shownBefore_ = true;
}

void JournalSection::storeLayout() {
    // The context holds the grid's items from the first change on.
    context_->layoutItems = controller_->items();
    emit layoutStored();
}

}  // namespace zt
