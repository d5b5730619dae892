/*
 * A long or short position tool with its P&L simulator and its painter. The four points are: the
 * entry (0), a level above it (1), a level below it (2), and a right end on the entry price (3).
 * profitIndex and stopIndex pick which level is the profit. One press lays out all four points.
 * Anchor drags and the edition panel's setters then move them while keeping the levels on the
 * entry's time and the right end on its price. Each change is pushed into a cached PNLSimulator,
 * which is rebuilt when the chart's instrument changes, and dataUpdatedListener tells the panel.
 * Account size, risk and units are stored as text properties and parsed on each read.
 */
#include "addin_default/commands/DrawingCommandOrder.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "addin_default/panels/OrderEditionPanel.h"
#include "core/drawing/ColorExtensions.h"
#include "core/math/NumberText.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/candles/CandleStickList.h"
#include "models/common/Decimals.h"

namespace zt {

using namespace ToolSupport;

namespace {

// The subgroup under which the four show switches are listed.
constexpr const char* informations = "Informations";

// Color takes alpha first and channels as fractions of 255. For example, rgba(27, 94, 32, 0.6)
// gives about {0.6, 0.106, 0.369, 0.125}.
Color rgba(int r, int g, int b, double alpha) { return Color{alpha, r / 255.0, g / 255.0, b / 255.0}; }

// Parsed in the C locale, so "1.5" reads the same whatever the UI language. Blank or non-numeric
// text gives NaN, which callers pass on to the simulator.
double parseNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

DrawingCommandOrder::DrawingCommandOrder(OrderSide side) : side_(side) {
    const QString none;
    addProperty(QString::fromLatin1(profitName), std::make_shared<RGBAColorValue>(rgba(27, 94, 32, 0.6)),
                PropertyGroup::style, QStringLiteral("The profit's color & style."));
    addProperty(QString::fromLatin1(stopName), std::make_shared<RGBAColorValue>(rgba(183, 28, 28, 0.6)),
                PropertyGroup::style, QStringLiteral("The stop's color & style."));
    addProperty(QString::fromLatin1(lineName), std::make_shared<BorderValue>(1, rgba(158, 158, 158, 0.6)),
                PropertyGroup::style, QString::fromLatin1(lineDescription));
    addProperty(QString::fromLatin1(textName), std::make_shared<TextBasicStyleValue>(kWhiteColor, 10),
                PropertyGroup::style, QStringLiteral("Define the text styles attributes."));
    // Each switch is a toggle that is true by default. The painter checks it through shown()
    // before adding its line to the info bubble.
    const std::pair<const char*, const char*> switches[] = {
        {showQuantityName, "Show the quantity, expressed in base currency"},
        {showPositionSizeName, "Show the position size, expressed in quote currency"},
        {showRrrName, "Show the Risk Reward Ratio"},
        {showPnlName, "Show the profit & loss"},
    };
    for (const auto& [name, description] : switches)
        addProperty(QString::fromLatin1(name), std::make_shared<BoolValue>(true), PropertyGroup::style,
                    QString::fromLatin1(description), QString::fromLatin1(informations));
    // Account size, risk and the two units are text with no group or description. The setters
    // below write them, and accountSize(), riskValue(), riskUnit() and priceUnit() parse them on
    // every read.
    addProperty(QString::fromLatin1(accountSizeName), std::make_shared<StringValue>(QStringLiteral("10000")), none, none);
    addProperty(QString::fromLatin1(riskName), std::make_shared<StringValue>(QStringLiteral("1")), none, none);
    addProperty(QString::fromLatin1(riskUnitName), std::make_shared<StringValue>(QStringLiteral("percent")), none, none);
    addProperty(QString::fromLatin1(priceUnitName), std::make_shared<StringValue>(QStringLiteral("quoteAsset")), none,
                none);
    // Four placeholders. onPanDown replaces them all, and fillSimulator and updatePNLSimulator do
    // nothing until the entry price is finite.
    points = {DrawingPoint{}, DrawingPoint{}, DrawingPoint{}, DrawingPoint{}};
}

// ---- properties

QString DrawingCommandOrder::text(const char* name) const {
    // A missing property reads as an empty string, which parses to NaN or to the default unit.
    const auto value = findValue<StringValue>(QString::fromLatin1(name));
    return value ? value->text : QString();
}

void DrawingCommandOrder::setText(const char* name, const QString& text) {
    // Writing to a missing property is silently skipped.
    if (const auto value = findValue<StringValue>(QString::fromLatin1(name))) value->text = text;
}

double DrawingCommandOrder::accountSize() const { return parseNumber(text(accountSizeName)); }
double DrawingCommandOrder::riskValue() const { return parseNumber(text(riskName)); }

PriceUnit DrawingCommandOrder::priceUnit() const {
    // Unknown or empty text falls back to quoteAsset, as riskUnit falls back to percent.
    return enumInfoOf<PriceUnit>().parse(text(priceUnitName).toStdString()).value_or(PriceUnit::quoteAsset);
}

RiskUnit DrawingCommandOrder::riskUnit() const {
    return enumInfoOf<RiskUnit>().parse(text(riskUnitName).toStdString()).value_or(RiskUnit::percent);
}

// ---- simulator

void DrawingCommandOrder::setup(const std::shared_ptr<ChartingSnapshot>& snapshot) {
    // The simulator is dropped first, so the call below builds a fresh one from the current points
    // and properties, even for the same instrument.
    DrawingCommand::setup(snapshot);
    pnlSimulator_.reset();
    updatePNLSimulator();
}

PNLSimulator* DrawingCommandOrder::pnlSimulator() {
    const auto chart = snapshot();
    const InstrumentPtr instrument = chart ? chart->symbolInformation.instrument : nullptr;
    // Without a chart, an instrument, or a valid instrument, there is no simulator. The setters
    // then skip it, and the painter draws nothing.
    if (!instrument || instrument->isInvalid()) return nullptr;
    // The simulator is reused only while it was built for the same instrument object. A new
    // instrument replaces it, along with its state.
    if (pnlSimulator_ && pnlSimulator_->entryPrice.instrument() == instrument) return pnlSimulator_.get();
    pnlSimulator_ = std::make_unique<PNLSimulator>(instrument, side_);
    const PriceUnit unit = priceUnit();
    // All three prices take the stored display unit before fillSimulator writes their values.
    for (Price* price : {&pnlSimulator_->entryPrice, &pnlSimulator_->profitPrice, &pnlSimulator_->stopPrice})
        price->setUnit(unit);
    fillSimulator(*pnlSimulator_);
    return pnlSimulator_.get();
}

void DrawingCommandOrder::fillSimulator(PNLSimulator& simulator) const {
    if (points.size() < 4 || !std::isfinite(points[0].price)) return;
    // Points store quote-asset prices, so the values go in with that unit whatever the display
    // unit is.
    simulator.entryPrice.set(PriceUnit::quoteAsset, Decimals::fromDouble(points[0].price));
    simulator.profitPrice.set(PriceUnit::quoteAsset, Decimals::fromDouble(points[profitIndex()].price));
    simulator.stopPrice.set(PriceUnit::quoteAsset, Decimals::fromDouble(points[stopIndex()].price));
    simulator.capital = accountSize();
    simulator.risk.unit = riskUnit();
    // Capital and risk unit are set before setRisk, which reads the value against that capital.
    simulator.risk.setRisk(riskValue(), simulator.capital);
}

void DrawingCommandOrder::updatePNLSimulator() {
    // Before the press lays out the points, nothing happens, not even the listener call.
    if (points.size() < 4 || !std::isfinite(points[0].price)) return;
    if (PNLSimulator* simulator = pnlSimulator()) fillSimulator(*simulator);
    // The listener runs even without a simulator, so the panel hears about every change to the
    // points.
    if (dataUpdatedListener) dataUpdatedListener();
}

// ---- gestures

void DrawingCommandOrder::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // One press completes the tool, and later presses are ignored.
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress) return;
    associateSubWindow(s);
    setCursor(*this, Qt::CrossCursor);
    const DrawingPoint entry = pointerPoint(s, x, y);
    // Defaults come from the visible price range. step is the pane's height expressed in price. A
    // long tool puts 1/6 of step above the entry and 1/12 below, and a short tool does the
    // reverse. For example, 600 px at 0.5 per px gives a step of 300, so a long entry at 100 gets
    // levels at 150 and 75.
    const double step = s.maxHeight * s.pricePerPixel;
    const double above = step / (isLong() ? 6 : 12);
    const double below = step / (isLong() ? 12 : 6);
    // The right end is a sixth of the width but at least minimumSpan pixels, converted to a time
    // offset. If truncatedTime yields no time, point 3 falls back to the entry's time.
    const double span = std::max(s.width / 6, minimumSpan);
    const auto right = truncatedTime(static_cast<double>(entry.time) + span * s.pixelToTimeRatio());
    points = {entry, DrawingPoint{entry.time, entry.price + above}, DrawingPoint{entry.time, entry.price - below},
              DrawingPoint{right.value_or(entry.time), entry.price}};
    // There is one anchor per point in point order, so anchorIndex maps straight onto points.
    for (const DrawingPoint& p : points) anchorPath().addPoint(p.time, p.price);
    interactionStatus = DrawingCommandInteractionStatus::done;
    updatePNLSimulator();
    persist();
}

void DrawingCommandOrder::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    if (index < 0 || index > 3 || points.size() < 4) return;
    // The drag works on a copy, so a move that breaks the shape leaves the tool untouched.
    std::vector<DrawingPoint> copy = points;
    copy[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    switch (index) {
        case 0:
            // Moving the entry carries both levels to its time and the right end to its price.
            copy[1].time = copy[2].time = copy[0].time;
            copy[3].price = copy[0].price;
            break;
        // Moving a level carries the entry and the other level to its time, so the left edge stays
        // one vertical line.
        case 1: copy[0].time = copy[2].time = copy[1].time; break;
        case 2: copy[0].time = copy[1].time = copy[2].time; break;
        // Dragging the right end moves the entry to its price, keeping the entry line level.
        default: copy[0].price = copy[3].price; break;
    }
    const QPointF p0 = toPixels(s, copy[0]);
    // Every gap is measured in pixels and must exceed minimumGap. The right end must stay right of
    // the entry, the upper level above it, and the lower level below it. A level dragged onto or
    // past the entry, or a right end dragged onto or left of it, is refused.
    const bool keepsShape = toPixels(s, copy[3]).x() - p0.x() > minimumGap &&
                            p0.y() - toPixels(s, copy[1]).y() > minimumGap &&
                            toPixels(s, copy[2]).y() - p0.y() > minimumGap;
    if (!keepsShape) return;
    points = std::move(copy);
    placeAnchors(*this);
    // The simulator and the listener see the accepted shape only.
    updatePNLSimulator();
}

// ---- setters of the edition panel

std::optional<BigFloat> DrawingCommandOrder::quotePrice(const BigFloat& value, PriceUnit unit) {
    // Quote-asset values pass through unchanged. Other units are converted with the chart's
    // instrument, and a NaN result is refused.
    if (unit == PriceUnit::quoteAsset) return value;
    const auto chart = snapshot();
    const InstrumentPtr instrument = chart ? chart->symbolInformation.instrument : nullptr;
    const BigFloat quote = Price(instrument, unit, value).get(PriceUnit::quoteAsset);
    if (quote.isNaN()) return std::nullopt;
    return quote;
}

bool DrawingCommandOrder::setEntryPrice(const BigFloat& value, PriceUnit unit) {
    const auto q = quotePrice(value, unit);
    if (!q || points.size() < 4) return false;
    const double price = q->toDouble();
    // The entry must stay strictly between the two levels. For example, levels 150 and 75 accept
    // 100 but refuse 150 or 75. Point 3 moves with it, keeping the entry line level.
    if (price >= points[1].price || price <= points[2].price) return false;
    applyLevel({0, 3}, price);
    return true;
}

bool DrawingCommandOrder::setProfitPrice(const BigFloat& value, PriceUnit unit) {
    const auto q = quotePrice(value, unit);
    if (!q || points.size() < 4) return false;
    const double price = q->toDouble();
    // A long tool's profit must be above the entry and a short tool's below it. An equal price is
    // refused.
    if (isLong() ? price <= points[0].price : price >= points[0].price) return false;
    applyLevel({profitIndex()}, price);
    return true;
}

bool DrawingCommandOrder::setStopPrice(const BigFloat& value, PriceUnit unit) {
    const auto q = quotePrice(value, unit);
    if (!q || points.size() < 4) return false;
    const double price = q->toDouble();
    // The stop is the mirror rule: below the entry for a long tool, above it for a short one, and
    // never equal.
    if (isLong() ? price >= points[0].price : price <= points[0].price) return false;
    applyLevel({stopIndex()}, price);
    return true;
}

void DrawingCommandOrder::applyLevel(std::initializer_list<size_t> indexes, double price) {
    // The indexes are not checked here. Callers pass only 0 to 3, after verifying that four points
    // exist.
    for (size_t i : indexes) points[i].price = price;
    // The panel that sent the value keeps its text: the refresh link is muted meanwhile.
    auto listener = std::move(dataUpdatedListener);
    dataUpdatedListener = nullptr;
    placeAnchors(*this);
    updatePNLSimulator();
    dataUpdatedListener = std::move(listener);
    // Asks the chart to repaint this tool with the moved level.
    if (const auto chart = snapshot()) chart->executeAction({DrawingCommandActionType::repaint, shared_from_this()});
}

void DrawingCommandOrder::setPriceUnit(PriceUnit unit) {
    // The unit is stored by its enum name, so priceUnit() parses it back. The points themselves
    // stay in quote asset.
    setText(priceUnitName, fromStd(enumName(unit)));
    if (PNLSimulator* simulator = pnlSimulator())
        for (Price* price : {&simulator->entryPrice, &simulator->profitPrice, &simulator->stopPrice})
            price->setUnit(unit);
}

void DrawingCommandOrder::setRiskUnit(RiskUnit unit) {
    // The same unit is a no-op, so the risk text is not rewritten.
    if (riskUnit() == unit) return;
    const double capital = accountSize();
    Risk risk;
    // The risk is read in the old unit and re-expressed in the new one against the same capital.
    // Only a finite result replaces the text, at precision 6.
    risk.unit = riskUnit();
    risk.setRisk(riskValue(), capital);
    risk.unit = unit;
    const double converted = risk.getRisk(capital);
    if (std::isfinite(converted)) setText(riskName, fromStd(NumberText::toPrecision(converted, 6)));
    setText(riskUnitName, fromStd(enumName(unit)));
    // The simulator takes the converted risk, including its new unit.
    if (PNLSimulator* simulator = pnlSimulator()) simulator->risk = risk;
}

void DrawingCommandOrder::setRiskValue(const QString& text) {
    setText(riskName, text);
    // The text is stored as typed even when it does not parse; the simulator then gets NaN.
    if (PNLSimulator* simulator = pnlSimulator()) simulator->risk.setRisk(parseNumber(text), accountSize());
}

void DrawingCommandOrder::setAccountSize(const QString& text) {
    setText(accountSizeName, text);
    // The capital is stored and passed on as parsed; unparsable text gives NaN, as with the risk.
    if (PNLSimulator* simulator = pnlSimulator()) simulator->capital = parseNumber(text);
}

std::shared_ptr<EditionPanelFactory> DrawingCommandOrder::getCustomEditionPanel() {
    // The panel holds a shared pointer to this tool, so the tool must itself be owned by a
    // shared_ptr.
    return std::make_shared<OrderEditionPanelFactory>(std::static_pointer_cast<DrawingCommandOrder>(shared_from_this()));
}

// ---- painter

QString DrawingCommandOrderPainter::ratioText(double ratio) {
    // A non-finite ratio, for instance from unset prices, shows as a dash, as in the two helpers
    // below.
    return std::isfinite(ratio) ? fromStd(NumberText::toPrecision(ratio, 2)) : QStringLiteral("—");
}

QString DrawingCommandOrderPainter::amountText(double amount) {
    return std::isfinite(amount) ? fromStd(NumberText::real(amount)) : QStringLiteral("—");
}

QString DrawingCommandOrderPainter::fixedText(double value, int decimals) {
    return std::isfinite(value) ? fromStd(NumberText::toFixed(value, decimals)) : QStringLiteral("—");
}

namespace {

// Shared geometry for the bubbles. fit sets left and right from the texts, and box and line then
// use them, so each bubble needs its own fit first.
struct BubblePainter {
    QPainter& canvas;
    TextPaintStyle style;
    double fs, x0, x3;
    double left = 0, right = 0;

    // The next box spans the tool less 15 px on each side, widened about its centre to hold the
    // widest of its texts.
    void fit(const QStringList& texts) {
        const QFontMetricsF metrics(style.font);
        double widest = 0;
        for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
        const double centre = (x0 + x3) / 2;
        // For example, a tool 300 px wide with a widest text of 200 px gives max(135, 108) = 135,
        // so the box is 270 px. A widest text of 300 px gives max(135, 158) = 158.
        const double half = std::max(std::abs(x3 - x0) / 2 - 15, widest / 2 + 8);
        left = centre - half;
        right = centre + half;
    }
    void box(double top, double bottom) const {
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(), 5, 5);
        canvas.fillPath(path, QColor::fromRgba(DrawingCommandOrderPainter::bubbleColor));
    }
    // A line of text centred in the box whose bottom lies at the given y.
    void line(const QString& text, double bottom) const {
        // fs serves as the line height: the text band runs from bottom - fs to bottom.
        PainterHelper::drawText(canvas, text, style, TextHAlignValue::center, TextVAlignValue::bottom, left,
                                bottom - fs, right, bottom);
    }
};

}  // namespace

void DrawingCommandOrderPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                                      const SubWindowSnapshot& s) {
    auto* order = dynamic_cast<DrawingCommandOrder*>(&command);
    // Nothing is drawn while the tool awaits its press or lacks four points.
    if (!order || order->interactionStatus != DrawingCommandInteractionStatus::done || order->points.size() < 4) return;
    const PNLSimulator* simulator = order->pnlSimulator();
    if (!simulator) return;
    const QColor profit = ColorExtensions::toQColor(require<RGBAColorValue>(command, QStringLiteral("profit"))->color);
    const QColor stop = ColorExtensions::toQColor(require<RGBAColorValue>(command, QStringLiteral("stop"))->color);
    const auto text = require<TextBasicStyleValue>(command, QStringLiteral("text"));
    const auto shown = [&](const char* name) {
        const auto value = command.findValue<BoolValue>(QString::fromLatin1(name));
        return value && value->value;
    };
    const auto& p = order->points;
    const double x0 = s.computeX(p[0].time), x1 = s.computeX(p[1].time), x3 = s.computeX(p[3].time);
    const double y0 = s.computeY(p[0].price), y1 = s.computeY(p[1].price), y2 = s.computeY(p[2].price);
    const bool isLong = order->isLong();

    // The upper rectangle starts at point 1 and takes its width from x3 - x0. It is the profit
    // area for a long tool and the stop area for a short one; the lower rectangle is the other.
    canvas.fillRect(QRectF(QPointF(x1, y1), QPointF(x1 + (x3 - x0), y0)).normalized(), isLong ? profit : stop);
    canvas.fillRect(QRectF(QPointF(x0, y0), QPointF(x3, y2)).normalized(), isLong ? stop : profit);
    // Pen width 0 is Qt's cosmetic one-pixel pen.
    canvas.setPen(QPen(QColor::fromRgba(entryLineColor), 0));
    drawCrispLine(canvas, QPointF(x0, y0), QPointF(x3, y0));

    const Ticker& ticker = simulator->entryPrice.instrument()->ticker();
    const QString quote = QLatin1Char(' ') + ticker.quoteAsset;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    BubblePainter bubble{canvas, {}, text->fontSize, x0, x3};
    // The pixel size is rounded and kept at least 1, so a fractional or zero font size still gives
    // a usable font.
    bubble.style.font.setPixelSize(std::max(1, static_cast<int>(std::lround(text->fontSize))));
    bubble.style.color = ColorExtensions::toQColor(text->color);
    const double fs = text->fontSize;

    // The info bubble on the entry line: above it for the long tool, below for the short one.
    QStringList lines;
    const auto candles = chart.symbolInformation.candles;
    // Position size and P&L use the first candle's close. With no candles it is NaN, and both
    // figures show as a dash.
    const double close = candles && !candles->isEmpty() ? candles->first().close : std::nan("");
    const double quantity = simulator->getQuantity();
    if (shown(DrawingCommandOrder::showRrrName))
        lines << QStringLiteral("Risk Reward Ratio: ") + ratioText(simulator->getRiskRewardRatio());
    if (shown(DrawingCommandOrder::showQuantityName))
        lines << QStringLiteral("Quantity: ") + fixedText(quantity, 4) + QLatin1Char(' ') + ticker.baseAsset;
    if (shown(DrawingCommandOrder::showPositionSizeName))
        lines << QStringLiteral("Position size: ") + fixedText(quantity * close, 0) + quote;
    if (shown(DrawingCommandOrder::showPnlName))
        lines << QStringLiteral("P&L: ") + fixedText(simulator->getPNL(close), 0) + quote;
    const double n = static_cast<double>(lines.size());
    // The info bubble stacks down from h. A long tool's bottom sits at y0 - 10 and a short tool's
    // at y0 + 50. For example, with y0 400, fs 10 and 4 long lines, h is 350, the box runs from
    // 345 to 395, and the lines end at 360, 370, 380 and 390.
    double h = isLong ? y0 - 10 - n * fs : y0 + 50 - n * fs;
    bubble.fit(lines);
    bubble.box(h - 5, isLong ? y0 - 5 : y0 + 55);
    for (const QString& line : lines) {
        bubble.line(line, h + fs);
        h += fs;
    }

    // The bubbles of the levels: the upper one above its line, the lower one below.
    const QString profitText = QStringLiteral("Profit: ") + amountText(simulator->getProfitAmount()) + quote;
    const QString lossText = QStringLiteral("Loss: ") + amountText(simulator->getLossAmount()) + quote;
    bubble.fit({isLong ? profitText : lossText});
    // The upper level's bubble sits above its line: the text ends at y1 - 10 inside a box from y1
    // - 15 - fs to y1 - 5.
    bubble.box(y1 - 10 - fs - 5, y1 - 5);
    bubble.line(isLong ? profitText : lossText, y1 - 10);
    bubble.fit({isLong ? lossText : profitText});
    // The lower level's bubble sits below its line: the text ends at y2 + 20 inside a box from y2
    // + 15 - fs to y2 + 25.
    bubble.box(y2 + 20 - fs - 5, y2 + 25);
    bubble.line(isLong ? lossText : profitText, y2 + 20);
}

}  // namespace zt
