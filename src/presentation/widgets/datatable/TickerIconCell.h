#pragma once

#include "models/instruments/Ticker.h"
#include "presentation/widgets/datatable/ExtCell.h"

#include "core/stream/BroadcastStream.h"

#include <QImage>
#include <functional>
#include <map>

namespace zt {

class BrokersServiceMarket;
class TradingIconsService;

// A still image drawn into a 16 × 16 box, centred (broker logos, ticker pictures).
class ExtImageCell : public ExtCellView {
public:
    static constexpr double boxSize = 16;
    explicit ExtImageCell(QImage image) : image_(std::move(image)) {}
    QSizeF naturalSize() const override { return {boxSize, boxSize}; }
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

inline ExtCellPtr makeImageCell(QImage image) { return std::make_unique<ExtImageCell>(std::move(image)); }

// The ticker's icon as the broker service hands it out: a still image, the broker logo while a
// coin picture loads.
ExtCellPtr makeTickerIconCell(BrokersServiceMarket& market, const Ticker& ticker);

// Follows the coin pictures that were still loading when a table drew their icons: when one
// arrives or fails, onChanged runs with the icon's key ("<broker id>.<base asset>"), so the
// table repaints the rows of that key only.
class TickerIconFollower {
public:
    explicit TickerIconFollower(std::function<void(const QString& key)> onChanged) : onChanged_(std::move(onChanged)) {}
    // Follows the ticker's icon when it is a picture still loading (once per icon).
    void follow(TradingIconsService* icons, const Ticker& ticker);
    bool isFollowing(const QString& key) const { return followed_.count(key) > 0; }

private:
    std::function<void(const QString&)> onChanged_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<QString, StreamSubscription> followed_;
};

}  // namespace zt
