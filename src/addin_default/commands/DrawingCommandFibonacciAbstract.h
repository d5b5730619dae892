#pragma once

#include <QPainter>
#include <QPen>
#include <memory>
#include <vector>

#include "addin_default/commands/LevelSlots.h"
#include "addin_default/commands/ToolSupport.h"

namespace zt {

// What the Fibonacci tools share: the style properties "Line", "Opacity", "Text style",
// "Display prices", "Display levels" and "Levels format" ("percent" or "fibonacci"), then the
// fifteen level slots (0 to 6 active), all in group "". The tools differ in their points and
// in how the points follow the pointer and the handles.
class DrawingCommandFibonacciAbstract : public DrawingCommand {
public:
    static constexpr const char* percentFormat = "percent";
    static constexpr const char* fibonacciFormat = "fibonacci";

    DrawingCommandFibonacciAbstract();

    // Queues a repaint of this drawing on its chart; nothing while it is on none.
    void updateGraph();

    LevelSlots& levelSlots() { return levelSlots_; }

protected:
    // The extension's and the channel's gestures: three presses, the newest point following the
    // pointer, each handle moving its own point.
    void threeClickCreation(const SubWindowSnapshot& s, double x, double y);
    void followLastPoint(const SubWindowSnapshot& s, double x, double y);
    void moveIndexed(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y);

private:
    LevelSlots levelSlots_;
};

// The properties the Fibonacci painters read, taken once per paint.
struct FibonacciPaint {
    explicit FibonacciPaint(DrawingCommand& command);

    // The label of a level at a price; empty when neither the level nor the price shows.
    QString label(const LevelSlots::Level& level, double price) const;
    // The band from the previous level's edge to this one, filled at the "Opacity" alpha.
    void fillBand(QPainter& canvas, const QPolygonF& band, const LevelSlots::Level& level) const;
    // The level line, 1 px, opaque.
    void drawLevelLine(QPainter& canvas, QPointF a, QPointF b, const LevelSlots::Level& level) const;
    // The label placed by the alignment in a box of zero height at y.
    void drawLabel(QPainter& canvas, const QString& text, const LevelSlots::Level& level, TextHAlignValue alignH,
                   double left, double right, double y) const;
    // A trend segment in the "Line" colour and thickness; nothing for thickness 0.
    void drawTrend(QPainter& canvas, QPointF a, QPointF b) const;

    std::shared_ptr<BorderValue> line;
    double opacity;
    std::shared_ptr<TextStyleValue> textStyle;
    bool displayPrices;
    bool displayLevels;
    bool percent;
    std::vector<LevelSlots::Level> levels;
};

}  // namespace zt
