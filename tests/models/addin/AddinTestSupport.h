/*
 * Shared helpers for the add-in drawing tests. They provide a fixed time mapping, a standard
 * sub-window that uses it, and a two-point line drawing that records each callback so tests can
 * check what the anchor path asked. There is also a registry that knows only that drawing, and a
 * short event-loop pump for queued chart actions.
 */
#pragma once

#include <QCoreApplication>
#include <vector>

#include "models/addin/AddIn.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/addin/drawing/DrawingCommandRegistry.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "support/QtPrinters.h"

namespace zt::test {

// A controller's time mapping with settable numbers.
struct FixedTimeMapping : ChartTimeMapping {
    // Returns the given left time and milliseconds per pixel unchanged, so pixel-to-time results
    // are easy to work out by hand.
    FixedTimeMapping(qint64 left, double ratio) : left(left), ratio(ratio) {}
    qint64 leftTime() const override { return left; }
    double pixelToTimeRatio() const override { return ratio; }
    qint64 left;
    double ratio;
};

// A sub-window 200 px high showing prices from 100 (bottom) at 0.5 per pixel, times from
// leftTime at ratio milliseconds per pixel.
inline SubWindowSnapshot subWindow(qint64 leftTime = 0, double ratio = 1000, std::optional<QString> key = {}) {
    // The prices shown run from 100 at y = 200 up to 100 + 200 × 0.5 = 200 at y = 0.
    SubWindowSnapshot s;
    s.low = 100;
    s.pricePerPixel = 0.5;
    s.height = 200;
    s.maxHeight = 200;
    s.width = 300;
    s.indicatorKey = std::move(key);
    // The mapping is held by shared pointer, so copies of the snapshot share the same controller.
    s.controller = std::make_shared<FixedTimeMapping>(leftTime, ratio);
    return s;
}

// A two-point line tool as the drawing tools are built: its properties, and handles that move
// their drawing point when dragged.
class DrawingCommandTestLine : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandTestLine";

    // Four style properties are added; the border belongs to the "box" group. The single default
    // DrawingPoint is something tests clear or overwrite when they set their own points.
    DrawingCommandTestLine() {
        addProperty(QStringLiteral("Line"), std::make_shared<LineValue>(2, Color::fromArgb32(0xFF2196F3)),
                    PropertyGroup::style, QStringLiteral("Line of the drawing."));
        addProperty(QStringLiteral("Background"), std::make_shared<RGBColorValue>(Color::fromArgb32(0x00FF0000)),
                    PropertyGroup::style, QStringLiteral("Fill."));
        addProperty(QStringLiteral("Opacity"), std::make_shared<OpacityValue>(0.5), PropertyGroup::style,
                    QStringLiteral("Fill opacity."));
        addProperty(QStringLiteral("Border"), std::make_shared<BorderValue>(1, Color::fromArgb32(0xFF000000)),
                    PropertyGroup::style, QStringLiteral("Border of the box."), QStringLiteral("box"));
        points.push_back(DrawingPoint{});
    }

    QString className() const override { return QString::fromLatin1(name); }

    // Each moved handle's address is recorded before it is moved to the time and price under (x,
    // y) in the sub-window s.
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& point, double x, double y) override {
        moved.push_back(&point);
        point.time = s.computeTime(x);
        point.price = s.computePrice(y);
    }
    void onAnchorPointsMoved() override { ++wholeMoves; }
    // Each query is logged; it hits for any x above 50, whatever y is.
    bool isPathSelectedAt(const SubWindowSnapshot&, double x, double y) override {
        customHits.emplace_back(x, y);
        return x > 50;
    }

    std::vector<AnchorPoint*> moved;
    int wholeMoves = 0;
    std::vector<std::pair<double, double>> customHits;
};

inline DrawingCommandRegistry testRegistry() {
    DrawingCommandRegistry registry;
    registry.add(QString::fromLatin1(DrawingCommandTestLine::name), [] { return std::make_shared<DrawingCommandTestLine>(); });
    return registry;
}

// Runs the event loop until the queued deliveries have arrived.
inline void deliverQueuedEvents() {
    // Three passes, so deliveries that queue more events during an earlier pass also run before
    // the test checks.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace zt::test
