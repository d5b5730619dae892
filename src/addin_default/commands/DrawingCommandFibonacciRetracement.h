/*
 * Declares the Fibonacci retracement tool and its painter. Unlike the channel and the extension,
 * it handles its own presses, hover and handles. The painter is paired with these drawings through
 * the name constant.
 */
#pragma once

#include "addin_default/commands/DrawingCommandFibonacciAbstract.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// Fibonacci levels between two points, placed by two presses: level L lies at
// price 0 + L × (price 1 - price 0), between the points' times.
class DrawingCommandFibonacciRetracement final : public DrawingCommandFibonacciAbstract {
public:
    static constexpr const char* name = "DrawingCommandFibonacciRetracement";

    QString className() const override { return QString::fromLatin1(name); }

    // Creation takes two presses; see the source file for how the second one finishes the drawing.
    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    // Forwarding to onHover lets a drag place point 1 the same way plain pointer movement does.
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
    std::shared_ptr<EditionPanelFactory> getCustomEditionPanel() override;
};

using DrawingCommandFibonacciRetracementFactory = ToolFactory<DrawingCommandFibonacciRetracement>;

// Draws the retracement for any command whose class name matches.
class DrawingCommandFibonacciRetracementPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandFibonacciRetracement::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
