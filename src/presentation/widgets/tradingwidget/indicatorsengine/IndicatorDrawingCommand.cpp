/*
 * Converts a pane's time and price into pixels and gives drawing commands their shared behaviour.
 * `draw` converts again only when the mapping taken from the snapshot differs from the last one,
 * counting each conversion, then paints with the given glyph set or a temporary one. `getExtremes`
 * caches its result for the last window it was asked for. `merge` carries any NaN into the result.
 */
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommand.h"

#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorGlyphs.h"

#include <algorithm>
#include <cmath>

#include "models/addin/SubWindowSnapshot.h"

namespace zt {

std::optional<SDKCoordinatesType> coordinatesTypeFromName(const QString& name) {
    if (name == QLatin1String("screen")) return SDKCoordinatesType::screen;
    if (name == QLatin1String("priceAndTime")) return SDKCoordinatesType::priceAndTime;
    return std::nullopt;
}

IndicatorPixelMapping IndicatorPixelMapping::of(const SubWindowSnapshot& snapshot) {
    return {snapshot.leftTime(), snapshot.pixelToTimeRatio(), snapshot.low, snapshot.pricePerPixel, snapshot.height,
            snapshot.width};
}

// min and max keep the pair in order whatever the sign of `msPerPixel`. For example, left time
// 1000, 60000 ms per pixel, width 100 and margin 4 give (1000 − 240000, 1000 + 6240000).
std::pair<double, double> IndicatorPixelMapping::shownTimes(double margin) const {
    const double left = double(leftTime) - margin * msPerPixel;
    const double right = double(leftTime) + (width + margin) * msPerPixel;
    return {std::min(left, right), std::max(left, right)};
}

double IndicatorPixelMapping::x(double time) const {
    const auto whole = truncatedTime(time);
    // A time with no whole value gives an x of NaN.
    if (!whole) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(*whole - leftTime) / msPerPixel;
}

double IndicatorPixelMapping::y(double price) const { return height - (price - low) / pricePerPixel; }

QPointF IndicatorPixelMapping::applyOffset(QPointF point, const std::optional<SDKOffset>& offset) const {
    if (!offset) return point;
    double dx = offset->dx, dy = offset->dy;
    if (offset->coordinatesType == SDKCoordinatesType::priceAndTime) {
        dx /= msPerPixel;
        dy /= pricePerPixel;
    }
    // dy is subtracted because it points upwards while pixel y grows down.
    return {point.x() + dx, point.y() - dy};
}

void IndicatorDrawingCommand::draw(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs* glyphs) {
    const IndicatorPixelMapping mapping = IndicatorPixelMapping::of(snapshot);
    // `mapping_` is empty until the first draw, so the first draw always converts.
    if (!mapping_ || !(*mapping_ == mapping)) {
        convert(mapping);
        mapping_ = mapping;
        ++conversions_;
    }
    if (glyphs) {
        paint(snapshot, canvas, *glyphs);
        return;
    }
    // Without a shared glyph set, a set lives only for this paint.
    IndicatorGlyphs own;
    paint(snapshot, canvas, own);
}

IndicatorDrawingCommand::Extremes IndicatorDrawingCommand::getExtremes(double from, double to) {
    const std::pair<double, double> window{from, to};
    // The cache is keyed by the exact pair, so any other window computes again.
    if (extremesWindow_ != window) {
        // Starting from (+inf, −inf) leaves that pair when nothing lies in the window.
        Extremes fresh{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        computeExtremes(from, to, fresh);
        extremes_ = fresh;
        extremesWindow_ = window;
    }
    return extremes_;
}

std::optional<IndicatorColumns> IndicatorDrawingCommand::columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                                             const SubWindowSnapshot&) const {
    // The base class knows only that an object is unchanged against itself.
    if (&earlier == this) return IndicatorColumns{};
    return std::nullopt;
}

void IndicatorDrawingCommand::merge(Extremes& extremes, double low, double high) {
    // Testing the accumulator too keeps a NaN result NaN through every later merge.
    if (std::isnan(extremes.first) || std::isnan(low) || std::isnan(high) || std::isnan(extremes.second)) {
        extremes = {std::nan(""), std::nan("")};
        return;
    }
    extremes.first = std::min(extremes.first, low);
    extremes.second = std::max(extremes.second, high);
}

}  // namespace zt
