#include "pages/marketing/MarketingWPWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

namespace zt {

MarketingWPWidget::MarketingWPWidget(MarketingCampaignPtr campaign, std::optional<QUrl> siteUrl,
                                     std::function<void()> onClose, QWidget* parent)
    : ThemedWidget(parent), campaign_(std::move(campaign)), siteUrl_(std::move(siteUrl)) {
    setFixedHeight(panelHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 4, 6);
    layout->setSpacing(4);
    ClickableItemOptions closeOptions;
    closeOptions.leftIcon = Icons::close;
    closeOptions.iconSize = 16;
    closeOptions.onTap = [onClose = std::move(onClose)](QPointF) {
        if (onClose) onClose();
    };
    close_ = new ClickableItem(closeOptions);
    close_->setObjectName(QStringLiteral("campaignClose"));
    layout->addWidget(close_, 0, Qt::AlignRight);
    title_ = new TextView(slug(), [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level2).heading2;
    });
    title_->setWordWrap(true);
    layout->addWidget(title_);
    layout->addStretch(1);
}

QString MarketingWPWidget::slug() const {
    const auto* post = dynamic_cast<const MarketingWPCampaign*>(campaign_.get());
    return post ? post->slug() : QString();
}

std::optional<QUrl> MarketingWPWidget::postUrl() const {
    if (!siteUrl_ || !siteUrl_->isValid()) return std::nullopt;
    QUrl url = *siteUrl_;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + slug() + QLatin1Char('/'));
    return url;
}

void MarketingWPWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ApplicationThemeData& app = ApplicationTheme::of(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), app.radius, app.radius);
    painter.fillPath(path, ApplicationTheme::panelOf(this, PanelThemeLevel::level3).qbackground());
}

}  // namespace zt
