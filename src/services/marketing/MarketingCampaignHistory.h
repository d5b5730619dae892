#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace zt {

class Clock;
class SettingsStore;

// When each campaign was shown, stored under "campaign_history": a JSON object of campaign ids
// (in first-added order) to arrays of local ISO times.
class MarketingCampaignHistory {
public:
    using Entries = std::vector<std::pair<QString, QList<QDateTime>>>;

    MarketingCampaignHistory(SettingsStore& settings, std::shared_ptr<Clock> clock);

    // Reads the stored history and drops the campaigns last shown over 7 days ago. A stored value
    // that does not read is discarded with a log line; nothing stored leaves the history as is.
    void loadHistory();
    void addImpression(const QString& campaignId);
    int getImpressionsToday(const QString& campaignId) const;
    // Impressions after now minus (weekday - 1) days, at now's time of day, and before now + 24 h.
    int getImpressionsThisWeek(const QString& campaignId) const;
    void clearAll();

    const Entries& entries() const { return entries_; }
    static QString timeText(const QDateTime& time);

private:
    void saveHistory();
    void cleanExpiredCampaigns();
    const QList<QDateTime>* find(const QString& campaignId) const;

    SettingsStore& settings_;
    std::shared_ptr<Clock> clock_;
    Entries entries_;
};

}  // namespace zt
