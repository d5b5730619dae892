#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

#include "presentation/theming/ThemedWidget.h"

namespace zt {

class MonthTextWidget;

// One line of a chart: points (x, y) and a colour.
struct ChartLine {
    std::vector<QPointF> points;
    QColor color;
};

// A small line chart: its vertical range is exactly the lowest to the highest point (0 to 1
// without lines), horizontal grid lines, value labels on the left and the month names below.
// A pointer within 10 px (horizontally) of points marks them and shows their values.
class CompactLineChart : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double leftReserved = 40;
    static constexpr double bottomReserved = 30;
    static constexpr double touchDistance = 10;
    static constexpr int defaultHeight = 60;

    CompactLineChart(bool isPercent, std::vector<ChartLine> lines, QWidget* parent = nullptr);

    double minY() const { return minY_; }
    double maxY() const { return maxY_; }
    double minX() const { return minX_; }
    double maxX() const { return maxX_; }
    const std::vector<ChartLine>& lines() const { return lines_; }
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
    bool isPercent_;
    std::vector<ChartLine> lines_;
    double minY_;
    double maxY_;
    double minX_ = 0;
    double maxX_ = 1;
    std::optional<double> touchX_;
    MonthTextWidget* months_;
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
