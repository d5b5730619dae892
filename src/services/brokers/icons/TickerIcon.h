#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>

#include "core/stream/BroadcastStream.h"

namespace zt {

class Clock;
class TickerIcon;
using TickerIconPtr = std::shared_ptr<TickerIcon>;

// The small icon of a ticker as the connectors hand it out: a fixed image, or a coin picture
// that arrives later over the network. One icon backs any number of views (TickerIconView);
// views follow its changes.
class TickerIcon {
public:
    enum class Kind { image, picture };
    enum class PictureState { loading, ready, failed };
    // Posted when a picture's file arrives or fails.
    struct Change {
        PictureState state;
    };

    // A ready image (an asset drawn at 16 × 16 by the views).
    static TickerIconPtr fromImage(QImage image);
    // A picture still loading. Its placeholders run their 4-second timers on the clock and call
    // onPlaceholderTimeout when one runs out; a failed picture shows the fallback, if any.
    static TickerIconPtr picture(std::shared_ptr<Clock> clock, TickerIconPtr fallback,
                                 std::function<void()> onPlaceholderTimeout);

    Kind kind() const { return kind_; }
    const QImage& image() const { return image_; }
    PictureState state() const { return state_; }
    // The SVG document of a ready picture.
    const QByteArray& svg() const { return svg_; }
    const TickerIconPtr& fallback() const { return fallback_; }
    // The clock of a picture's placeholders (the system clock for an image).
    Clock& clock() const;

    // Called by a placeholder of this picture whose time ran out.
    void placeholderTimedOut();
    // The picture's file arrived (a checked SVG document) or could not be had.
    void setReady(QByteArray svg);
    void setFailed();

    BroadcastStream<Change>& changes() { return changes_; }

private:
    TickerIcon() = default;

    Kind kind_ = Kind::image;
    QImage image_;
    PictureState state_ = PictureState::ready;
    QByteArray svg_;
    TickerIconPtr fallback_;
    std::shared_ptr<Clock> clock_;
    std::function<void()> onPlaceholderTimeout_;
    BroadcastStream<Change> changes_;
};

}  // namespace zt
