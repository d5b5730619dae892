#pragma once

#include <QString>

namespace zt {

// A campaign of the maker's site: the post it shows and where.
struct MarketingCampaign {
    QString id;
    QString postSlug;  // the WordPress post shown
};

// The campaigns built into the application.
class MarketingDefaultCampaigns {
public:
    MarketingDefaultCampaigns() = delete;

    // Shows the post "app-marketing-register-sidebar".
    static MarketingCampaign createDefaultRegistrationCampaign();
};

}  // namespace zt
