#pragma once

#include "addin_default/commands/DrawingCommandFibonacciAbstract.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// The move from point 0 to point 1 projected from point 2: level L lies at
// price 2 + L × (price 1 - price 0), between the times of points 1 and 2. Three presses.
class DrawingCommandFibonacciExtension final : public DrawingCommandFibonacciAbstract {
public:
    static constexpr const char* name = "DrawingCommandFibonacciExtension";

    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override { threeClickCreation(s, x, y); }
    void onHover(const SubWindowSnapshot& s, double x, double y) override { followLastPoint(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override {
        moveIndexed(s, anchor, x, y);
    }
    std::shared_ptr<EditionPanelFactory> getCustomEditionPanel() override;
};

using DrawingCommandFibonacciExtensionFactory = ToolFactory<DrawingCommandFibonacciExtension>;

class DrawingCommandFibonacciExtensionPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandFibonacciExtension::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
