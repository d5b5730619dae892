#include "pages/account/SitePage.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/drawing/ColorContrast.h"
#include "pages/account/AccountServiceTexts.h"
#include "pages/account/SitePanel.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

namespace zt {

namespace {

// The page's near-black background.
class PageFrame : public ThemedWidget {
public:
    using ThemedWidget::ThemedWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), SitePageTheme::backgroundColor());
    }
};

}  // namespace

SitePage::SitePage(LocalizedText title, QWidget* parent) : ThemeScope(ThemeBuilder::buildSiteTheme(), nullptr, parent) {
    auto* frame = new PageFrame();
    frame_ = frame;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(16);

    QPointer<SitePage> self(this);
    ClickableItemOptions backOptions;
    backOptions.text = LocalizedText(TextId::back);
    backOptions.leftIcon = Icons::keyboardArrowLeft;
    backOptions.iconSize = 18;
    backOptions.height = 28;
    backOptions.paddingh = 4;
    // Hovered, "Back" lies on the accent surface: its text takes a colour that reads there.
    const PanelThemeRegistry& panels = *theme()->panels;
    const Color hovered = panels.level2().hover.color();
    backOptions.hoverTextStyle = panels.level2().normal.withColor(ColorContrast::legibleOn(
        hovered, {panels.level2().hover.normal().color, panels.level1().normal.color}));
    backOptions.onTap = [self](QPointF) {
        if (self) emit self->backRequested();
    };
    back_ = new ClickableItem(backOptions);
    layout->addWidget(back_, 0, Qt::AlignLeft);

    title_ = new TextView(std::move(title), [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).heading1;
    });
    title_->setWordWrap(true);
    layout->addWidget(title_);

    body_ = new QWidget();
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(body_, 1);
    setContent(new PanelTheme(PanelThemeLevel::level1, frame));
}

void SitePage::setPageContent(QWidget* content) {
    if (content_) {
        body_->layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content) body_->layout()->addWidget(content);
}

void SitePage::showNoAccountService() {
    if (noAccountService_) return;
    noAccountService_ = new TextView(AccountServiceTexts::notConfigured, [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).normal;
    });
    noAccountService_->setObjectName(QStringLiteral("noAccountService"));
    noAccountService_->setWordWrap(true);
    auto* layout = static_cast<QVBoxLayout*>(frame_->layout());
    layout->insertWidget(layout->indexOf(title_) + 1, noAccountService_);
    body_->setEnabled(false);
}

void SitePage::setNavigationBar(QWidget* bar) {
    auto* layout = static_cast<QVBoxLayout*>(frame_->layout());
    if (navigationBar_) {
        layout->removeWidget(navigationBar_);
        navigationBar_->deleteLater();
    }
    navigationBar_ = bar;
    if (bar) layout->insertWidget(0, bar);
}

}  // namespace zt
