#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "services/marketing/MarketingCampaign.h"
#include "services/marketing/MarketingCampaignHistory.h"
#include "services/marketing/MarketingScheduler.h"
#include "services/marketing/UserPersona.h"

class QObject;

namespace zt {

class Clock;
class SettingsStore;

// A campaign to show now.
struct MarketingCampaignEvent {
    MarketingCampaignPtr campaign;
    QString action = QStringLiteral("show");
};

using ConversionProperties = QMap<QString, QString>;

// What a call to action of a campaign does, given the view it came from.
struct ConversionAction {
    std::function<void(QObject* context, const ConversionProperties& properties)> callback;
    void execute(QObject* context, const ConversionProperties& properties) const {
        if (callback) callback(context, properties);
    }
};

// The marketing campaigns: the list, the impression history, the persona of the user and the
// stream on which the campaign to show is announced, once per run at most.
class MarketingService {
public:
    static constexpr const char* ctaRegister = "cta_register";
    static constexpr const char* loginRoute = "/account/login";

    struct Dependencies {
        SettingsStore& settings;
        std::shared_ptr<Clock> clock;                 // none: the system clock
        std::function<bool()> isSignedIn;             // none: signed out
        // Opens a route on top of the current page of the context's view.
        std::function<void(QObject* context, const QString& route)> openRoute;
    };

    explicit MarketingService(Dependencies dependencies);

    void addCampaign(MarketingCampaignPtr campaign) { campaigns_.push_back(std::move(campaign)); }
    const std::vector<MarketingCampaignPtr>& campaigns() const { return campaigns_; }
    const MarketingScheduler& scheduler() const { return scheduler_; }
    MarketingCampaignHistory& history() { return history_; }
    const UserPersona& persona() const { return persona_; }

    QCoro::Task<void> load();
    // Analyses the persona, schedules, and shows the first eligible campaign.
    void startScheduling();
    void showMarketing();
    void emitCampaignEvent(MarketingCampaignPtr campaign);
    // Runs the named action; an unknown name writes a line to the standard output and does nothing.
    void executeAction(const QString& name, QObject* context, const ConversionProperties& properties);

    BroadcastStream<MarketingCampaignEvent>& events() { return events_; }

private:
    void initializeActions();

    std::shared_ptr<Clock> clock_;
    std::function<bool()> isSignedIn_;
    std::function<void(QObject*, const QString&)> openRoute_;
    std::vector<MarketingCampaignPtr> campaigns_;
    MarketingScheduler scheduler_;
    MarketingCampaignHistory history_;
    UserPersona persona_;
    std::map<QString, ConversionAction> actions_;
    BroadcastStream<MarketingCampaignEvent> events_;
};

}  // namespace zt
