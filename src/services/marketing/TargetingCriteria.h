#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zt {

class MarketingCampaignHistory;
class UserPersona;

// Who may see a campaign, when, and how often.
struct TargetingCriteria {
    QDateTime windowStart;  // local
    QDateTime windowEnd;    // local
    QStringList requiredTags;
    int dailyCap = 0;
    int weeklyCap = 0;

    // Inside the window (bounds included), every required tag held, and fewer impressions of the
    // campaign than the caps today and this week.
    bool isSatisfied(const QString& campaignId, const UserPersona& persona, const MarketingCampaignHistory& history,
                     const QDateTime& now) const;
};

}  // namespace zt
