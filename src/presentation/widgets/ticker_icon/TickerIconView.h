#pragma once

#include <QWidget>
#include <memory>

#include "core/stream/BroadcastStream.h"
#include "services/brokers/icons/TickerIcon.h"

class QSvgRenderer;

namespace zt {

class TickerIconPlaceholder;

// Shows a ticker icon in a 16 × 16 box: its image, its coin picture scaled to fit and centred,
// the placeholder while the picture loads, and the fallback when it could not be had. It
// follows the icon's changes; a picture that arrives after the placeholder faded is shown too.
class TickerIconView : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxSize = 16;

    explicit TickerIconView(TickerIconPtr icon, QWidget* parent = nullptr);
    ~TickerIconView() override;

    const TickerIconPtr& icon() const { return icon_; }
    // The placeholder while the picture loads, else none.
    TickerIconPlaceholder* placeholder() const { return placeholder_; }
    // The view of the fallback of a failed picture, else none.
    TickerIconView* fallbackView() const { return fallbackView_; }

    QSize sizeHint() const override { return {boxSize, boxSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    TickerIconPtr icon_;
    StreamSubscription changes_;
    std::unique_ptr<QSvgRenderer> renderer_;
    TickerIconPlaceholder* placeholder_ = nullptr;
    TickerIconView* fallbackView_ = nullptr;
};

}  // namespace zt
