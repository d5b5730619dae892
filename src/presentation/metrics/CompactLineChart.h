#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

#include "presentation/theming/ThemedWidget.h"

class QVariantAnimation;

namespace zt {

class MonthTextWidget;

// One line of a chart: points (x, y) and a colour.
struct ChartLine {
    std::vector<QPointF> points;
    QColor color;

    bool operator==(const ChartLine& other) const = default;
};

// A small line chart: its vertical range is exactly the lowest to the highest point (0 to 1
// without lines), horizontal grid lines, value labels on the left and the month names below.
// A pointer within 10 px (horizontally) of points marks them and shows their values. A change
// of lines moves each point and the ranges from the old picture to the new one over 150 ms.
class CompactLineChart : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double leftReserved = 40;
    static constexpr double bottomReserved = 30;
    static constexpr double touchDistance = 10;
    static constexpr int defaultHeight = 60;
    static constexpr int changeDuration = 150;  // ms

    CompactLineChart(bool isPercent, std::vector<ChartLine> lines, QWidget* parent = nullptr);
    ~CompactLineChart() override;

    // New lines, reached from what is drawn now over changeDuration.
    void setLines(std::vector<ChartLine> lines);
    // Draws previous first and moves to the chart's own lines over changeDuration; nothing
    // moves when previous is empty or the same lines.
    void animateFrom(const std::vector<ChartLine>& previous);
    // The change under way; its current time may be set to show one moment of it.
    QVariantAnimation* changeAnimation() const { return animation_; }
    bool isChanging() const { return changing_.has_value(); }

    double minY() const { return own_.minY; }
    double maxY() const { return own_.maxY; }
    double minX() const { return own_.minX; }
    double maxX() const { return own_.maxX; }
    const std::vector<ChartLine>& lines() const { return own_.lines; }
    MonthTextWidget* monthAxis() const { return months_; }

    static double _calculateMinY(const std::vector<ChartLine>& lines);
    static double _calculateMaxY(const std::vector<ChartLine>& lines);

    // The plot's box and the mapping of a value into it.
    QRectF plotRect() const;
    QPointF toPixel(const QPointF& value) const;
    // The left axis's text of a value: "12 %" (integer part) or "12.3".
    QString axisLabel(double value) const;

    struct TouchedPoint {
        std::size_t line;
        QPointF value;
    };
    // The points within 10 px of the pixel column x, one per line at most.
    std::vector<TouchedPoint> touchedAt(double x) const;
    // The tooltip's lines for a touch at x: the date ("Mar 05") before the first value; empty
    // when nothing is touched.
    QStringList tooltipLines(double x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // What is drawn: the lines and the ranges of the axes.
    struct Frame {
        std::vector<ChartLine> lines;
        double minX = 0;
        double maxX = 1;
        double minY = 0;
        double maxY = 1;
    };
    static Frame frameOf(std::vector<ChartLine> lines);
    static Frame frameBetween(const Frame& from, const Frame& to, double progress);
    // Part-way through a change, its frame; else the chart's own.
    const Frame& drawn() const { return changing_ ? *changing_ : own_; }
    void startChange(Frame from);
    void onChangeProgress(double progress);

    bool isPercent_;
    Frame own_;
    Frame from_;
    std::optional<Frame> changing_;
    std::optional<double> touchX_;
    MonthTextWidget* months_;
    QVariantAnimation* animation_;
};

// The twelve abbreviated month names of the active language, each centred in a twelfth of the
// width.
class MonthTextWidget : public ThemedWidget {
    Q_OBJECT
public:
    explicit MonthTextWidget(QWidget* parent = nullptr);

    QStringList monthNames() const;
    QSize sizeHint() const override { return {240, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zt
