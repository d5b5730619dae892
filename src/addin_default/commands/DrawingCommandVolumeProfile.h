#pragma once

#include <QRectF>
#include <array>
#include <limits>
#include <map>
#include <vector>

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"
#include "models/candles/CandleStick.h"

namespace zt {

// How the volume of a stretch of candles spreads over price: a box from the start to the end
// time whose height the painter keeps at the lowest low and the highest high of its candles.
// Two presses; four corner anchors.
class DrawingCommandVolumeProfile : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandVolumeProfile";
    static constexpr const char* groupsName = "Number of groups";
    static constexpr const char* valueAreaName = "Volume Area %";
    static constexpr const char* boxWidthName = "Box width %";
    static constexpr const char* backgroundName = "Background";
    static constexpr const char* vahName = "VAH (Value Area High)";
    static constexpr const char* valName = "VAL (Value Area Low)";
    static constexpr const char* pocName = "POC line";

    DrawingCommandVolumeProfile();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;

    // The four corners: (t0, p0), (t1, p0), (t1, p1), (t0, p1).
    void updateAnchorPoint();
};

using DrawingCommandVolumeProfileFactory = ToolFactory<DrawingCommandVolumeProfile>;

// Paints the profile from the chart's candles and keeps the last computation, which it redoes
// only when the drawing's box in pixels or one of its three settings changed. One painter
// serves every profile of a chart.
class DrawingCommandVolumeProfilePainter final : public DrawingCommandPainter {
public:
    static constexpr QRgb previewBand = 0xB02F4D85;
    static constexpr QRgb previewLine = 0xAF636363;

    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandVolumeProfile::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;

    // The groups of the taken bars between lowest and highest (group 0 at the bottom); with no
    // price span every volume goes to group 0.
    static std::map<int, double> groupVolumes(const std::vector<CandleStick>& bars, double lowest, double highest,
                                              int groupCount);
    // The group of the largest volume, the lowest among equals; 0 when all are empty.
    static int pointOfControl(const std::map<int, double>& volumes);
    // The lowest and the highest group of the value area.
    static std::pair<int, int> valueArea(const std::map<int, double>& volumes, double share);

    // The last computation, read by the checks.
    const std::map<int, double>& volumeByGroup() const { return volumeByGroup_; }
    double lowestPrice() const { return lowestPrice_; }
    double highestPrice() const { return highestPrice_; }
    int pocIndex() const { return pocIndex_; }
    int valueAreaHighIndex() const { return valueAreaHighIndex_; }
    int valueAreaLowIndex() const { return valueAreaLowIndex_; }
    int computations() const { return computations_; }

private:
    void initialize(const ChartingSnapshot& chart, qint64 time0, qint64 time1);
    void paintVolumeProfile(DrawingCommandVolumeProfile& command, QPainter& canvas, const SubWindowSnapshot& s);

    std::map<int, double> volumeByGroup_;
    double lowestPrice_ = std::numeric_limits<double>::infinity();
    double highestPrice_ = -std::numeric_limits<double>::infinity();
    // Left x0, top y0, right x1, bottom y1, as the points give them (left may lie right of right).
    std::array<double, 4> profileRect_{0, 0, 0, 0};
    int pocIndex_ = 0;
    int valueAreaHighIndex_ = 0;
    int valueAreaLowIndex_ = 0;
    int groupCount_ = 0;
    double boxWidthRatio_ = 0;
    double valueAreaRatio_ = 0;
    int computations_ = 0;
};

}  // namespace zt
