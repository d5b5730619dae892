/*
 * Paints one icon in a fixed box. For picture icons it listens to the icon's changes, and
 * `refresh` follows the state: while loading it keeps one placeholder child; otherwise it drops
 * the placeholder and, once each, builds an SVG renderer when the picture is ready or a nested
 * fallback view when it failed. `paintEvent` draws an image icon directly and a picture through
 * the renderer, both scaled by `fitted`.
 */
#include "presentation/widgets/ticker_icon/TickerIconView.h"

#include <QPainter>
#include <QSvgRenderer>

#include "presentation/widgets/ticker_icon/TickerIconPlaceholder.h"

namespace zt {

namespace {

// The size fitted in the box, centred.
QRectF fitted(QSizeF natural, const QRectF& box) {
    // An empty natural size fills the whole box. Otherwise, for example, 32 × 16 in a 16 × 16 box
    // becomes 16 × 8 at y 4.
    if (natural.isEmpty()) natural = box.size();
    const QSizeF size = natural.scaled(box.size(), Qt::KeepAspectRatio);
    return {box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2, size.width(),
            size.height()};
}

}  // namespace

TickerIconView::TickerIconView(TickerIconPtr icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(boxSize, boxSize);
    if (icon_ && icon_->kind() == TickerIcon::Kind::picture) {
        changes_ = icon_->changes().listen([this](const TickerIcon::Change&) { refresh(); });
    }
    refresh();
}

TickerIconView::~TickerIconView() = default;

void TickerIconView::refresh() {
    if (!icon_ || icon_->kind() != TickerIcon::Kind::picture) return;
    const auto state = icon_->state();
    if (state == TickerIcon::PictureState::loading) {
        if (!placeholder_) {
            // The callback holds only a weak reference, so it does not keep the icon alive and
            // does nothing once the icon is gone.
            std::weak_ptr<TickerIcon> weak = icon_;
            placeholder_ = new TickerIconPlaceholder(icon_->clock(), [weak] {
                if (auto icon = weak.lock()) icon->placeholderTimedOut();
            }, this);
            placeholder_->move(0, 0);
        }
        return;
    }
    // This is reached for every state but loading; deleting a null placeholder does nothing.
    delete placeholder_;
    placeholder_ = nullptr;
    // The renderer is made once; later changes in the ready state reuse it.
    if (state == TickerIcon::PictureState::ready && !renderer_) renderer_ = std::make_unique<QSvgRenderer>(icon_->svg());
    if (state == TickerIcon::PictureState::failed && icon_->fallback() && !fallbackView_) {
        // The fallback is a full-size child view drawn over this one, with its own placeholder and
        // fallback handling.
        fallbackView_ = new TickerIconView(icon_->fallback(), this);
        fallbackView_->move(0, 0);
        fallbackView_->show();
    }
    update();
}

void TickerIconView::paintEvent(QPaintEvent*) {
    if (!icon_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, boxSize, boxSize);
    if (icon_->kind() == TickerIcon::Kind::image) {
        const QImage& image = icon_->image();
        if (!image.isNull()) painter.drawImage(fitted(image.deviceIndependentSize(), box), image);
    } else if (renderer_ && renderer_->isValid()) {
        renderer_->render(&painter, fitted(renderer_->defaultSize(), box));
    }
}

}  // namespace zt
