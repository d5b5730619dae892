#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace zt {

class IndicatorGlyphs;
class SubWindowSnapshot;

// The kinds of coordinates a script draws in: pixels of the pane's chart area (x to the right
// from its left edge, y down from its top edge), or chart time (epoch milliseconds) and price.
enum class SDKCoordinatesType { screen, priceAndTime };

// The names scripts use: "screen", "priceAndTime"; none for any other text.
std::optional<SDKCoordinatesType> coordinatesTypeFromName(const QString& name);

// A shift of a point of a primitive: dx to the right, dy upwards.
struct SDKOffset {
    double dx = 0;
    double dy = 0;
    SDKCoordinatesType coordinatesType = SDKCoordinatesType::screen;
};

// How a primitive strokes or fills: width in pixels and a 32-bit ARGB colour. A new paint is
// opaque black and 0 wide.
struct IndicatorPaint {
    double strokeWidth = 0;
    std::uint32_t color = 0xff000000u;

    QColor qColor() const { return QColor::fromRgba(color); }
};

// The look of a script's text: attributes the script did not give take the text defaults.
struct IndicatorTextStyle {
    std::optional<double> fontSize;
    std::optional<std::uint32_t> color;
    bool bold = false;
    bool italic = false;
};

// The look of a script's icon, always a glyph of the "MaterialIcons" font.
struct IndicatorIconStyle {
    static constexpr double defaultSize = 20;
    static constexpr std::uint32_t defaultColor = 0xff9e9e9e;  // the toolkit's grey
    double size = defaultSize;
    std::uint32_t color = defaultColor;
};

// The numbers of a pane that place times and prices: a primitive converts again when they
// change.
struct IndicatorPixelMapping {
    qint64 leftTime = 0;
    double msPerPixel = 0;
    double low = 0;
    double pricePerPixel = 0;
    double height = 0;
    double width = 0;  // of the chart area: what lies beyond is not painted

    static IndicatorPixelMapping of(const SubWindowSnapshot& snapshot);
    bool operator==(const IndicatorPixelMapping&) const = default;

    // A time (truncated to whole milliseconds) to x; a price to y.
    double x(double time) const;
    double y(double price) const;
    // The times at the chart area's edges, widened by `margin` pixels on each side.
    std::pair<double, double> shownTimes(double margin) const;
    QPointF point(double time, double price) const { return {x(time), y(price)}; }
    // An offset converted and applied to a point already in pixels: a time-and-price offset
    // is a shift of dx milliseconds and dy in price, so it scales by the pane's ratios.
    QPointF applyOffset(QPointF point, const std::optional<SDKOffset>& offset) const;
};

// A span of a pane's pixel columns, from `left` to `right` (pixels of the chart area, those
// ends included); empty until a column is added.
struct IndicatorColumns {
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();

    bool empty() const { return !(left <= right); }
    void add(double from, double to) {
        left = std::min(left, from);
        right = std::max(right, to);
    }
    void add(const IndicatorColumns& other) {
        if (!other.empty()) add(other.left, other.right);
    }
};

// What an indicator script drew with one message, in one pane. It keeps what the script sent
// (times and prices, or pixels) apart from its pixels, which it computes at its first paint and
// again whenever the pane's mapping changes. Its price extremes come from what the script sent,
// times compared with times, and are cached.
class IndicatorDrawingCommand {
public:
    using Extremes = std::pair<double, double>;

    IndicatorDrawingCommand() = default;
    virtual ~IndicatorDrawingCommand() = default;
    IndicatorDrawingCommand(const IndicatorDrawingCommand&) = delete;
    IndicatorDrawingCommand& operator=(const IndicatorDrawingCommand&) = delete;

    std::optional<QString> indicatorKey;  // the pane the run was for; none for the main pane
    bool ownSpace = false;                // the needOwnSpace of the indicator that drew it

    // Converts when the pane's mapping differs from the last one, then paints; texts and icons
    // with the glyphs' fonts when given (one set per painting thread).
    void draw(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs* glyphs = nullptr);
    // The lowest and highest price of what lies strictly later than `from` and not later than
    // `to` (epoch milliseconds), cached for that window; (+inf, -inf) when nothing does. A NaN
    // price makes the pair NaN.
    Extremes getExtremes(double from, double to = std::numeric_limits<double>::infinity());

    bool needsConvert() const { return !mapping_.has_value(); }
    // What its last paint may have touched, in the pane's coordinates (those of the canvas
    // before its transform); none when not known.
    virtual std::optional<QRectF> paintReach(const SubWindowSnapshot&) const { return std::nullopt; }
    // The columns where this primitive, painted for the pane, paints otherwise than the earlier
    // one painted for the same pane (its edges and antialiased pixels included): empty when it
    // paints just the same, none when that is not told. Reads only what the scripts sent of
    // either, never what painting computes, so the earlier one may be painted meanwhile.
    virtual std::optional<IndicatorColumns> columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                                const SubWindowSnapshot& snapshot) const;
    // Whether its pixels move with the pane's times alone: painted for a view that a whole number
    // of pixels later, they lie as many pixels to the left (what is placed by time, or is alike
    // across the pane); not what stays at the same pixels.
    virtual bool movesWithTime() const { return false; }
    // About the memory the primitive takes, its pixels once painted included.
    virtual std::size_t footprint() const { return kBaseFootprint; }
    static constexpr std::size_t kBaseFootprint = 256;
    int conversions() const { return conversions_; }

protected:
    // Fills the pixel cache from the source coordinates.
    virtual void convert(const IndicatorPixelMapping& mapping) = 0;
    virtual void paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const = 0;
    // Merges the prices of the source coordinates later than `from` and not later than `to`
    // into the accumulator.
    virtual void computeExtremes(double from, double to, Extremes& extremes) const = 0;

    // The running minimum and maximum, a NaN on either side giving NaN.
    static void merge(Extremes& extremes, double low, double high);

private:
    std::optional<IndicatorPixelMapping> mapping_;
    int conversions_ = 0;
    std::optional<std::pair<double, double>> extremesWindow_;  // what extremes_ were computed for
    Extremes extremes_;
};

using IndicatorDrawingCommandPtr = std::shared_ptr<IndicatorDrawingCommand>;

}  // namespace zt
