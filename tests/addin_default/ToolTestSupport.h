#pragma once

#include <QTest>
#include <QWidget>
#include <memory>
#include <ostream>

#include "models/addin/ChartingSnapshot.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

// How the checks show a drawing point.
inline void PrintTo(const DrawingPoint& p, std::ostream* out) { *out << "(" << p.time << ", " << p.price << ")"; }

}  // namespace zt

namespace zt::test {

// A fixed time mapping: the left edge at time 0, one second per pixel.
class FixedMapping final : public ChartTimeMapping {
public:
    qint64 leftTime() const override { return 0; }
    double pixelToTimeRatio() const override { return 1000; }
};

// A sub-window 400 px high where the price is 400 - y, x pixels are x seconds, and a chart that
// receives what the tools queue.
struct ToolBench {
    ToolBench() {
        pane.controller = std::make_shared<FixedMapping>();
        pane.low = 0;
        pane.pricePerPixel = 1;
        pane.height = 400;
        pane.maxHeight = 400;
        pane.width = 600;
        chart->width = 600;
        chart->height = 400;
    }
    template <typename T>
    std::shared_ptr<T> tool() {
        auto command = std::make_shared<T>();
        command->setup(chart);
        return command;
    }
    // Presses at each point, in order.
    void presses(DrawingCommand& command, std::initializer_list<QPointF> at) {
        for (const QPointF& p : at) command.onPanDown(pane, p.x(), p.y());
    }
    static DrawingPoint point(double x, double y) { return DrawingPoint{static_cast<qint64>(x * 1000), 400 - y}; }
    std::vector<DrawingPoint> anchorPoints(const DrawingCommand& command) const {
        std::vector<DrawingPoint> out;
        for (const auto& a : command.anchorPath().points) out.push_back(DrawingPoint{a->time, a->price});
        return out;
    }

    SubWindowSnapshot pane;
    std::shared_ptr<ChartingSnapshot> chart = std::make_shared<ChartingSnapshot>();
};

// Holds Shift down (as the keyboard state the tools read) while it lives.
struct ShiftHeld {
    ShiftHeld() { QTest::keyPress(&target, Qt::Key_Shift, Qt::ShiftModifier); }
    ~ShiftHeld() { QTest::keyRelease(&target, Qt::Key_Shift, Qt::NoModifier); }
    QWidget target;
};

}  // namespace zt::test
