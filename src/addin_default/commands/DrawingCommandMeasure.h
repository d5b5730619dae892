#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "l10n/AppLocalizations.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

class CandleStickList;

// Measures the span between two points: time, price difference and traded volume. Two
// presses; no properties. The painter's sub-window pass caches the screen positions below for
// its chart-wide pass (the marks on the time row and the price column).
class DrawingCommandMeasure : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandMeasure";

    DrawingCommandMeasure() { points = {DrawingPoint{}}; }
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;

    double startX = 0;
    qint64 startTime = 0;
    double endX = 0;
    qint64 endTime = 0;
    double startY = 0;
    double startPrice = 0;
    double endY = 0;
    double endPrice = 0;

private:
    void updateAnchorPoint() { ToolSupport::placeAnchors(*this, 2); }
};

using DrawingCommandMeasureFactory = ToolFactory<DrawingCommandMeasure>;

class DrawingCommandMeasurePainter final : public DrawingCommandPainter {
public:
    static constexpr QRgb risingColor = 0xFF2196F3;
    static constexpr QRgb fallingColor = 0xFFF44336;
    static constexpr double boxWidth = 120;
    static constexpr double boxHeight = 70;

    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandMeasure::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
    void drawGlobal(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart) override;

    // The largest whole unit of a duration: "1 week", "2 days", "0 seconds".
    static QString durationText(qint64 milliseconds);
    // The volume of the bars that are not fillers and open between the two times, both included.
    static double volumeBetween(const CandleStickList* candles, qint64 time0, qint64 time1);
    // The top of the information box: below the end point when it is not higher, else above
    // it, kept inside the sub-window.
    static double boxTop(double y0, double y1, double maxHeight);
    // The three lines of the information box in the language.
    static QStringList infoLines(const AppLocalizations& texts, qint64 timeSpan, double priceSpan, double volume);
};

}  // namespace zt
