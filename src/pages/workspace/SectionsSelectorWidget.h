#pragma once

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "pages/marketing/MarketingWPWidget.h"
#include "pages/workspace/SectionViews.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/side_bar/SideBarItem.h"
#include "presentation/widgets/side_bar/SideBarTheme.h"
#include "services/network/NetworkServiceStateMixin.h"

class QStackedWidget;

namespace zt {

class BrokerConnectionPort;
class AssetsService;
class BrokersService;
class DataAnalysisService;
class TradingIconsService;
class DialogHostPort;
class MetricsProvider;
class NetworkService;
class NoConnectionState;
class SectionContext;
class SectionsController;
class SideBar;
class SideBarController;
class UserContext;
struct MarketingCampaignEvent;

// The body of the workspace page: the side bar of the sections ("Trading", the journals,
// "Signals") and the current section's view. It adds, renames and deletes journals, gives
// campaign views a place under the side bar's items, and follows the network: while the machine
// is offline or the network unstable it shows the no-connection view; a disconnection disconnects
// the broker, and the next connection (or the view's retry) reconnects the broker that was
// connected. After its first frame it hands over to the application controller's start step.
class SectionsSelectorWidget : public ThemedWidget, protected NetworkServiceStateMixin {
    Q_OBJECT
public:
    static constexpr const char* journalGroupId = "journal_section_group";

    struct Dependencies {
        NetworkService& network;
        BrokerConnectionPort& brokers;
        std::function<QCoro::Task<void>()> onApplicationStarted;
        // The sections: none shows the network following alone (no side bar, no sections).
        SectionsController* sections = nullptr;
        std::function<UserContext&()> userContext{};
        // Writes the workspace to its local files; runs after each selection.
        std::function<QCoro::Task<void>()> saveLocal{};
        // Records the entry into a section for usage analytics.
        std::function<void(const QString&)> onEnterSection{};
        BroadcastStream<MarketingCampaignEvent>* campaigns = nullptr;
        // Where the journal dialogs open; none: the selector's own window.
        DialogHostPort* dialogs = nullptr;
        std::function<std::optional<QUrl>()> vendorSite{};
        // Makes a section's view; none: the table of SectionViews.
        std::function<QWidget*(const SectionContext&)> makeSectionView{};
        // Makes the charting section's view in the table of SectionViews; none: a placeholder.
        std::function<QWidget*(const SectionContext&)> chartingSectionView{};
        std::shared_ptr<Clock> clock{};  // the hover panel's timer; none: the system clock
        // The market of the screener section; none: the screener shows its spinner only.
        BrokersService* brokersService = nullptr;
        TradingIconsService* icons = nullptr;
        // The metrics section's metrics, and the opener of its terms-of-use link.
        MetricsProvider* metrics = nullptr;
        std::function<bool(const QUrl&)> openUrl{};
        // What the journals show; none: their gadgets show the analysis error.
        DataAnalysisService* dataAnalysis = nullptr;
        // The rates of the journals' assets gadget.
        AssetsService* assets = nullptr;
        // What the campaign popups load their posts with.
        MarketingPostServices campaignPosts{};
        // Wraps the side bar's journal entry (the features tour's journal step); none: as it is.
        std::function<QWidget*(QWidget* view)> wrapJournalEntry{};
    };

    explicit SectionsSelectorWidget(Dependencies dependencies, QWidget* parent = nullptr);
    ~SectionsSelectorWidget() override;

    // Shows the section area or the no-connection view, as the network is now, and redraws the
    // section area.
    void rebuild();
    bool isShowingNoConnection() const { return noConnection_ != nullptr; }
    NoConnectionState* noConnectionView() const { return noConnection_; }
    QWidget* sectionArea() const { return sectionArea_; }
    SideBar* sideBar() const { return sideBar_; }
    SideBarController* sideBarController() const { return sideBarController_.get(); }
    // The view shown for the selected section; none without a selection.
    QWidget* currentSectionView() const;
    // The views made so far, by section id.
    const QHash<QString, QPointer<QWidget>>& sectionViews() const { return sectionViews_; }
    // The broker remembered at the last disconnection.
    const std::optional<QString>& rememberedBrokerId() const { return rememberedBroker_; }
    using NetworkServiceStateMixin::networkStatus;

    // The side bar's look in the selector's theme.
    static SideBarTheme sideBarTheme(const QWidget* context);
    static SideBarConfig sideBarConfig();

    // The entries of the side bar from the section contexts.
    std::vector<SideBarItem> buildSideBarItems();
    void onSelectSection(const QString& id);
    void onActivateSection(const QString& id);
    void onAddTradingJournal();
    QCoro::Task<void> onEditJournal(QString id);
    QCoro::Task<void> onDeleteJournal(QString id);

    // The connection hook: reconnects the remembered broker when the status is not connected
    // and the machine is online, then rebuilds.
    QCoro::Task<void> reconnect();

protected:
    void showEvent(QShowEvent* event) override;
    void appearanceChanged() override;
    void onNetworkConnected() override;
    void onNetworkDisconnected() override;
    void onNetworkTryReconnect() override;

private:
    QCoro::Task<void> disconnectBroker();
    QCoro::Task<void> saveSelection(QString id);
    void setContent(QWidget* content);
    void buildBody();
    void rebuildSideBar();
    // A new side bar in the current theme (the bar takes its look when it is made).
    void remakeSideBar();
    void buildSections();
    // The views made from a workspace that was loaded again go; the next display makes each
    // anew from the loaded sections.
    void dropSectionViews();
    void addCampaign(const MarketingCampaignEvent& event);
    SectionContext* findSectionContext(const QString& id) const;
    SectionContext* findSectionContextForType(const QString& type) const;
    DialogHostPort& dialogs();

    Dependencies deps_;
    std::unique_ptr<DialogHostPort> ownDialogs_;
    std::unique_ptr<SideBarController> sideBarController_;
    QWidget* sectionArea_ = nullptr;
    SideBar* sideBar_ = nullptr;
    QStackedWidget* sectionStack_ = nullptr;
    QHash<QString, QPointer<QWidget>> sectionViews_;
    NoConnectionState* noConnection_ = nullptr;
    QWidget* content_ = nullptr;
    std::optional<QString> rememberedBroker_;
    StreamSubscription campaignSubscription_;
    bool firstFrameSeen_ = false;
};

}  // namespace zt
