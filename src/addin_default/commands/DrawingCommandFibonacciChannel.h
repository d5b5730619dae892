/*
 * Declares the Fibonacci channel tool and its painter. Pressing, hovering and moving a handle all
 * go to the shared three-point helpers of the Fibonacci base class. The painter is paired with
 * these drawings through the same name constant that the tool returns as its class name.
 */
#pragma once

#include "addin_default/commands/DrawingCommandFibonacciAbstract.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// Copies of the base line from point 0 to point 1, moved by L × (point 2 - point 1) for each
// level L. Three presses.
class DrawingCommandFibonacciChannel final : public DrawingCommandFibonacciAbstract {
public:
    // Both className and the painter's commandClassName return this constant, so the two stay
    // paired when it changes.
    static constexpr const char* name = "DrawingCommandFibonacciChannel";

    QString className() const override { return QString::fromLatin1(name); }

    // These are the same gestures the extension uses: three presses, the newest point following
    // the pointer, and each handle moving its own point.
    void onPanDown(const SubWindowSnapshot& s, double x, double y) override { threeClickCreation(s, x, y); }
    void onHover(const SubWindowSnapshot& s, double x, double y) override { followLastPoint(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override {
        moveIndexed(s, anchor, x, y);
    }
    std::shared_ptr<EditionPanelFactory> getCustomEditionPanel() override;
};

using DrawingCommandFibonacciChannelFactory = ToolFactory<DrawingCommandFibonacciChannel>;

// Draws the channel for any command whose class name matches; the drawing happens in the source
// file.
class DrawingCommandFibonacciChannelPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandFibonacciChannel::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
