#pragma once

#include <QDateTime>

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// The selection pointer, the default tool: while it is active the drawings can be selected,
// dragged and edited, a press on empty chart space pans the chart, and a dashed cross-hair with
// the price and time under the mouse follows the pointer. It is never stored.
class DrawingCommandPointer final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandPointer";
    static constexpr const char* key = "pointer";

    QString className() const override { return QString::fromLatin1(name); }

    void onActivate() override;
    void onDeactivate() override;
    void onHover(const SubWindowSnapshot& subWindow, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& subWindow, double x, double y) override { onHover(subWindow, x, y); }
    void onPanDown(const SubWindowSnapshot& subWindow, double x, double y) override;
    void onPanEnd() override;
    void onExit() override { hidden = true; }

    double screenX = 0;
    double screenY = 0;
    qint64 mouseTime = 0;  // open time of the bar slot under the mouse
    double mousePrice = 0;
    bool hidden = true;  // the mouse is off the chart, or has not come over it yet
};

using DrawingCommandPointerFactory = ToolFactory<DrawingCommandPointer>;

// The cross-hair of the pointer over the whole chart: grey dashes of 6 pixels, the price under
// the mouse in a 70 × 20 label in the price column and its time in a 140 × 20 label in the time
// row, both in the accent colour.
class DrawingCommandPointerPainter final : public DrawingCommandPainter {
public:
    static constexpr double priceLabelWidth = 70;
    static constexpr double timeLabelWidth = 140;
    static constexpr double labelHeight = 20;
    static const QColor lineColor;

    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandPointer::name); }
    void draw(DrawingCommand&, QPainter&, ChartingSnapshot&, const SubWindowSnapshot&) override {}
    void drawGlobal(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart) override;
    void drawIndicators(const DrawingCommandPointer& command, QPainter& canvas, QPointF position,
                        const ChartingSnapshot& chart) const;
    // The date with the abbreviated month in the language ("Jan 5, 2024", "5 janv. 2024",
    // "5 ene 2024"), then, below a day, the time of day on 24 hours ("14:03:07").
    static QString dateFormatter(const QDateTime& date, bool dailyOrMore,
                                 const QString& languageCode = QStringLiteral("en"));
    // The text of the time label, for the chart's timeframe.
    static QString timeLabel(const DrawingCommandPointer& command, const ChartingSnapshot& chart,
                             const QString& languageCode);
};

}  // namespace zt
