/*
 * Implements the pointer tool and its painter. Each hover or pan update records the pointer's
 * screen position, its bar time and its price on the command, and clears `hidden`. A press
 * switches the chart's mouse mode from none to drag, and the end of the pan switches it back.
 * Activation turns chart selection on and deactivation turns it off. `drawGlobal` later reads the
 * stored fields to draw the cross-hair across the whole chart and the price and time labels.
 * Nothing is drawn until a hover has run.
 */
#include "addin_default/commands/DrawingCommandPointer.h"

#include <QLocale>
#include <QPainter>

#include "core/formatters/Formatter.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/candles/InstrumentTimeframe.h"
#include "presentation/theming/PanelThemeData.h"
#include "presentation/widgets/tradingwidget/drawingengine/CandleUnderPointer.h"
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"

namespace zt {

void DrawingCommandPointer::onActivate() { ToolSupport::chartOf(*this).selectionEnabled = true; }

void DrawingCommandPointer::onDeactivate() { ToolSupport::chartOf(*this).selectionEnabled = false; }

void DrawingCommandPointer::onHover(const SubWindowSnapshot& subWindow, double x, double y) {
    ChartingSnapshot& chart = ToolSupport::chartOf(*this);
    hidden = false;
    // The system cursor is hidden while the pointer is over the chart, and the painted cross-hair
    // marks the position instead.
    chart.mouseCursor = Qt::BlankCursor;
    // The position is kept in screen coordinates because `drawGlobal` paints over the whole chart
    // and converts it back with `chart.screenToLocal`.
    const QPointF screen = subWindow.localToScreen(QPointF(x, y));
    screenX = screen.x();
    screenY = screen.y();
    // The time label names the bar under the pointer, as the legend does.
    mouseTime = subWindow.computeTime(x);
    // With no controller, or when `slotTime` gives no value, `mouseTime` stays the raw time that
    // `computeTime` gave for x.
    if (subWindow.controller) {
        const qint64 tf = InstrumentTimeframeExtension::toDuration(chart.symbolInformation.timeframe).count();
        const CandleStickList* candles = chart.symbolInformation.candles.get();
        if (auto slot = CandleUnderPointer::slotTime(candles, *subWindow.controller, x, tf)) mouseTime = *slot;
    }
    mousePrice = subWindow.computePrice(y);
}

void DrawingCommandPointer::onPanDown(const SubWindowSnapshot&, double, double) {
    ChartingSnapshot& chart = ToolSupport::chartOf(*this);
    // Only a chart with no mouse mode starts dragging; any mode already set is left as it is.
    if (chart.mouseMode == DrawingSystemLayerMouseMode::none) chart.mouseMode = DrawingSystemLayerMouseMode::drag;
}

// Resets the mode unconditionally, whichever mode the press set.
void DrawingCommandPointer::onPanEnd() { ToolSupport::chartOf(*this).mouseMode = DrawingSystemLayerMouseMode::none; }

const QColor DrawingCommandPointerPainter::lineColor = QColor(158, 158, 158);

void DrawingCommandPointerPainter::drawGlobal(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart) {
    const auto& pointer = dynamic_cast<const DrawingCommandPointer&>(command);
    // Hidden before the first hover and after `onExit`.
    if (pointer.hidden) return;
    const QPointF p = chart.screenToLocal(QPointF(pointer.screenX, pointer.screenY));
    canvas.save();
    // Smoothing is turned off so the dotted lines stay sharp.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // The vertical line spans the full chart height and the horizontal line spans the full chart
    // width, both through the pointer.
    PainterHelper::drawDottedLine(canvas, lineColor, QPointF(p.x(), 0), QPointF(p.x(), chart.height));
    PainterHelper::drawDottedLine(canvas, lineColor, QPointF(0, p.y()), QPointF(chart.width, p.y()));
    canvas.restore();
    // The labels are drawn after `restore`, inside their own `save`/`restore` pair.
    drawIndicators(pointer, canvas, p, chart);
}

void DrawingCommandPointerPainter::drawIndicators(const DrawingCommandPointer& command, QPainter& canvas,
                                                  QPointF p, const ChartingSnapshot& chart) const {
    const AppThemePtr theme = DrawingEngine::themeOf(canvas);
    const PanelThemeData& accent = theme->registry().accent();
    QColor fill = accent.qbackground();
    // The accent background is drawn at 80% opacity.
    fill.setAlphaF(0.8f);
    const TextPaintStyle text{accent.normal.font(), accent.normal.qcolor()};
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(fill);
    // The price label starts at `chart.width` and is centred on the pointer's height: for y = 100
    // it spans 90 to 110.
    const QRectF price(chart.width, p.y() - labelHeight / 2, priceLabelWidth, labelHeight);
    canvas.drawRoundedRect(price, 3, 3);
    PainterHelper::drawTextOnBox(canvas, Formatter::formatPrice(command.mousePrice), text, TextHAlignValue::center,
                                 TextVAlignValue::middle, price.left(), price.top(), price.right(), price.bottom());
    // The time label starts at `chart.height` and is centred on the pointer's x: for x = 300 it
    // spans 230 to 370.
    const QRectF time(p.x() - timeLabelWidth / 2, chart.height, timeLabelWidth, labelHeight);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(fill);
    canvas.drawRoundedRect(time, 3, 3);
    const QString& language = DrawingEngine::languageOf(canvas).languageCode();
    PainterHelper::drawTextOnBox(canvas, timeLabel(command, chart, language), text, TextHAlignValue::center,
                                 TextVAlignValue::middle, time.left(), time.top(), time.right(), time.bottom());
    canvas.restore();
}

QString DrawingCommandPointerPainter::timeLabel(const DrawingCommandPointer& command, const ChartingSnapshot& chart,
                                               const QString& languageCode) {
    // 86,400,000 ms is one day.
    const auto day = std::chrono::milliseconds(86'400'000);
    // Timeframes of a day or longer leave out the time of day.
    const bool dailyOrMore = InstrumentTimeframeExtension::toDuration(chart.symbolInformation.timeframe) >= day;
    // `mouseTime` holds milliseconds since the epoch; `fromMSecsSinceEpoch` gives the date in
    // local time.
    return dateFormatter(QDateTime::fromMSecsSinceEpoch(command.mouseTime), dailyOrMore, languageCode);
}

QString DrawingCommandPointerPainter::dateFormatter(const QDateTime& date, bool dailyOrMore, const QString& languageCode) {
    // The locales are built once and shared by every call.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    static const QLocale french(QLocale::French, QLocale::France);
    static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QString text;
    // Any language code other than "fr" or "es", including an empty one, gets the English form.
    if (languageCode == QLatin1String("fr")) text = french.toString(date.date(), QStringLiteral("d MMM yyyy"));
    else if (languageCode == QLatin1String("es")) text = spanish.toString(date.date(), QStringLiteral("d MMM yyyy"));
    else text = english.toString(date.date(), QStringLiteral("MMM d, yyyy"));
    // The time is appended after a space, for example "Jan 5, 2024 14:03:07".
    if (!dailyOrMore) text += QLatin1Char(' ') + date.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

}  // namespace zt
