/*
 * Shows a campaign's WordPress post in a fixed-height popup: on first show it fades in and asks
 * the site's REST API for the post named by the campaign's slug, then places a post view built by
 * the services in a rounded, masked area, with a close button kept on top. The load is a static
 * coroutine holding a QPointer to the widget and a shared copy of the services, so it can outlive
 * the widget and checks the pointer after its request. A failed load closes the popup, and a link
 * off the site is logged and left unshown. Calls to action from the view go through handleCTA to
 * the services' onAction, and closePopup runs the close callback at most once.
 */
#include "pages/marketing/MarketingWPWidget.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "core/async/Launch.h"
#include "core/http/HttpClient.h"
#include "core/log/LogService.h"
#include "presentation/widgets/Icons.h"

namespace zt {

namespace {

// The close button: a white circle at alpha 50 holding a red close icon.
class MarketingPopupCloseButton : public QWidget {
public:
    // The circle's diameter is also the button's fixed size; the icon inside is 12.
    static constexpr int diameter = 16;
    static constexpr int iconSize = 12;

    MarketingPopupCloseButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setFixedSize(diameter, diameter);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("campaignClose"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 50));
        painter.drawEllipse(QRectF(rect()));
        paintIcon(painter, Icons::close, QRectF(rect()), iconSize, QColor(Qt::red));
    }
    // Every release runs the handler; neither the button pressed nor the pointer's position is
    // checked.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

bool marketingIsLoopback(const QString& host) {
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

}  // namespace

MarketingWPWidget::MarketingWPWidget(MarketingCampaignPtr campaign, QUrl siteUrl, std::function<void()> onClose,
                                     MarketingPostServices services, QWidget* parent)
    : ThemedWidget(parent),
      campaign_(std::move(campaign)),
      siteUrl_(std::move(siteUrl)),
      onClose_(std::move(onClose)),
      services_(std::make_shared<const MarketingPostServices>(std::move(services))) {
    setFixedHeight(panelHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("campaignArea"));
    auto* areaLayout = new QVBoxLayout(area_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    // The close button holds a QPointer, so a tap reaching a destroyed popup does nothing.
    QPointer<MarketingWPWidget> self(this);
    close_ = new MarketingPopupCloseButton([self] {
        if (self) self->closePopup();
    }, this);
}

QString MarketingWPWidget::slug() const {
    // A campaign that is not a MarketingWPCampaign has no slug, and loadPopupUrl then loads
    // nothing.
    const auto* post = dynamic_cast<const MarketingWPCampaign*>(campaign_.get());
    return post ? post->slug() : QString();
}

QUrl MarketingWPWidget::postsUrl() const {
    QUrl url = siteUrl_;
    // Trailing slashes are stripped before the route is added: "/blog//" gives
    // "/blog/wp-json/wp/v2/posts", and a bare "/" gives "/wp-json/wp/v2/posts".
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/wp-json/wp/v2/posts"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("slug"), QString::fromLatin1(QUrl::toPercentEncoding(slug())));
    url.setQuery(query);
    return url;
}

bool MarketingWPWidget::isAllowedLink(const QUrl& link) const {
    // A link needs a host equal to the site's, compared case-insensitively. https is enough on
    // that host; http also needs allowLoopbackHttp and a loopback host, so it holds only when the
    // site itself is on loopback.
    if (!link.isValid() || link.host().isEmpty()) return false;
    if (link.host().compare(siteUrl_.host(), Qt::CaseInsensitive) != 0) return false;
    if (link.scheme() == QLatin1String("https")) return true;
    return services_->allowLoopbackHttp && link.scheme() == QLatin1String("http") && marketingIsLoopback(link.host());
}

void MarketingWPWidget::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    // started_ keeps the fade and the load to the first show; hiding and showing again does
    // neither.
    if (started_) return;
    started_ = true;
    fadeIn();
    launch(services_, loadPopupUrl(QPointer<MarketingWPWidget>(this), services_), QStringLiteral("Marketing post"));
}

void MarketingWPWidget::fadeIn() {
    // The opacity starts at 0 so the panel doesn't flash fully opaque before the animation's first
    // step.
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setDuration(300);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The web view paints itself: the effect goes once the panel is opaque.
    QPointer<MarketingWPWidget> self(this);
    connect(animation, &QPropertyAnimation::finished, this, [self] {
        if (self) self->setGraphicsEffect(nullptr);
    });
    // DeleteWhenStopped frees the animation once it ends.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<void> MarketingWPWidget::loadPopupUrl(QPointer<MarketingWPWidget> self,
                                                  std::shared_ptr<const MarketingPostServices> services) {
    // With no widget, no HTTP client or no slug, nothing loads and loading_ stays false.
    if (!self || !services->http || self->slug().isEmpty()) co_return;
    // A local copy keeps the client alive across the await.
    const std::shared_ptr<HttpClient> http = services->http;
    const QUrl url = self->postsUrl();
    self->loading_ = true;
    std::optional<QString> link;
    bool failed = false;
    try {
        // A status other than 200 leaves no link and no failure: the popup stays open and empty.
        const HttpResponse response = co_await http->get(url);
        if (response.statusCode == 200) {
            // A body that isn't JSON makes parse throw; the handler below logs it and closes the
            // popup.
            const nlohmann::json posts = nlohmann::json::parse(response.body.toStdString());
            if (!posts.is_array()) throw std::runtime_error("The posts are not a JSON array");
            // An empty array means no post with that slug: nothing is shown, and the popup stays
            // open.
            if (!posts.empty()) {
                const nlohmann::json& first = posts.front();
                if (!first.is_object() || !first.contains("link") || !first["link"].is_string())
                    throw std::runtime_error("The post has no link");
                // Only the first post of the answer is used.
                link = QString::fromStdString(first["link"].get<std::string>());
            }
        }
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Unable to load the campaign's post"));
        failed = true;
    }
    // A popup closed meanwhile takes no answer.
    if (!self || self->closed_) co_return;
    self->loading_ = false;
    if (failed) {
        self->closePopup();
        co_return;
    }
    if (!link) co_return;
    // A link off the site is logged and not shown; the popup stays open with an empty area.
    if (!self->isAllowedLink(QUrl(*link))) {
        LogService::error(QStringLiteral("A campaign's post link is not on the site: ") + QUrl(*link).toDisplayString());
        co_return;
    }
    self->setLink(*link);
}

void MarketingWPWidget::setLink(const QString& link) {
    link_ = link;
    // link_ is kept even when no view can be made, so link() reports it.
    if (!services_->makePostView) return;
    QPointer<MarketingWPWidget> self(this);
    // The view's action callback holds a QPointer, so actions arriving after the popup is
    // destroyed are dropped.
    postView_ = services_->makePostView(link_, [self](const QString& action, const QMap<QString, QString>& properties) {
        if (self) self->handleCTA(action, properties);
    });
    if (!postView_) return;
    area_->layout()->addWidget(postView_);
    // Raising again keeps the close button above the area that now holds the view.
    close_->raise();
}

void MarketingWPWidget::handleCTA(const QString& action, const QMap<QString, QString>& properties) {
    if (services_->onAction) services_->onAction(action, this, properties);
}

void MarketingWPWidget::closePopup() {
    if (closed_) return;
    // closed_ also tells a pending load to drop its answer.
    closed_ = true;
    if (onClose_) onClose_();
}

void MarketingWPWidget::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    // The mask is in the area's own coordinates, so it starts at 0,0: a 250 by 300 panel gives a
    // 240 by 290 rounded mask.
    const QRect areaRect = rect().adjusted(margin, margin, -margin, -margin);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, areaRect.width(), areaRect.height()), radius, radius);
    // The mask also clips the post view inside the area, which would otherwise paint square
    // corners over the rounded background.
    area_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    // The button sits 10 pixels inside the area's top-right corner: on a 250-wide panel, x = 250 -
    // 5 - 10 - 16 = 219 and y = 15.
    close_->move(width() - margin - 10 - close_->width(), margin + 10);
    close_->raise();
}

void MarketingWPWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect().adjusted(margin, margin, -margin, -margin)), radius, radius);
    // Only the inset rounded area is filled; the margin around it stays unpainted.
    painter.fillPath(path, Qt::white);
}

}  // namespace zt
