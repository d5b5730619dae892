#pragma once

#include <QUrl>
#include <functional>
#include <optional>

#include "presentation/theming/ThemedWidget.h"
#include "services/marketing/MarketingCampaign.h"

namespace zt {

class TextView;

// A campaign's place at the foot of the side bar: 300 high, the campaign's title and a close
// button. The post itself lives on the maker's site, at the base address and the post's slug.
class MarketingWPWidget : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 300;

    MarketingWPWidget(MarketingCampaignPtr campaign, std::optional<QUrl> siteUrl, std::function<void()> onClose,
                      QWidget* parent = nullptr);

    const MarketingCampaignPtr& campaign() const { return campaign_; }
    // The post's slug; "" for a campaign that is not a post.
    QString slug() const;
    // The post's address; none without a site address.
    std::optional<QUrl> postUrl() const;
    TextView* titleView() const { return title_; }
    QWidget* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MarketingCampaignPtr campaign_;
    std::optional<QUrl> siteUrl_;
    TextView* title_;
    QWidget* close_;
};

}  // namespace zt
