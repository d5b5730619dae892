#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommand.h"
#include "presentation/widgets/tradingwidget/utils/ChartLegend.h"

namespace zt {

// The eight kinds of what a script draws. Coordinates named x and y are a time (epoch
// milliseconds) and a price unless a coordinates type says they are pixels.

// A segment between two points, each with an optional offset.
class IndicatorDrawingCommandLine final : public IndicatorDrawingCommand {
public:
    IndicatorPaint paintStyle;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::optional<SDKOffset> offset1, offset2;

    QPointF start() const { return start_; }
    QPointF end() const { return end_; }
    bool movesWithTime() const override { return true; }

protected:
    void convert(const IndicatorPixelMapping& mapping) override;
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    std::optional<QRectF> paintReach(const SubWindowSnapshot& snapshot) const override;
    std::optional<IndicatorColumns> columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                        const SubWindowSnapshot& snapshot) const override;
    void computeExtremes(double from, double to, Extremes& extremes) const override;

private:
    QPointF start_, end_;
};

// An open poly-line.
class IndicatorDrawingCommandPath : public IndicatorDrawingCommand {
public:
    IndicatorPaint paintStyle;
    SDKCoordinatesType coordinatesType = SDKCoordinatesType::priceAndTime;
    std::vector<QPointF> points;

    const std::vector<QPointF>& pixels() const { return pixels_; }
    std::size_t footprint() const override { return kBaseFootprint + points.size() * 3 * sizeof(QPointF); }
    // Tells, once the points and their coordinates type are set, that every point's time is finite
    // and none is earlier than the one before, as found while they were read.
    void noteTimesGoForward() const { forward_ = coordinatesType == SDKCoordinatesType::priceAndTime; }

    bool movesWithTime() const override { return coordinatesType == SDKCoordinatesType::priceAndTime; }

protected:
    void convert(const IndicatorPixelMapping& mapping) override;
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    std::optional<QRectF> paintReach(const SubWindowSnapshot& snapshot) const override;
    std::optional<IndicatorColumns> columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                        const SubWindowSnapshot& snapshot) const override;
    void computeExtremes(double from, double to, Extremes& extremes) const override;

    // The points' indices from the first to one past the last that lie within the times, with
    // one more on each side so that the line reaches the edges; all of them unless the points
    // go forward in time.
    std::pair<size_t, size_t> pointsWithin(std::pair<double, double> times) const;
    bool goesForward() const;
    // The drawn points, from the first to one past the last, that paint what the canvas's clip shows.
    std::pair<size_t, size_t> drawnWithin(const QPainter& canvas) const;
    std::optional<IndicatorColumns> movedCornersColumns(const IndicatorDrawingCommandPath& before,
                                                        const std::vector<std::pair<size_t, size_t>>& changed,
                                                        const IndicatorPixelMapping& mapping, double margin) const;
    // A polygon keeps all its points: cut, it would close elsewhere.
    virtual bool closed() const { return false; }

    std::vector<QPointF> pixels_;
    std::vector<QPointF> drawn_;  // the pixels cut to each column's extremes
    mutable std::optional<bool> forward_;  // whether the times never decrease (all finite)
};

// A closed polygon, filled whatever the paint's width.
class IndicatorDrawingCommandFill final : public IndicatorDrawingCommandPath {
protected:
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    std::optional<QRectF> paintReach(const SubWindowSnapshot& snapshot) const override;
    bool closed() const override { return true; }
};

// Bars from the zero line (price 0, or the top edge in screen coordinates) to each height, in
// each bar's colour, one pixel narrower than a candle. Lists of unequal length give as many bars
// as the shortest holds.
class IndicatorDrawingCommandHistogram final : public IndicatorDrawingCommand {
public:
    SDKCoordinatesType coordinatesType = SDKCoordinatesType::priceAndTime;
    std::vector<double> points;
    std::vector<double> highs;
    std::vector<std::uint32_t> colors;

    size_t barCount() const;
    // As the path's, of all the times given (the bars' are among them).
    void noteTimesGoForward() const { forward_ = coordinatesType == SDKCoordinatesType::priceAndTime; }
    std::size_t footprint() const override {
        return kBaseFootprint + points.size() * sizeof(double) + highs.size() * (sizeof(double) + sizeof(QPointF)) +
               colors.size() * sizeof(std::uint32_t);
    }
    double zeroLine() const { return zeroLine_; }
    const std::vector<QPointF>& tops() const { return tops_; }

    bool movesWithTime() const override { return coordinatesType == SDKCoordinatesType::priceAndTime; }

protected:
    void convert(const IndicatorPixelMapping& mapping) override;
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    std::optional<QRectF> paintReach(const SubWindowSnapshot& snapshot) const override;
    std::optional<IndicatorColumns> columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                        const SubWindowSnapshot& snapshot) const override;
    void computeExtremes(double from, double to, Extremes& extremes) const override;

private:
    bool goesForward() const;

    std::vector<QPointF> tops_;  // of the bars from firstBar_ on, those the view may show
    size_t firstBar_ = 0;
    double zeroLine_ = 0;
    mutable std::optional<bool> forward_;  // whether the times never decrease (all finite)
};

// A horizontal line across the whole chart area at a price.
class IndicatorDrawingCommandHLine final : public IndicatorDrawingCommand {
public:
    IndicatorPaint paintStyle;
    double y = 0;

    double pixelY() const { return pixelY_; }

    bool movesWithTime() const override { return true; }  // alike across the pane

protected:
    void convert(const IndicatorPixelMapping& mapping) override;
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    std::optional<QRectF> paintReach(const SubWindowSnapshot& snapshot) const override;
    std::optional<IndicatorColumns> columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                        const SubWindowSnapshot& snapshot) const override;
    void computeExtremes(double from, double to, Extremes& extremes) const override;

private:
    double pixelY_ = 0;
};

// A filled rectangle between two corners, each with an optional offset.
class IndicatorDrawingCommandRectangle final : public IndicatorDrawingCommand {
public:
    IndicatorPaint paintStyle;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::optional<SDKOffset> offset1, offset2;

    QPointF topLeft() const { return first_; }
    QPointF bottomRight() const { return second_; }

    bool movesWithTime() const override { return true; }

protected:
    void convert(const IndicatorPixelMapping& mapping) override;
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    std::optional<QRectF> paintReach(const SubWindowSnapshot& snapshot) const override;
    std::optional<IndicatorColumns> columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                        const SubWindowSnapshot& snapshot) const override;
    void computeExtremes(double from, double to, Extremes& extremes) const override;

private:
    QPointF first_, second_;
};

// A text whose left edge is at the point and whose bottom is on it.
class IndicatorDrawingCommandTextAt final : public IndicatorDrawingCommand {
public:
    IndicatorTextStyle textStyle;
    double x = 0, y = 0;
    QString text;
    std::optional<SDKOffset> offset;

    QPointF anchor() const { return anchor_; }
    std::size_t footprint() const override { return kBaseFootprint + std::size_t(text.size()) * sizeof(QChar); }

    bool movesWithTime() const override { return true; }

protected:
    void convert(const IndicatorPixelMapping& mapping) override;
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    std::optional<IndicatorColumns> columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                        const SubWindowSnapshot& snapshot) const override;
    void computeExtremes(double from, double to, Extremes& extremes) const override;

private:
    QPointF anchor_;
};

// One glyph of the icon font, centred on the point.
class IndicatorDrawingCommandIcon final : public IndicatorDrawingCommand {
public:
    double x = 0, y = 0;
    qint64 codepoint = 0;
    std::optional<SDKOffset> offset;
    IndicatorIconStyle iconStyle;

    QPointF centre() const { return centre_; }
    // The glyph's box: from (x - size / 2, y - size / 2), size wide and high.
    QRectF box() const;

    bool movesWithTime() const override { return true; }

protected:
    void convert(const IndicatorPixelMapping& mapping) override;
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    std::optional<IndicatorColumns> columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                        const SubWindowSnapshot& snapshot) const override;
    void computeExtremes(double from, double to, Extremes& extremes) const override;

private:
    QPointF centre_;
};

// The error of an indicator that was stopped, written at the top left of its pane, one line
// per stopped indicator; in the main pane below the hovered bar's legend, which would cover it.
// It takes no part in the pane's price range.
class IndicatorDrawingCommandNotice final : public IndicatorDrawingCommand {
public:
    static constexpr double fontSize = 12;
    static constexpr double lineHeight = 16;
    static constexpr double margin = 6;
    static constexpr std::uint32_t color = 0xffef5350;  // the toolkit's red 400

    QString text;
    int line = 0;  // the line of the pane it stands on, from the top

    // The left end of the text's baseline.
    QPointF baseline() const { return {margin, top() + margin + lineHeight * (line + 1) - 4}; }
    // Where its lines start: the pane's top, or the legend's bottom in the main pane.
    double top() const { return indicatorKey ? 0 : ChartLegend::reach; }

protected:
    void convert(const IndicatorPixelMapping&) override {}
    void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const override;
    void computeExtremes(double, double, Extremes&) const override {}
};

}  // namespace zt
