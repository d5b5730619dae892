#pragma once

#include "presentation/widgets/showcaseview/GetPosition.h"
#include "presentation/widgets/showcaseview/TooltipPosition.h"

#include <QPointer>
#include <QWidget>

namespace zt {

// Room between the tooltip box's edge and its content, on the side facing the target.
inline constexpr double tooltipBoxPadding = 22;
// How far the box reaches over the padded target for top and bottom tooltips.
inline constexpr double tooltipBoxOverlap = 7;
// Gap between the padded target and a tooltip beside it.
inline constexpr double tooltipSideGap = 3;

// Where the tooltip's content goes, in root coordinates: above or below the target (moved in
// from the window's edges), or beside it. declared is the step's W x H; content is the size the
// content has.
QRectF tooltipContentRect(const GetPosition& position, QSizeF screen, QSizeF declared, QSizeF content,
                          TooltipPosition placement);

class MeasureSize;

// Holds a step's tooltip content at its place over the grey layer; taps on it go no further.
// A change of the content's size places it again the same way.
class ToolTipWidget : public QWidget {
    Q_OBJECT
public:
    ToolTipWidget(QWidget* content, QSizeF declared, TooltipPosition placement, QWidget* parent);

    QWidget* content() const;
    // Places the content for the target's position in a screen of that size.
    void place(const GetPosition& position, QSizeF screen);
    QSizeF measuredSize() const { return measured_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF contentSize() const;

    MeasureSize* measure_;
    QSizeF declared_;
    TooltipPosition placement_;
    std::optional<GetPosition> position_;
    QSizeF screen_;
    QSizeF measured_;
};

}  // namespace zt
