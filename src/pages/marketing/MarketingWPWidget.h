#pragma once

#include <QMap>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "presentation/theming/ThemedWidget.h"
#include "services/marketing/MarketingCampaign.h"

namespace zt {

class HttpClient;

using MarketingPostAction = std::function<void(const QString& action, const QMap<QString, QString>& properties)>;

// What the campaign popup uses of the application.
struct MarketingPostServices {
    std::shared_ptr<HttpClient> http;  // none: nothing loads
    // Makes the view of the post's page; its buttons report to the handler. None: the area stays
    // empty (builds without the web engine).
    std::function<QWidget*(const QString& link, MarketingPostAction onAction)> makePostView;
    // Runs a call to action of the page from the popup.
    std::function<void(const QString& action, QWidget* context, const QMap<QString, QString>& properties)> onAction;
    // Also takes plain http links on the loopback address (tests).
    bool allowLoopbackHttp = false;
};

// A campaign's popup at the foot of the side bar: the post of the maker's WordPress site named by
// the campaign's slug, in a white rounded area 300 high, with a close button over it. Loads once,
// when first shown; a post's link shows only when it is https on the site's own host.
class MarketingWPWidget : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 300;
    static constexpr int margin = 5;
    static constexpr int radius = 5;

    MarketingWPWidget(MarketingCampaignPtr campaign, QUrl siteUrl, std::function<void()> onClose,
                      MarketingPostServices services, QWidget* parent = nullptr);

    const MarketingCampaignPtr& campaign() const { return campaign_; }
    // The post's slug; "" for a campaign that is not a post.
    QString slug() const;
    // The REST request of the post.
    QUrl postsUrl() const;
    // Whether a post's link may be shown: https (or loopback http when allowed) on the site's host.
    bool isAllowedLink(const QUrl& link) const;
    const QString& link() const { return link_; }
    bool isLoading() const { return loading_; }
    QWidget* closeButton() const { return close_; }
    QWidget* contentArea() const { return area_; }
    QWidget* postView() const { return postView_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The load holds the services it uses: it may end after the popup.
    static QCoro::Task<void> loadPopupUrl(QPointer<MarketingWPWidget> self,
                                          std::shared_ptr<const MarketingPostServices> services);
    void setLink(const QString& link);
    void handleCTA(const QString& action, const QMap<QString, QString>& properties);
    void closePopup();
    void fadeIn();

    MarketingCampaignPtr campaign_;
    QUrl siteUrl_;
    std::function<void()> onClose_;
    std::shared_ptr<const MarketingPostServices> services_;
    QString link_;
    bool started_ = false;
    bool loading_ = false;
    bool closed_ = false;
    QWidget* area_;
    QWidget* close_;
    QWidget* postView_ = nullptr;
};

}  // namespace zt
