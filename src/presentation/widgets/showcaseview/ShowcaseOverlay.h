#pragma once

#include "presentation/widgets/showcaseview/GetPosition.h"
#include "presentation/widgets/showcaseview/RRectClipper.h"

#include <QPointer>
#include <QWidget>

namespace zt {

class Showcase;
class ToolTipWidget;

// The overlay entry of one tour step, a layer over the whole window kept for the step's life.
// It shows nothing while the step is not active or its target is not on screen. For the active step, bottom first: the grey
// layer with the rounded hole over the target (a tap on it moves on), the target's tap area
// (the hole: the tap reaches the target and also moves on), and the tooltip.
class ShowcaseOverlay : public QWidget {
    Q_OBJECT
public:
    ShowcaseOverlay(Showcase* step, QWidget* layer);
    ~ShowcaseOverlay() override;

    void setActive(bool active);
    bool isActive() const { return active_; }
    // Takes the target's place again and lays out the hole and the tooltip.
    void refresh();
    // Shown over a target on screen, hidden while the target is not.
    void followTarget();

    // The target's rectangle in the layer's coordinates (empty at the origin when the target
    // is not laid out), its padded tap area, the clip of the grey layer.
    QRectF targetRect() const { return clipper_.area; }
    QRectF tapArea() const { return clipper_.area.marginsAdded(clipper_.padding); }
    const RRectClipper& clipper() const { return clipper_; }
    ToolTipWidget* tooltip() const { return tooltip_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isTargetTap(QObject* receiver, QEvent* event);

    QPointer<Showcase> step_;
    RRectClipper clipper_;
    ToolTipWidget* tooltip_ = nullptr;
    bool active_ = false;
    bool filteringTaps_ = false;
    const QEvent* lastTap_ = nullptr;
    ulong lastTapTime_ = 0;
};

}  // namespace zt
