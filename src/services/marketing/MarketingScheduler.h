/*
 * Holds the campaigns picked by the last scheduleCampaigns call, sorted by start time.
 * getNextEligibleCampaign hands out the first of them, and eligible exposes the whole list until
 * the next call replaces it.
 */
#pragma once

#include <QDateTime>
#include <vector>

#include "services/marketing/MarketingCampaign.h"

namespace zt {

class MarketingCampaignHistory;
class UserPersona;

// The campaigns that may be shown now, earliest start first.
class MarketingScheduler {
public:
    void scheduleCampaigns(const std::vector<MarketingCampaignPtr>& campaigns, const UserPersona& persona,
                           const MarketingCampaignHistory& history, const QDateTime& now);
    MarketingCampaignPtr getNextEligibleCampaign() const;
    const std::vector<MarketingCampaignPtr>& eligible() const { return eligible_; }

private:
    std::vector<MarketingCampaignPtr> eligible_;
};

}  // namespace zt
