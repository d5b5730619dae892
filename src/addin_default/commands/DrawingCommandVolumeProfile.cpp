/*
 * Places a volume profile with two presses and paints it from the chart's candles. The tool holds
 * two points, start and end, and derives four corner handles from them after the second press;
 * moving a corner writes back into those two points. The painter takes the non-filler candles
 * whose time lies between the two points and spreads each candle's volume over the price groups it
 * touches. It then finds the group of largest volume and the value area, and keeps that result
 * until the box in pixels or a setting changes. On painting it moves both points' prices to those
 * candles' span, so the box and its handles follow the data.
 */
#include "addin_default/commands/DrawingCommandVolumeProfile.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "addin_default/commands/PressCreation.h"
#include "core/drawing/ColorExtensions.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/candles/CandleStickList.h"

namespace zt {

using namespace ToolSupport;

namespace {

// The same description serves the background and both value-area colours.
constexpr const char* backgroundDescription = "The rectangle's background color & opacity.";

// Takes channels from 0 to 255 and an alpha from 0 to 1; Color's own order is alpha, red, green,
// blue, each from 0 to 1.
Color rgba(int r, int g, int b, double alpha) { return Color{alpha, r / 255.0, g / 255.0, b / 255.0}; }

}  // namespace

// The group count runs from 1 to 200 and both percentages from 0.1 to 100. The painter clamps the
// count and divides the percentages by 100 when it reads them. Settings go in the settings group;
// colours and the POC line go in the style group.
DrawingCommandVolumeProfile::DrawingCommandVolumeProfile() {
    const QString settings = QString::fromLatin1(PropertyGroup::settings);
    const QString style = QString::fromLatin1(PropertyGroup::style);
    addProperty(QString::fromLatin1(groupsName), std::make_shared<IntValue>(20, 1, 200), settings,
                QStringLiteral("The number of groups."));
    addProperty(QString::fromLatin1(valueAreaName), std::make_shared<PercentageValue>(70, 0.1, 100), settings,
                QStringLiteral("The volume are %"));
    addProperty(QString::fromLatin1(boxWidthName), std::make_shared<PercentageValue>(40, 0.1, 100), style,
                QStringLiteral("The Volume Profile's width."));
    addProperty(QString::fromLatin1(backgroundName), std::make_shared<RGBAColorValue>(rgba(112, 112, 112, 0.5)), style,
                QString::fromLatin1(backgroundDescription));
    addProperty(QString::fromLatin1(vahName), std::make_shared<RGBAColorValue>(rgba(255, 235, 59, 0.7)), style,
                QString::fromLatin1(backgroundDescription));
    addProperty(QString::fromLatin1(valName), std::make_shared<RGBAColorValue>(blue(0.7)), style,
                QString::fromLatin1(backgroundDescription));
    addProperty(QString::fromLatin1(pocName), std::make_shared<BorderValue>(2, rgba(244, 67, 54, 1)), style,
                QStringLiteral("The POC line color & style."));
    // Starts with one point, the band that pressPoint needs: with no point every press would be
    // ignored.
    points = {DrawingPoint{}};
}

void DrawingCommandVolumeProfile::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // With count 2, the first press fixes point 0, adds a band and the first handle; only the
    // second press gets past this check.
    if (pressPoint(*this, s, x, y, 2) != PressOutcome::last) return;
    interactionStatus = DrawingCommandInteractionStatus::done;
    // These three handles, with the one from the first press, make the four corners that
    // updateAnchorPoint fills in order.
    for (AnchorPointType type : {AnchorPointType::horizontal, AnchorPointType::vertical, AnchorPointType::horizontal})
        anchorPath().addPoint(0, 0, type);
    updateAnchorPoint();
    persist();
}

void DrawingCommandVolumeProfile::onHover(const SubWindowSnapshot& s, double x, double y) {
    // Before the first press there is one point, so the pointer moves nothing; between the presses
    // the band, point 1, follows it, as the painter's preview shows.
    if (points.size() == 2 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points[1] = pointerPoint(s, x, y);
}

void DrawingCommandVolumeProfile::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x,
                                                     double y) {
    const int index = anchorIndex(*this, anchor);
    // A handle not on this drawing (index -1) changes no point, but the handles are still
    // re-placed.
    if (points.size() >= 2 && index >= 0 && index <= 3) {
        const qint64 time = s.computeTime(x);
        const double price = s.computePrice(y);
        // Corners 0 and 3 hold the start time, 1 and 2 the end; 0 and 1 the first price.
        points[index == 0 || index == 3 ? 0 : 1].time = time;
        // Example: dragging corner 3 sets the start time and the end price. When the range holds
        // candles, a price set here holds only until the next paint, which moves both prices to
        // the candles' span.
        points[index <= 1 ? 0 : 1].price = price;
    }
    updateAnchorPoint();
}

void DrawingCommandVolumeProfile::updateAnchorPoint() {
    auto& anchors = anchorPath().points;
    // Does nothing before the second press, while fewer than four handles exist.
    if (points.size() < 2 || anchors.size() < 4) return;
    const DrawingPoint corners[] = {{points[0].time, points[0].price},
                                    {points[1].time, points[0].price},
                                    {points[1].time, points[1].price},
                                    {points[0].time, points[1].price}};
    for (size_t i = 0; i < 4; ++i) {
        anchors[i]->time = corners[i].time;
        anchors[i]->price = corners[i].price;
    }
}

// ---- computation

std::map<int, double> DrawingCommandVolumeProfilePainter::groupVolumes(const std::vector<CandleStick>& bars,
                                                                       double lowest, double highest, int groupCount) {
    std::map<int, double> volumes;
    // Every group gets an entry, even an empty one, so the painter draws and indexes all
    // groupCount groups.
    for (int k = 0; k < groupCount; ++k) volumes[k] = 0.0;
    const double step = (highest - lowest) / groupCount;
    const auto groupOf = [&](double price) {
        // A zero, negative or NaN step (a single price, or no bars) sends every price to group 0.
        if (!(step > 0)) return 0;
        // Example: lowest 100, highest 110 and 10 groups give step 1; price 102.5 lands in group
        // 2, and 110 itself gives 10, which is clamped to the last group, 9.
        const double index = std::floor((price - lowest) / step);
        return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(groupCount - 1)));
    };
    for (const CandleStick& bar : bars) {
        // Bars wholly outside the span, or without a volume, add nothing.
        if (bar.high < lowest || bar.low > highest || !bar.volume) continue;
        // A bar adds its full volume to every group from its low's to its high's, not a share of
        // it: low 102.5 and high 104.2 add it to groups 2, 3 and 4.
        for (int k = groupOf(bar.low), last = groupOf(bar.high); k <= last; ++k) volumes[k] += *bar.volume;
    }
    return volumes;
}

int DrawingCommandVolumeProfilePainter::pointOfControl(const std::map<int, double>& volumes) {
    int poc = 0;
    double maximum = 0.0;
    // The strict comparison keeps the lowest index among equal maxima, since the map iterates in
    // index order; an all-zero map never replaces the start value 0.
    for (const auto& [index, volume] : volumes)
        if (volume > maximum) {
            maximum = volume;
            poc = index;
        }
    return poc;
}

std::pair<int, int> DrawingCommandVolumeProfilePainter::valueArea(const std::map<int, double>& volumes, double share) {
    double total = 0;
    std::vector<std::pair<int, double>> ordered(volumes.begin(), volumes.end());
    for (const auto& entry : ordered) total += entry.second;
    // A copy sorted by volume, largest first; the sort is stable, so equal volumes keep ascending
    // index order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    int high = 0, low = 0;
    bool first = true;
    double sum = 0;
    // Groups are taken largest first until the running sum would pass the share of the total. The
    // result spans from the lowest to the highest index taken, so groups between those two count
    // as inside even if they were not taken. Example: volumes 10, 40, 30, 20 for groups 0 to 3 at
    // share 0.7 give sums 40 and 70, which stay within 70, then 90, which passes it; groups 1 and
    // 2 give {1, 2}.
    for (const auto& [index, volume] : ordered) {
        sum += volume;
        // If the largest group alone passes the share, none is taken and the result is {0, 0};
        // with a total of zero no sum passes it, so every group is taken.
        if (sum > total * share) break;
        high = std::max(high, index);
        low = first ? index : std::min(low, index);
        first = false;
    }
    return {low, high};
}

void DrawingCommandVolumeProfilePainter::initialize(const ChartingSnapshot& chart, qint64 time0, qint64 time1) {
    // Rebuilds the cached result; the counter lets the checks see how often this ran.
    ++computations_;
    // The infinite starting span stays infinite when no candle is taken, which paintVolumeProfile
    // tests.
    lowestPrice_ = std::numeric_limits<double>::infinity();
    highestPrice_ = -std::numeric_limits<double>::infinity();
    std::vector<CandleStick> taken;
    if (const auto& candles = chart.symbolInformation.candles) {
        for (size_t i = 0; i < candles->length(); ++i) {
            const CandleStick& bar = (*candles)[i];
            // Only bars with time0 <= time <= time1 count, so none does when time0 comes after
            // time1.
            if (bar.isFiller || bar.time < time0 || bar.time > time1) continue;
            // A bar with a non-finite low or high would spoil the span, so it is skipped.
            if (!std::isfinite(bar.low) || !std::isfinite(bar.high)) continue;
            taken.push_back(bar);
            lowestPrice_ = std::min(lowestPrice_, bar.low);
            highestPrice_ = std::max(highestPrice_, bar.high);
        }
    }
    // Reads groupCount_ and valueAreaRatio_, so draw must store the settings before calling this.
    volumeByGroup_ = groupVolumes(taken, lowestPrice_, highestPrice_, groupCount_);
    pocIndex_ = pointOfControl(volumeByGroup_);
    std::tie(valueAreaLowIndex_, valueAreaHighIndex_) = valueArea(volumeByGroup_, valueAreaRatio_);
}

// ---- painting

void DrawingCommandVolumeProfilePainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                                              const SubWindowSnapshot& s) {
    auto* profile = dynamic_cast<DrawingCommandVolumeProfile*>(&command);
    // Another tool's command, or one with fewer than two points, paints nothing.
    if (!profile || profile->points.size() < 2) return;
    const DrawingPoint& p0 = profile->points[0];
    const DrawingPoint& p1 = profile->points[1];
    // The box in pixels; it is also the cache key, so scrolling or zooming, which move it, bring a
    // new computation.
    const std::array<double, 4> rect{s.computeX(p0.time), s.computeY(p0.price), s.computeX(p1.time),
                                     s.computeY(p1.price)};
    // Between the presses only the time range is known, so the preview is a band over the full
    // height between the two times, with a line at each time.
    if (profile->interactionStatus == DrawingCommandInteractionStatus::inprogress) {
        canvas.fillRect(QRectF(QPointF(rect[0], 0), QPointF(rect[2], s.height)).normalized(),
                        QColor::fromRgba(previewBand));
        canvas.setPen(QPen(QColor::fromRgba(previewLine), 1));
        drawCrispLine(canvas, QPointF(rect[0], 0), QPointF(rect[0], s.height));
        drawCrispLine(canvas, QPointF(rect[2], 0), QPointF(rect[2], s.height));
        return;
    }
    const auto groups = require<IntValue>(command, QString::fromLatin1(DrawingCommandVolumeProfile::groupsName));
    const auto area = require<PercentageValue>(command, QString::fromLatin1(DrawingCommandVolumeProfile::valueAreaName));
    const auto width = require<PercentageValue>(command, QString::fromLatin1(DrawingCommandVolumeProfile::boxWidthName));
    // A stored count out of its bounds is taken at the nearest bound.
    const int groupCount = static_cast<int>(std::clamp<qint64>(groups->number, 1, 200));
    // Percentages become ratios: 70 gives 0.7.
    const double valueAreaRatio = area->number / 100, boxWidthRatio = width->number / 100;
    // Compared with the values of the last draw; the box width changes only the painting, yet it
    // also brings a recomputation.
    const bool settingsChanged =
        groupCount != groupCount_ || valueAreaRatio != valueAreaRatio_ || boxWidthRatio != boxWidthRatio_;
    groupCount_ = groupCount;
    valueAreaRatio_ = valueAreaRatio;
    boxWidthRatio_ = boxWidthRatio;
    // Since one painter serves every profile, painting a second profile brings a different box,
    // and so a new computation each time.
    if (rect != profileRect_ || settingsChanged) {
        profileRect_ = rect;
        initialize(chart, p0.time, p1.time);
    }
    paintVolumeProfile(*profile, canvas, s);
}

void DrawingCommandVolumeProfilePainter::paintVolumeProfile(DrawingCommandVolumeProfile& command, QPainter& canvas,
                                                            const SubWindowSnapshot& s) {
    // The background fills the box in both cases below.
    const QColor background =
        ColorExtensions::toQColor(require<RGBAColorValue>(command, QString::fromLatin1(DrawingCommandVolumeProfile::backgroundName))->color);
    const double left = profileRect_[0], right = profileRect_[2];
    // Without a candle in the range there is no price span: the drawing keeps its prices and
    // shows its box only.
    if (!std::isfinite(lowestPrice_) || !std::isfinite(highestPrice_)) {
        // Uses the box from the points' own prices.
        canvas.fillRect(QRectF(QPointF(left, profileRect_[1]), QPointF(right, profileRect_[3])).normalized(), background);
        return;
    }
    const double yLow = s.computeY(lowestPrice_), yHigh = s.computeY(highestPrice_);
    // The drawing's prices move to the candles' span and the handles follow. The next draw then
    // finds a changed box and computes once more, after which the prices hold still.
    command.points[0].price = lowestPrice_;
    command.points[1].price = highestPrice_;
    command.updateAnchorPoint();
    canvas.fillRect(QRectF(QPointF(left, yHigh), QPointF(right, yLow)).normalized(), background);

    const QColor inside = ColorExtensions::toQColor(
        require<RGBAColorValue>(command, QString::fromLatin1(DrawingCommandVolumeProfile::vahName))->color);
    const QColor outside = ColorExtensions::toQColor(
        require<RGBAColorValue>(command, QString::fromLatin1(DrawingCommandVolumeProfile::valName))->color);
    const auto poc = require<BorderValue>(command, QString::fromLatin1(DrawingCommandVolumeProfile::pocName));
    double maxVolume = 0;
    for (const auto& entry : volumeByGroup_) maxVolume = std::max(maxVolume, entry.second);
    // Group k spans from yLow + k·h to yLow + (k+1)·h, so group 0 starts at the lowest price.
    // Example: yLow 300, yHigh 100 and 10 groups give h = -20, and group 3 runs from 240 to 220;
    // normalized() handles the negative height.
    const double h = (yHigh - yLow) / groupCount_;
    for (const auto& [k, volume] : volumeByGroup_) {
        const double yk = yLow + k * h;
        // Bars have no length while no group holds volume.
        if (maxVolume > 0) {
            // Example: width ratio 0.4, a group with half the largest volume and a box 200 px wide
            // give a bar of 40 px. When left lies right of right, the length is negative and the
            // bar grows leftward.
            const double length = boxWidthRatio_ * (volume / maxVolume) * (right - left);
            // Each side is widened by a quarter pixel, so neighbouring bars overlap rather than
            // leave a seam.
            const QRectF bar(QPointF(left - 0.25, yk - 0.25), QPointF(left + length + 0.25, yk + h + 0.25));
            // Inside the value area means between its lowest and highest group, both included.
            const bool inArea = k >= valueAreaLowIndex_ && k <= valueAreaHighIndex_;
            canvas.fillRect(bar.normalized(), inArea ? inside : outside);
        }
        // The POC line crosses the full box width at the middle of its group; a thickness of zero
        // hides it.
        if (k == pocIndex_ && poc->thickness != 0) {
            canvas.setPen(linePen(*poc));
            drawCrispLine(canvas, QPointF(left, yk + h / 2), QPointF(right, yk + h / 2));
        }
    }
}

}  // namespace zt
