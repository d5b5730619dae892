/*
 * Draws still images fitted and centred in a cell, builds a ticker's icon cell from the broker
 * market's symbol icon, and subscribes to ticker pictures that are still loading. When one of them
 * changes, the table learns which key to repaint.
 */
#include "presentation/widgets/datatable/TickerIconCell.h"

#include "services/brokers/BrokersServiceMarket.h"
#include "services/brokers/icons/TickerIcon.h"
#include "services/brokers/icons/TradingIconsService.h"

#include <QPainter>

namespace zt {

void ExtImageCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState&) const {
    if (image_.isNull()) return;
    // Fits the image into the 16 × 16 box and keeps its aspect ratio, so a 32 × 16 image becomes
    // 16 × 8 and is centred vertically in the rect.
    const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(boxSize, boxSize), Qt::KeepAspectRatio);
    const QRectF box(rect.center().x() - fitted.width() / 2, rect.center().y() - fitted.height() / 2, fitted.width(),
                     fitted.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, image_);
    painter.restore();
}

ExtCellPtr makeTickerIconCell(BrokersServiceMarket& market, const Ticker& ticker) {
    return makeImageCell(market.getSymbolIcon(ticker));
}

void TickerIconFollower::follow(TradingIconsService* icons, const Ticker& ticker) {
    if (!icons) return;
    const QString key = TradingIconsService::keyOf(ticker);
    // A key that is already followed is skipped, so each icon gets one subscription.
    if (followed_.count(key)) return;
    const TickerIconPtr icon = icons->storedIcon(key);
    // Only a picture that is still loading is followed; any other icon returns without a
    // subscription.
    if (!icon || icon->kind() != TickerIcon::Kind::picture || icon->state() != TickerIcon::PictureState::loading)
        return;
    // The listener holds only a weak handle to alive_ and its own copy of onChanged_, so the
    // callback runs only while alive_'s flag still exists.
    std::weak_ptr<bool> alive = alive_;
    auto onChanged = onChanged_;
    followed_[key] = icon->changes().listen([alive, onChanged, key](const TickerIcon::Change&) {
        if (!alive.expired() && onChanged) onChanged(key);
    });
}

}  // namespace zt
