#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>
#include <vector>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/json/Json.h"
#include "core/stream/BroadcastStream.h"
#include "services/marketing/MarketingCampaign.h"

class QObject;

namespace zt {

class SettingsStore;

// A campaign to show now.
struct MarketingEvent {
    MarketingCampaign campaign;
};

// The marketing campaigns: their list, the history of what was shown (the settings key
// "campaign_history") and the channel on which a due campaign is announced. This build shows no
// post: scheduling finds nothing due.
class MarketingService {
public:
    using Action = std::function<void(QObject* context, const QVariantMap& properties)>;

    explicit MarketingService(SettingsStore& settings);

    void addCampaign(MarketingCampaign campaign) { campaigns_.push_back(std::move(campaign)); }
    const std::vector<MarketingCampaign>& campaigns() const { return campaigns_; }
    const Json& history() const { return history_; }

    // Reads the campaign history; a stored text that is not a JSON object is logged and read as
    // empty.
    QCoro::Task<void> load();
    // Schedules the campaigns and announces the one that is due.
    void startScheduling();

    void registerAction(const QString& name, Action action);
    // Runs the action registered under the name; an unknown name does nothing.
    void executeAction(const QString& name, QObject* context, const QVariantMap& properties);

    BroadcastStream<MarketingEvent>& events() { return events_; }

private:
    SettingsStore& settings_;
    std::vector<MarketingCampaign> campaigns_;
    Json history_ = Json::object();
    std::map<QString, Action> actions_;
    BroadcastStream<MarketingEvent> events_;
};

}  // namespace zt
