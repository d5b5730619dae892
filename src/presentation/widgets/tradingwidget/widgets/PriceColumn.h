#pragma once

#include <QImage>
#include <functional>

#include "presentation/widgets/tradingwidget/utils/ChartPalette.h"

class QPainter;

namespace zt {

// Where the price labels of a sub-window stand: the step between two labels, the pixels per
// step, the first step above the range and the offset of the label list (so that the middle
// of row i lies at the height of its price topPrice - step × i).
struct PriceColumnLayout {
    double step = 0;
    double rowHeight = 0;
    double topPrice = 0;
    double top = 0;

    static PriceColumnLayout of(double height, double high, double low);
    // The list's offset and row height moved t of the way to other's; the prices are other's.
    PriceColumnLayout towards(const PriceColumnLayout& other, double t) const;
    bool operator==(const PriceColumnLayout&) const = default;
};

// The price axis of a sub-window: grid lines across the chart area and up to 20 price labels in
// the 70-px column on the right, one per row whose price lies in the pane, each kept whole
// inside the pane. A new range moves the labels smoothly to their new places over
// 300 ms (the animation's progress is given from outside); a vertical drag on the column
// rescales the sub-window's prices through onDrag (movement in pixels, positive downwards).
// The labels are painted on the panel background once per place, size and style and kept as a
// picture: a live bar repaints the column without laying its texts out again.
class PriceColumn {
public:
    static constexpr int rowCount = 20;
    static constexpr double columnWidth = 70;
    static constexpr int animationMs = 300;

    double low = 0;
    double high = 0;
    double width = 0;   // the whole sub-window, column included
    double height = 0;
    std::function<void(double)> onDrag;

    // Takes the range; true when the labels move (a smooth move starts from where they stand).
    bool setRange(double newLow, double newHigh, double newWidth, double newHeight, bool animate);
    // The animation's progress from 0 to 1.
    void setProgress(double t) { progress_ = t; }
    double progress() const { return progress_; }
    // Where the labels stand now.
    PriceColumnLayout current() const { return from_.towards(to_, progress_); }
    const PriceColumnLayout& target() const { return to_; }

    // Paints over the panel background (the column's labels stand on it).
    void paint(QPainter& canvas, const ChartPalette& palette) const;

private:
    // What the kept labels were painted for.
    struct LabelsKey {
        PriceColumnLayout layout;
        double width = 0;
        double height = 0;
        qreal dpr = 0;
        QFont font;
        QColor color;
        QColor background;
        bool operator==(const LabelsKey&) const = default;
    };
    void paintLabels(QPainter& canvas, const PriceColumnLayout& layout, const ChartPalette& palette) const;
    const QImage& labels(const PriceColumnLayout& layout, const ChartPalette& palette, qreal dpr) const;

    mutable QImage labels_;
    mutable LabelsKey labelsKey_;

    PriceColumnLayout from_;
    PriceColumnLayout to_;
    double progress_ = 1;
    bool placed_ = false;
};

}  // namespace zt
