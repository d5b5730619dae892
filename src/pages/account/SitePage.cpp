/*
 * Builds the site-styled page frame: a ThemeScope given a freshly built site theme, whose content
 * is a level-1 PanelTheme around a near-black frame. The frame stacks an optional navigation bar
 * above a body with 20-pixel margins. setPageContent and setNavigationBar each fill one slot and
 * delete any widget that held it before. showNoAccountService puts a notice at the top of the body
 * and disables the content, and setPageContent applies the same disabling to content set later, so
 * the two calls may come in either order.
 */
#include "pages/account/SitePage.h"

#include <QPainter>
#include <QVBoxLayout>

#include "pages/account/AccountServiceTexts.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/TextView.h"
#include "pages/account/SitePanel.h"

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

SitePage::SitePage(LocalizedText title, QWidget* parent)
    : ThemeScope(ThemeBuilder::buildSiteTheme(), nullptr, parent), title_(std::move(title)) {
    // The frame is created without a parent and is handed to the PanelTheme at the end of the
    // constructor.
    auto* frame = new PageFrame();
    frame_ = frame;
    // The breadcrumb on top is the way back; the body fills the rest, inset by 20.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    body_ = new QWidget();
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(20, 20, 20, 20);
    // Stretch 1 gives the body all the height left after a navigation bar.
    layout->addWidget(body_, 1);
    setContent(new PanelTheme(PanelThemeLevel::level1, frame));
}

void SitePage::showEvent(QShowEvent* event) {
    ThemeScope::showEvent(event);
    // Resolved against this widget on each show, so a page shown again gets a freshly resolved
    // name.
    setAccessibleName(title_.resolve(this));
}

void SitePage::setPageContent(QWidget* content) {
    if (content_) {
        body_->layout()->removeWidget(content_);
        // deleteLater rather than delete, so an event still being delivered to the old content
        // finishes first; passing null only empties the slot.
        content_->deleteLater();
    }
    content_ = content;
    if (!content) return;
    body_->layout()->addWidget(content);
    if (noAccountService_) content->setEnabled(false);
}

void SitePage::showNoAccountService() {
    // A second call adds no second notice.
    if (noAccountService_) return;
    noAccountService_ = new TextView(AccountServiceTexts::notConfigured, [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).normal;
    });
    noAccountService_->setObjectName(QStringLiteral("noAccountService"));
    noAccountService_->setWordWrap(true);
    // Above the page's own content, inside the body's margins; only the content is disabled.
    static_cast<QVBoxLayout*>(body_->layout())->insertWidget(0, noAccountService_);
    if (content_) content_->setEnabled(false);
}

void SitePage::setNavigationBar(QWidget* bar) {
    auto* layout = static_cast<QVBoxLayout*>(frame_->layout());
    if (navigationBar_) {
        layout->removeWidget(navigationBar_);
        navigationBar_->deleteLater();
    }
    navigationBar_ = bar;
    // Index 0 of the frame's layout puts the bar above the body; null just removes the old bar.
    if (bar) layout->insertWidget(0, bar);
}

}  // namespace zt
