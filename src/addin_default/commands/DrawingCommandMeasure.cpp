/*
 * A measuring tool and its two-pass painter. Two presses fix points 0 and 1. Hover and pan drag
 * point 1 until the second press, and anchors 0 and 1 move either point afterwards. draw, the
 * sub-window pass, paints two arrows and a tinted rectangle, then writes the pixel, time and price
 * of both ends back into the tool. It also fills a box with the time span, price span and volume.
 * drawGlobal reads those cached fields to put date marks on the time row and price marks in the
 * right-hand column, so draw must run first for them to match the tool.
 */
#include "addin_default/commands/DrawingCommandMeasure.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "addin_default/ToolLabels.h"
#include "addin_default/commands/PressCreation.h"
#include "core/formatters/DurationFormatter.h"
#include "core/formatters/Formatter.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/candles/CandleStickList.h"
#include "models/candles/InstrumentHelper.h"
#include "presentation/theming/PanelThemeData.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"

namespace zt {

using namespace ToolSupport;

namespace {

// Each label holds three languages, and infoLines picks one through in() from the localizations of
// the canvas.
constexpr ToolLabel timeLabel{"Δ Time:", "Δ Temps:", "Δ Tiempo:"};
constexpr ToolLabel priceLabel{"Δ Price:", "Δ Prix:", "Δ Precio:"};
constexpr ToolLabel volumeLabel{"Σ Volume:", "Σ Volume:", "Σ Volumen:"};
// Width in pixels of the price marks and band that drawGlobal draws past the chart's width.
constexpr double priceColumn = 70;

// Only a widget canvas has localizations to consult. Images and other paint devices fall back to
// English.
const AppLocalizations& languageOf(const QPainter& canvas) {
    const QPaintDevice* device = canvas.device();
    if (device && device->devType() == QInternal::Widget) return appLocalizationsOf(static_cast<const QWidget*>(device));
    return AppLocalizations::english();
}

TextPaintStyle accentText(const PanelThemeData& accent) { return {accent.normal.font(), accent.normal.qcolor()}; }

void fillRounded(QPainter& canvas, const QRectF& rect, const QColor& color) {
    QPainterPath path;
    // Normalized, so callers can pass a rectangle with its corners in either order.
    path.addRoundedRect(rect.normalized(), 3, 3);
    canvas.fillPath(path, color);
}

}  // namespace

// ---- tool

void DrawingCommandMeasure::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // Earlier presses return here. The last of two presses adds the anchor and finishes the tool.
    if (pressPoint(*this, s, x, y, 2) != PressOutcome::last) return;
    // The anchor is added at point 1's time and price, and updateAnchorPoint then places the
    // tool's two anchors.
    anchorPath().addPoint(points[1].time, points[1].price);
    updateAnchorPoint();
    interactionStatus = DrawingCommandInteractionStatus::done;
    persist();
}

void DrawingCommandMeasure::onHover(const SubWindowSnapshot& s, double x, double y) {
    if (points.size() == 2 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points[1] = pointerPoint(s, x, y);
}

void DrawingCommandMeasure::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    // Only anchors 0 and 1 map to points. Other indexes, or a point not yet created, change
    // nothing, not even the anchors.
    if (index != 0 && index != 1) return;
    if (static_cast<size_t>(index) >= points.size()) return;
    points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    updateAnchorPoint();
}

// ---- figures

QString DrawingCommandMeasurePainter::durationText(qint64 milliseconds) {
    // The absolute value makes an end before the start read the same as the reverse span.
    return DurationFormatter::durationText(std::abs(milliseconds));
}

double DrawingCommandMeasurePainter::volumeBetween(const CandleStickList* candles, qint64 time0, qint64 time1) {
    if (!candles) return 0;
    // Ordered, so the range works whichever point is to the left. For example, times 500 and 200
    // sum the bars opening from 200 through 500, both included.
    const qint64 from = std::min(time0, time1), to = std::max(time0, time1);
    double sum = 0;
    for (size_t i = 0; i < candles->length(); ++i) {
        const CandleStick& bar = (*candles)[i];
        // The scan covers every bar. Filler bars are skipped, and a bar without a volume adds 0.
        if (!bar.isFiller && bar.time >= from && bar.time <= to) sum += bar.volume.value_or(0);
    }
    return sum;
}

double DrawingCommandMeasurePainter::boxTop(double y0, double y1, double maxHeight) {
    // Screen y grows downward, so y0 <= y1 means the end is level with or below the start. The box
    // then starts 5 px under the end; otherwise its top is 75 px above it, which is the 70 px
    // height plus a 5 px gap. The result is clamped to 0 through maxHeight - 70. For example, y0
    // 100, y1 400 and maxHeight 400 give 405, which is clamped to 330.
    double top = y0 <= y1 ? y1 + 5 : y1 - 75;
    if (top < 0) top = 0;
    if (top + boxHeight > maxHeight) top = maxHeight - boxHeight;
    return top;
}

QStringList DrawingCommandMeasurePainter::infoLines(const AppLocalizations& texts, qint64 timeSpan, double priceSpan,
                                                    double volume) {
    // Both spans are shown unsigned: the price through std::abs, the time through durationText.
    return {timeLabel.in(texts) + QLatin1Char(' ') + durationText(timeSpan),
            priceLabel.in(texts) + QLatin1Char(' ') + Formatter::formatPrice(std::abs(priceSpan)),
            volumeLabel.in(texts) + QLatin1Char(' ') + Formatter::formatVolume(volume)};
}

// ---- sub-window pass

void DrawingCommandMeasurePainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                                        const SubWindowSnapshot& s) {
    // Commands of another class are ignored, as are measures that have not yet reached two points.
    auto* measure = dynamic_cast<DrawingCommandMeasure*>(&command);
    if (!measure || measure->points.size() < 2) return;
    const DrawingPoint& p0 = measure->points[0];
    const DrawingPoint& p1 = measure->points[1];
    const double x0 = s.computeX(p0.time), y0 = s.computeY(p0.price);
    const double x1 = s.computeX(p1.time), y1 = s.computeY(p1.price);
    // An end drawn above the start uses risingColor; level or below uses fallingColor.
    const QColor color = QColor::fromRgba(y1 < y0 ? risingColor : fallingColor);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(QPen(color, 1));
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    // A vertical arrow at the horizontal midpoint, from the start's level to the end's, with its
    // head at y1. The wings start 5 px back toward the start.
    canvas.drawLine(QPointF(xm, y1), QPointF(xm, y0));
    const double yw = y1 >= y0 ? y1 - 5 : y1 + 5;
    canvas.drawLine(QPointF(xm - 5, yw), QPointF(xm, y1));
    canvas.drawLine(QPointF(xm + 5, yw), QPointF(xm, y1));
    // A horizontal arrow at the vertical midpoint, from x0 to x1, with its head at x1 and wings 5
    // px back.
    canvas.drawLine(QPointF(x0, ym), QPointF(x1, ym));
    const double xw = x1 >= x0 ? x1 - 5 : x1 + 5;
    canvas.drawLine(QPointF(xw, ym - 5), QPointF(x1, ym));
    canvas.drawLine(QPointF(xw, ym + 5), QPointF(x1, ym));
    QColor tint = color;
    tint.setAlphaF(0.2f);
    canvas.fillRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized(), tint);

    // These cached values are what drawGlobal labels. Time and price are recomputed from the pixel
    // positions, not copied from the points.
    measure->startX = x0;
    measure->startTime = s.computeTime(x0);
    measure->endX = x1;
    measure->endTime = s.computeTime(x1);
    measure->startY = y0;
    measure->startPrice = s.computePrice(y0);
    measure->endY = y1;
    measure->endPrice = s.computePrice(y1);

    const PanelThemeData& accent = DrawingEngine::themeOf(canvas)->registry().accent();
    const double top = boxTop(y0, y1, s.maxHeight);
    fillRounded(canvas, QRectF(xm - boxWidth / 2, top, boxWidth, boxHeight), accent.qbackground());
    // The volume sums the chart's own candles between the two stored times, and is 0 when the
    // chart has none.
    const double volume = volumeBetween(chart.symbolInformation.candles.get(), p0.time, p1.time);
    // The spans passed are end minus start, signed; infoLines turns them unsigned.
    const QStringList lines = infoLines(languageOf(canvas), p1.time - p0.time, p1.price - p0.price, volume);
    const TextPaintStyle style = accentText(accent);
    for (int row = 0; row < lines.size(); ++row) {
        // Rows are 20 px high, starting 5 px below the top. The three rows fill 5 to 65 of the 70
        // px box. Each row is a 100 px band centred on xm, inside the 120 px box.
        const double rowTop = top + 5 + 20 * row;
        PainterHelper::drawTextOnBox(canvas, lines[row], style, TextHAlignValue::center, TextVAlignValue::middle,
                                     xm - 50, rowTop, xm + 50, rowTop + 20);
    }
}

// ---- chart-wide pass

namespace {

// The box is centred on the given x and hangs down from the given y. It is the text height plus 20
// tall and 20 px wider than the text on each side. The text sits 10 px below its top.
void paintDateTime(QPainter& canvas, const PanelThemeData& accent, QPointF at, qint64 time,
                   InstrumentTimeframe timeframe, const QString& language) {
    const QString text = InstrumentHelper::formatDateTime(time, timeframe, language);
    const TextPaintStyle style = accentText(accent);
    const QSizeF size = PainterHelper::getTextSize(text, style);
    const double w = size.width(), th = size.height();
    fillRounded(canvas, QRectF(QPointF(at.x() - w / 2 - 20, at.y()), QPointF(at.x() + w / 2 + 20, at.y() + th + 20)),
                accent.qbackground());
    PainterHelper::drawTextOnBox(canvas, text, style, TextHAlignValue::left, TextVAlignValue::middle, at.x() - w / 2,
                                 at.y() + 10, at.x() + w / 2, at.y() + 10 + th);
}

// The box starts at the given x and runs priceColumn to the right. It is centred on y and 20 px
// taller than the text. The text is inset 10 px from the left.
void paintPrice(QPainter& canvas, const PanelThemeData& accent, QPointF at, double price) {
    const QString text = Formatter::formatPrice(price);
    const TextPaintStyle style = accentText(accent);
    const double th = PainterHelper::getTextSize(text, style).height();
    fillRounded(canvas, QRectF(QPointF(at.x(), at.y() - th / 2 - 10), QPointF(at.x() + priceColumn, at.y() + th / 2 + 10)),
                accent.qbackground());
    PainterHelper::drawTextOnBox(canvas, text, style, TextHAlignValue::center, TextVAlignValue::middle, at.x() + 10,
                                 at.y() - th / 2, at.x() + priceColumn, at.y() + th / 2);
}

}  // namespace

void DrawingCommandMeasurePainter::drawGlobal(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart) {
    auto* measure = dynamic_cast<DrawingCommandMeasure*>(&command);
    // Same guard as draw, so the marks exist only for a measure with both points.
    if (!measure || measure->points.size() <= 1) return;
    const PanelThemeData& accent = DrawingEngine::themeOf(canvas)->registry().accent();
    QColor band = accent.qbackground();
    band.setAlphaF(0.2f);
    // Date marks hang from the chart's height, and price marks start at its width.
    const double h = chart.height, w = chart.width;
    const QString language = languageOf(canvas).languageCode();
    const InstrumentTimeframe timeframe = chart.symbolInformation.timeframe;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    paintDateTime(canvas, accent, {measure->startX, h}, measure->startTime, timeframe, language);
    paintDateTime(canvas, accent, {measure->endX, h}, measure->endTime, timeframe, language);
    // A translucent band joins the two date marks along the time row.
    fillRounded(canvas, QRectF(QPointF(measure->startX + 20, h + 20), QPointF(measure->endX + 20, h + 10)), band);
    paintPrice(canvas, accent, {w, measure->startY}, measure->startPrice);
    paintPrice(canvas, accent, {w, measure->endY}, measure->endPrice);
    // A translucent band in the price column joins the two price marks.
    fillRounded(canvas, QRectF(QPointF(w, measure->startY), QPointF(w + priceColumn, measure->endY)), band);
}

}  // namespace zt
