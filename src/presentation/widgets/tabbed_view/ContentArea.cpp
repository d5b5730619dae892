/*
 * Shows the selected tab's content inside the view's content padding. sync builds the content
 * through the view's content builder only when the selected tab's key changes, and hands the old
 * widget to deleteLater; place keeps the geometry in step on resize.
 */
#include "presentation/widgets/tabbed_view/ContentArea.h"

#include "core/log/LogService.h"
#include "presentation/widgets/tabbed_view/TabbedView.h"
#include "presentation/widgets/tabbed_view/TabbedViewPainting.h"

#include <QPainter>

namespace zt {

ContentArea::ContentArea(TabbedView* view) : QWidget(view), view_(view) {}

void ContentArea::sync() {
    TabbedViewController* controller = view_->controller();
    const std::optional<int> selected = controller ? controller->selectedIndex() : std::nullopt;
    const bool named = selected && *selected >= 0 && *selected < controller->length();
    const QUuid key = named ? controller->tabs()[size_t(*selected)]->key : QUuid();
    // The widget is kept when the key is unchanged and there is either built content or no valid
    // selection; a builder that returned null is asked again on the next sync for the same key.
    if (key == key_ && (content_ || !named)) return;
    key_ = key;
    if (content_) content_->deleteLater();
    content_ = nullptr;
    if (!named || !view_->options().contentBuilder) return;
    try {
        content_ = view_->options().contentBuilder(this, *selected);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Tab content"));
    }
    if (!content_) return;
    content_->setParent(this);
    place();
    content_->show();
}

void ContentArea::place() {
    if (content_) content_->setGeometry(QRectF(rect()).marginsRemoved(view_->theme().contentArea.padding).toRect());
}

void ContentArea::resizeEvent(QResizeEvent*) { place(); }

void ContentArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBoxDecoration(painter, rect(), view_->theme().contentArea.decoration);
}

}  // namespace zt
