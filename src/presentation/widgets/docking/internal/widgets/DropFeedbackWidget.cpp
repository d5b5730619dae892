/*
 * Shows drop feedback over a hosted view. The widget keeps the view and a mouse-transparent
 * overlay both sized to its own rect, with the overlay raised above the view. The overlay fills
 * the third of the area that matches the active position in a half-opacity accent colour.
 * setPosition passes the position to the overlay and repaints only when it changes.
 */
#include "presentation/widgets/docking/internal/widgets/DropFeedbackWidget.h"

#include <QPainter>

#include "core/drawing/ColorExtensions.h"
#include "presentation/theming/ApplicationTheme.h"

namespace zt {

namespace {

// Paints the feedback of its DropFeedbackWidget above the view, letting the pointer through.
class DropFeedbackOverlay final : public QWidget {
public:
    explicit DropFeedbackOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    std::optional<DropPosition> position;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!position) return;
        QColor color = toQColor(ApplicationTheme::panelOf(this, PanelThemeLevel::accent).backgroundColor);
        // Halves whatever alpha the theme colour already has, so a translucent theme colour stays
        // proportionally lighter.
        color.setAlphaF(color.alphaF() * 0.5f);
        QPainter(this).fillRect(dropFeedbackRect(*position, size()), color);
    }
};

}  // namespace

// Example for 100 by 60: left (0,0,33,60), right (67,0,33,60), top (0,0,100,20), bottom
// (0,40,100,20). Right and bottom start at the size minus a third, so they touch the far edge.
QRect dropFeedbackRect(DropPosition position, const QSize& view) {
    const int w = view.width(), h = view.height();
    switch (position) {
    case DropPosition::left: return QRect(0, 0, w / 3, h);
    case DropPosition::right: return QRect(w - w / 3, 0, w / 3, h);
    case DropPosition::top: return QRect(0, 0, w, h / 3);
    case DropPosition::bottom: return QRect(0, h - h / 3, w, h / 3);
    }
    return {};
}

// The overlay is created before any view, so each later view would cover it unless the overlay is
// raised again.
DropFeedbackWidget::DropFeedbackWidget(QWidget* parent) : QWidget(parent), overlay_(new DropFeedbackOverlay(this)) {}

void DropFeedbackWidget::setView(QWidget* view) {
    if (view_ == view) return;
    // The previous view is unparented only if it is still a child here; it is not deleted.
    if (view_ && view_->parentWidget() == this) view_->setParent(nullptr);
    view_ = view;
    if (view_) {
        view_->setParent(this);
        view_->setGeometry(rect());
        // Qt hides a widget when its parent changes, so the new view must be shown explicitly.
        view_->show();
    }
    overlay_->raise();
}

void DropFeedbackWidget::setPosition(std::optional<DropPosition> position) {
    if (position_ == position) return;
    position_ = position;
    // The cast holds because overlay_ is always the DropFeedbackOverlay made in the constructor.
    static_cast<DropFeedbackOverlay*>(overlay_)->position = position;
    overlay_->update();
}

void DropFeedbackWidget::resizeEvent(QResizeEvent*) {
    if (view_) view_->setGeometry(rect());
    // Both children follow every resize; the overlay is raised again so it stays above the view.
    overlay_->setGeometry(rect());
    overlay_->raise();
}

}  // namespace zt
