/*
 * Hosts the workspace's side bar and the stack of section views, or a no-connection screen in
 * their place. A selection in the side bar goes to the SectionsController, which calls back
 * through onActivateSection; each such pass ends in rebuild, which refreshes the side bar items,
 * shows the selected section's view (made once and cached by id in sectionViews_) and picks the
 * content by network state. Journal additions, renames and deletions edit the chart page's section
 * list directly and then rebuild. A network loss disconnects the broker and remembers it; a return
 * connects it again.
 */
#include "pages/workspace/SectionsSelectorWidget.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "pages/marketing/MarketingWPWidget.h"
#include "pages/workspace/SectionsController.h"
#include "presentation/network/NoConnectionState.h"
#include "presentation/ports/BrokerConnectionPort.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/side_bar/SideBar.h"
#include "presentation/widgets/side_bar/SideBarController.h"
#include "services/marketing/MarketingService.h"
#include "services/network/NetworkService.h"

namespace zt {

namespace {

constexpr IconData selectorTradingIcon{0xE6E1};    // show chart (this icon font has no candlestick)
constexpr IconData selectorJournalIcon{0xEF3E};    // analytics
constexpr IconData selectorSignalsIcon{0xE4FB};    // auto graph
constexpr IconData selectorEditIcon{0xE3C9};       // edit

// Scales the colour's own alpha instead of replacing it: alpha 0.5 with factor 0.3 gives 0.15.
QColor selectorAlpha(QColor color, double alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// Child entries are smaller and dimmer than top ones. With no icon size in the theme a top icon is
// 1.3 × 20 = 26 and a child one 0.8 × 16 = 12.8; with a theme size of 24 both start from it,
// giving 31.2 and 19.2.
SideBarItemStyle selectorItemStyle(const PanelThemeData& level2, const QColor& accent, bool child) {
    SideBarItemStyle style;
    const double iconBase = level2.iconTheme.size.value_or(child ? 16 : 20);
    style.height = child ? 20 : 25;
    style.iconSize = child ? 0.8 * iconBase : 1.3 * iconBase;
    style.textStyle = child ? level2.normal.withSize(12) : level2.normal;
    // Without an icon colour in the theme the icons take the panel's normal text colour.
    const QColor icon = level2.iconTheme.color ? toQColor(*level2.iconTheme.color) : level2.normal.qcolor();
    style.iconColor = child ? selectorAlpha(icon, 0.8) : icon;
    style.hoverColor = selectorAlpha(toQColor(level2.hover.color()), child ? 0.10 : 0.15);
    style.splashColor = selectorAlpha(accent, child ? 0.15 : 0.20);
    style.highlightColor = selectorAlpha(accent, child ? 0.08 : 0.10);
    const TextStyle selected = level2.hover.normal();
    style.selectedTextStyle = child ? selected.withSize(12) : selected;
    style.selectedIconColor = child ? selectorAlpha(selected.qcolor(), 0.9) : selected.qcolor();
    // A selected child keeps 80% of the accent's alpha; a selected top entry takes the accent as
    // it is.
    style.selectedBackgroundColor = child ? selectorAlpha(accent, 0.8) : accent;
    return style;
}

}  // namespace

// The side bar, its hooks and the section stack exist only when both the controller and the user
// context are given; without them only the network handling and the content switch run, and the
// section area stays empty.
SectionsSelectorWidget::SectionsSelectorWidget(Dependencies dependencies, QWidget* parent)
    : ThemedWidget(parent), deps_(std::move(dependencies)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sectionArea_ = new QWidget(this);
    sectionArea_->setObjectName(QStringLiteral("sectionArea"));
    if (deps_.sections && deps_.userContext) {
        sideBarController_ = std::make_unique<SideBarController>();
        const std::optional<QString>& current = deps_.sections->currentSectionId();
        const SectionContext* charting = findSectionContextForType(QLatin1String(SectionsController::chartingSectionType));
        // The initial selection is the current section, else the first charting section, else
        // none.
        if (current) sideBarController_->selectById(*current);
        else if (charting) sideBarController_->selectById(charting->id);
        // Every callback handed out goes through this guard and does nothing once the widget is
        // destroyed.
        QPointer<SectionsSelectorWidget> self(this);
        sideBarController_->onSelectionChanged = [self](const QString& id) {
            if (self) self->onSelectSection(id);
        };
        // This replaces any hook the controller had; the destructor clears it again.
        deps_.sections->onActivateSection = [self](const QString& id) {
            if (self) self->onActivateSection(id);
        };
        // A load brings new section objects, so the cached views of the old ones are deleted.
        connect(deps_.sections, &SectionsController::workspaceLoaded, this, &SectionsSelectorWidget::dropSectionViews);
        if (deps_.campaigns) {
            campaignSubscription_ = deps_.campaigns->listen([self](const MarketingCampaignEvent& event) {
                if (self) self->addCampaign(event);
            });
        }
        // Made before the first rebuild, which fills the side bar and the stack.
        buildBody();
    }
    startNetworkListening(deps_.network);
    rebuild();
}

SectionsSelectorWidget::~SectionsSelectorWidget() {
    // Listening stops first, so no network or campaign callback arrives during teardown.
    stopNetworkListening();
    campaignSubscription_.cancel();
    if (deps_.sections) deps_.sections->onActivateSection = nullptr;
    // The side bars (the shown one and one a new theme replaced) read the controller as they go.
    if (sectionArea_) qDeleteAll(sectionArea_->findChildren<SideBar*>(Qt::FindDirectChildrenOnly));
    sideBar_ = nullptr;
}

void SectionsSelectorWidget::buildBody() {
    auto* row = new QHBoxLayout(sectionArea_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The controller holds the items before the bar that reads it is made.
    sideBarController_->setItems(buildSideBarItems());
    sideBar_ = new SideBar(*sideBarController_, sideBarTheme(this), sideBarConfig(), deps_.clock);
    sideBar_->setObjectName(QStringLiteral("sectionsSideBar"));
    row->addWidget(sideBar_);
    sectionStack_ = new QStackedWidget();
    sectionStack_->setObjectName(QStringLiteral("sectionStack"));
    // Stretch 1 gives the stack all the width the side bar leaves.
    row->addWidget(sectionStack_, 1);
}

void SectionsSelectorWidget::appearanceChanged() {
    ThemedWidget::appearanceChanged();
    remakeSideBar();
}

void SectionsSelectorWidget::remakeSideBar() {
    if (!sideBar_) return;
    // The bar takes its look when it is made: a new theme makes a new bar.
    auto* row = static_cast<QHBoxLayout*>(sectionArea_->layout());
    SideBar* old = sideBar_;
    sideBar_ = new SideBar(*sideBarController_, sideBarTheme(this), sideBarConfig(), deps_.clock);
    sideBar_->setObjectName(QStringLiteral("sectionsSideBar"));
    delete row->replaceWidget(old, sideBar_);  // the old bar's layout item is ours to free
    // The old bar is hidden at once and deleted later from the event loop.
    old->hide();
    old->deleteLater();
    // The items are rebuilt so their labels resolve in the current theme scope.
    rebuildSideBar();
}

// Built from the level2 panel, the accent panel and the application theme around the given widget;
// when the level2 text colour is not valid the divider is gray at 0.3 alpha.
SideBarTheme SectionsSelectorWidget::sideBarTheme(const QWidget* context) {
    const PanelThemeData& level2 = ApplicationTheme::panelOf(context, PanelThemeLevel::level2);
    const PanelThemeData& accentPanel = ApplicationTheme::panelOf(context, PanelThemeLevel::accent);
    const ApplicationThemeData& app = ApplicationTheme::of(context);
    SideBarTheme theme;
    theme.animationDurationMs = 300;
    theme.animationCurve = QEasingCurve(QEasingCurve::OutCubic);
    theme.itemMargin = {8, 4};
    theme.itemPadding = {3, 2};
    theme.backgroundColor = level2.qbackground();
    theme.accentColor = accentPanel.qbackground();
    theme.dividerColor = selectorAlpha(level2.normal.qcolor().isValid() ? level2.normal.qcolor() : QColor(Qt::gray), 0.3);
    theme.headerColor = toQColor(app.backgroundColor);
    theme.cornerRadius = app.radius;
    theme.itemStyle = selectorItemStyle(level2, theme.accentColor, false);
    theme.childItemStyle = selectorItemStyle(level2, theme.accentColor, true);
    return theme;
}

SideBarConfig SectionsSelectorWidget::sideBarConfig() {
    return {.expandedWidth = 200, .collapsedWidth = 56, .breakpoint = 700, .headerImage = QStringLiteral("images/icon.svg")};
}

// Both lookups return the first non-null match, or null without a chart page; the raw pointer
// stays good only while the page keeps that section.
SectionContext* SectionsSelectorWidget::findSectionContext(const QString& id) const {
    const auto page = deps_.userContext().findPageContext<ChartPageContext>();
    if (!page) return nullptr;
    for (const SectionContextPtr& section : page->sectionsContexts)
        if (section && section->id == id) return section.get();
    return nullptr;
}

SectionContext* SectionsSelectorWidget::findSectionContextForType(const QString& type) const {
    const auto page = deps_.userContext().findPageContext<ChartPageContext>();
    if (!page) return nullptr;
    for (const SectionContextPtr& section : page->sectionsContexts)
        if (section && section->type == type) return section.get();
    return nullptr;
}

// Items come in a fixed order: trading when a charting section exists, the journal group always,
// then signals when a metrics section exists. The group's children are the journal sections in
// page order.
std::vector<SideBarItem> SectionsSelectorWidget::buildSideBarItems() {
    std::vector<SideBarItem> items;
    QPointer<SectionsSelectorWidget> self(this);
    if (const SectionContext* charting = findSectionContextForType(QLatin1String(SectionsController::chartingSectionType))) {
        items.push_back({.id = charting->id, .icon = selectorTradingIcon, .inactiveIcon = selectorTradingIcon,
                         .label = LocalizedText(TextId::sectionTrading).resolve(this)});
    }
    SideBarItem journals{.id = QLatin1String(journalGroupId), .icon = selectorJournalIcon,
                         .label = LocalizedText(TextId::sectionJournal).resolve(this)};
    journals.onAddChild = [self] {
        if (self) self->onAddTradingJournal();
    };
    journals.canAddChildren = true;
    journals.initiallyExpanded = true;
    journals.wrapView = deps_.wrapJournalEntry;
    if (const auto page = deps_.userContext().findPageContext<ChartPageContext>()) {
        for (const SectionContextPtr& section : page->sectionsContexts) {
            if (!section || section->type != QLatin1String("journal_section")) continue;
            const QString id = section->id;
            // A tap selects the entry, and the selection shows the journal: no tap action of its
            // own, so one tap saves and records the entry once.
            SideBarItem journal{.id = id, .label = section->displayName};
            // Renaming and deletion run as coroutines; each captures the id by value, not the
            // section, so a section removed meanwhile is simply not found.
            journal.onEdit = [self, id] {
                if (self) launch(self.data(), self->onEditJournal(id), QStringLiteral("Journal rename"));
            };
            journal.onDelete = [self, id] {
                if (self) launch(self.data(), self->onDeleteJournal(id), QStringLiteral("Journal deletion"));
            };
            journal.isEditable = true;
            journal.isDeletable = true;
            journals.children.push_back(std::move(journal));
        }
    }
    items.push_back(std::move(journals));
    if (const SectionContext* metrics = findSectionContextForType(QStringLiteral("metrics_section"))) {
        items.push_back({.id = metrics->id, .icon = selectorSignalsIcon, .inactiveIcon = selectorSignalsIcon,
                         .label = LocalizedText(TextId::sectionSignals).resolve(this)});
    }
    return items;
}

void SectionsSelectorWidget::onSelectSection(const QString& id) {
    // The switch happens at once; saving and the entering callback follow asynchronously.
    deps_.sections->showSection(id);
    launch(this, saveSelection(id), QStringLiteral("Section selection"));
}

// The callbacks are copied before the first await so the coroutine does not read deps_ after
// suspending; a failed save is logged and the entering callback still runs, but only while the
// widget lives.
QCoro::Task<void> SectionsSelectorWidget::saveSelection(QString id) {
    QPointer<SectionsSelectorWidget> self(this);
    const auto save = deps_.saveLocal;
    const auto enter = deps_.onEnterSection;
    if (save) {
        try {
            co_await save();
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Unable to save the workspace"));
        }
    }
    if (self && enter) enter(id);
}

void SectionsSelectorWidget::onActivateSection(const QString& id) {
    // Called by the controller after each switch, so the side bar follows switches made elsewhere
    // too, then the view is rebuilt.
    sideBarController_->selectById(id);
    rebuild();
}

void SectionsSelectorWidget::onAddTradingJournal() {
    const auto page = deps_.userContext().findPageContext<ChartPageContext>();
    if (!page) return;
    // A default-constructed journal context is appended to the page; the side bar lists it after
    // the rebuild.
    page->sectionsContexts.push_back(std::make_shared<JournalSectionContext>());
    rebuild();
}

DialogHostPort& SectionsSelectorWidget::dialogs() {
    // Without a given host a window host is made on the top-level window and kept in ownDialogs_,
    // replacing any made earlier.
    if (deps_.dialogs) return *deps_.dialogs;
    ownDialogs_ = std::make_unique<WindowDialogHost>(window());
    return *ownDialogs_;
}

QCoro::Task<void> SectionsSelectorWidget::onEditJournal(QString id) {
    QPointer<SectionsSelectorWidget> self(this);
    const auto page = deps_.userContext().findPageContext<ChartPageContext>();
    SectionContextPtr context;
    // The loop keeps the last section with the id, and the shared pointer keeps it alive while the
    // dialog is open.
    for (const SectionContextPtr& section : page ? page->sectionsContexts : std::vector<SectionContextPtr>{})
        if (section && section->id == id) context = section;
    if (!context) co_return;
    const std::optional<QString> name = co_await showTextFieldDialog(
        dialogs(), LocalizedText(TextId::journalRenameTitle), context->displayName,
        LocalizedText(TextId::journalRenameField), selectorEditIcon, LocalizedText(TextId::edit),
        LocalizedText(TextId::cancel));
    // A cancelled dialog leaves the name as it was.
    if (!name) co_return;
    // The rename is stored even if the widget went during the dialog; only the rebuild needs the
    // widget.
    context->displayName = *name;
    if (self) self->rebuild();
}

QCoro::Task<void> SectionsSelectorWidget::onDeleteJournal(QString id) {
    QPointer<SectionsSelectorWidget> self(this);
    YesNoDialogOptions question;
    question.text = LocalizedText(TextId::journalDeleteQuestion);
    const bool yes = co_await showYesNoDialog(dialogs(), LocalizedText(QString()), std::move(question));
    // Nothing happens on a no, or when the widget went while asking.
    if (!yes || !self) co_return;
    const auto page = self->deps_.userContext().findPageContext<ChartPageContext>();
    if (!page) co_return;
    // Every section with the id goes; null entries stay.
    std::erase_if(page->sectionsContexts, [&](const SectionContextPtr& section) { return section && section->id == id; });
    // The journal counts as shown when it is selected in the side bar or current in the
    // controller.
    const bool shown = self->sideBarController_->selectedId() == id || self->deps_.sections->currentSectionId() == id;
    // The cached view is taken out of the map and the stack and deleted later from the event loop.
    if (QPointer<QWidget> view = self->sectionViews_.take(id)) {
        self->sectionStack_->removeWidget(view);
        view->deleteLater();
    }
    const SectionContext* charting =
        self->findSectionContextForType(QLatin1String(SectionsController::chartingSectionType));
    // The shown journal gives way to the charting section through a real switch.
    if (shown && charting) self->deps_.sections->showSection(charting->id);
    else self->rebuild();
}

void SectionsSelectorWidget::addCampaign(const MarketingCampaignEvent& event) {
    QPointer<SectionsSelectorWidget> self(this);
    // Without the maker's site there is no post to show.
    const std::optional<QUrl> site = deps_.vendorSite ? deps_.vendorSite() : std::nullopt;
    if (!site) return;
    // Closing removes the side bar's first bottom widget, whichever it is, and rebuilds.
    auto* view = new MarketingWPWidget(event.campaign, *site, [self] {
        if (!self) return;
        self->sideBarController_->removeBottomWidgetAt(0);
        self->rebuild();
    }, deps_.campaignPosts);
    sideBarController_->addBottomWidget(view);
}

QWidget* SectionsSelectorWidget::currentSectionView() const {
    return sectionStack_ ? sectionStack_->currentWidget() : nullptr;
}

void SectionsSelectorWidget::dropSectionViews() {
    // At once: the charting section's view shares the section's docking tree with the one made
    // next, and a view kept until later would still act on the workspace that went.
    for (const QPointer<QWidget>& view : std::exchange(sectionViews_, {})) {
        if (!view) continue;
        sectionStack_->removeWidget(view);
        delete view.data();
    }
}

void SectionsSelectorWidget::rebuildSideBar() {
    // Without a controller, as when the constructor had no sections, nothing is rebuilt.
    if (sideBarController_) sideBarController_->setItems(buildSideBarItems());
}

void SectionsSelectorWidget::buildSections() {
    if (!sectionStack_) return;
    std::optional<QString> selected = sideBarController_->selectedId();
    // A section without a side bar entry (screener, watch lists) shows while it is current.
    const std::optional<QString>& current = deps_.sections->currentSectionId();
    // With the screener current and no side bar entry for it, the screener shows while the side
    // bar keeps its last selection; a current id whose context is gone is ignored.
    if (current && !sideBarController_->findItemById(*current) && findSectionContext(*current)) selected = current;
    QWidget* view = nullptr;
    if (selected) {
        // Views are made once per id and cached; a journal deletion or a workspace load drops
        // them.
        view = sectionViews_.value(*selected);
        if (!view) {
            if (const SectionContext* context = findSectionContext(*selected)) {
                // A given maker overrides the default mapping; otherwise the widget's own services
                // go into SectionViews::make.
                view = deps_.makeSectionView ? deps_.makeSectionView(*context)
                                             : SectionViews::make(*context, {deps_.userContext, &dialogs(),
                                                                                 deps_.chartingSectionView,
                                                                                 deps_.brokersService, deps_.clock,
                                                                                 deps_.icons, deps_.metrics,
                                                                                 deps_.vendorSite, deps_.openUrl,
                                                                                 deps_.dataAnalysis, deps_.assets});
                sectionViews_.insert(*selected, view);
                sectionStack_->addWidget(view);
            }
        }
    }
    // With no selection, or no context for it, the stack is hidden.
    if (view) {
        sectionStack_->setCurrentWidget(view);
        sectionStack_->show();
    } else {
        sectionStack_->hide();
    }
}

void SectionsSelectorWidget::rebuild() {
    // Usable means online and stable; the side bar and the view are refreshed either way, so they
    // are current when the network returns.
    const bool usable = deps_.network.isOnline() && deps_.network.isStable();
    if (sideBarController_) {
        rebuildSideBar();
        buildSections();
    }
    if (usable) {
        setContent(sectionArea_);
        return;
    }
    // An existing no-connection screen stays, so repeated rebuilds while offline keep the same
    // one.
    if (noConnection_) return;
    QPointer<SectionsSelectorWidget> self(this);
    setContent(new NoConnectionState([self] {
        if (self) self->onNetworkTryReconnect();
    }));
}

void SectionsSelectorWidget::setContent(QWidget* content) {
    if (content == content_) return;
    auto* box = static_cast<QVBoxLayout*>(layout());
    if (content_) {
        box->removeWidget(content_);
        // The section area is kept and only hidden, since it comes back when the network does.
        if (content_ == sectionArea_) {
            content_->hide();
        } else {
            // The retry button may be running its handler right now.
            content_->hide();
            content_->deleteLater();
        }
    }
    // Null when the new content is the section area, so the next offline rebuild makes a fresh
    // screen.
    noConnection_ = qobject_cast<NoConnectionState*>(content);
    content_ = content;
    content->setParent(this);
    box->addWidget(content);
    content->show();
}

void SectionsSelectorWidget::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    // Everything below runs on the first show only.
    if (firstFrameSeen_) return;
    firstFrameSeen_ = true;
    // Made before it stood in its theme scope: the bar and its labels take the scope's now.
    remakeSideBar();
    if (!deps_.onApplicationStarted) return;
    // After the first frame: once the event loop has painted it.
    QTimer::singleShot(0, this, [this, start = deps_.onApplicationStarted] {
        launch(this, start(), QStringLiteral("Application started"));
    });
}

void SectionsSelectorWidget::onNetworkDisconnected() {
    // A repeated loss neither disconnects again nor overwrites the remembered broker.
    if (networkStatus() == NetworkServiceStateStatus::disconnected) return;
    setNetworkStatus(NetworkServiceStateStatus::disconnected);
    // Remembered so a return of the network can connect the same broker again.
    rememberedBroker_ = deps_.brokers.currentBrokerId();
    launch(this, disconnectBroker(), QStringLiteral("Network disconnection"));
}

QCoro::Task<void> SectionsSelectorWidget::disconnectBroker() {
    QPointer<SectionsSelectorWidget> self(this);
    BrokerConnectionPort& brokers = deps_.brokers;
    try {
        co_await brokers.disconnectBroker();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Unable to disconnect the broker"));
    }
    // Rebuilds whether or not the disconnection failed.
    if (self) self->rebuild();
}

void SectionsSelectorWidget::onNetworkConnected() { launch(this, reconnect(), QStringLiteral("Network connection")); }

void SectionsSelectorWidget::onNetworkTryReconnect() { launch(this, reconnect(), QStringLiteral("Network reconnection")); }

QCoro::Task<void> SectionsSelectorWidget::reconnect() {
    QPointer<SectionsSelectorWidget> self(this);
    // When already connected or still offline nothing is connected, but the view is still rebuilt.
    if (networkStatus() != NetworkServiceStateStatus::connected && deps_.network.isOnline()) {
        BrokerConnectionPort& brokers = deps_.brokers;
        NetworkService& network = deps_.network;
        // With no remembered broker the id is empty, no broker is tried and the status becomes
        // connected.
        const QString brokerId = rememberedBroker_.value_or(QString());
        NetworkServiceStateStatus status = NetworkServiceStateStatus::connected;
        bool reconnected = false;
        if (!brokerId.isEmpty()) {
            try {
                co_await brokers.connectBroker(brokerId);
                reconnected = true;
            } catch (const std::exception& error) {
                // A failed connection keeps the status disconnected and the broker remembered, so
                // the next return tries again.
                status = NetworkServiceStateStatus::disconnected;
                LogService::error(error, QStringLiteral("Unable to reconnect the broker"));
            }
        }
        if (!self) co_return;
        // The network may have gone again while the broker was connecting: that loss stands,
        // and the broker waits for the next return.
        if (!network.isOnline()) {
            self->setNetworkStatus(NetworkServiceStateStatus::disconnected);
            if (reconnected) {
                // Set again in case a loss noticed while connecting remembered something else, so
                // the next return connects this broker.
                self->rememberedBroker_ = brokerId;
                co_await self->disconnectBroker();
            }
            co_return;
        }
        // Forgotten once connected; a later loss remembers it anew.
        if (reconnected) self->rememberedBroker_.reset();
        self->setNetworkStatus(status);
    }
    if (self) self->rebuild();
}

}  // namespace zt
