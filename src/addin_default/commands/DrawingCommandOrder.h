#pragma once

#include <functional>
#include <memory>

#include "addin_default/commands/ToolSupport.h"
#include "core/math/BigFloat.h"
#include "models/addin/drawing/DrawingCommandPainter.h"
#include "models/order_requests/PNLSimulator.h"

namespace zt {

// A planned trade drawn in one click: an entry, a take-profit and a stop over a time span, with
// the risk figures of a PNLSimulator for an account size and a risk. Four points: 0 the entry
// at the left edge, 1 the level above it, 2 the level below it (both at the left edge), 3 the
// right edge at the entry price. The long tool takes its profit above the entry, the short
// tool below it.
class DrawingCommandOrder : public DrawingCommand {
public:
    static constexpr const char* profitName = "Profit";
    static constexpr const char* stopName = "Stop";
    static constexpr const char* lineName = "Line";
    static constexpr const char* textName = "Text";
    static constexpr const char* showQuantityName = "Show quantity";
    static constexpr const char* showPositionSizeName = "Show position size";
    static constexpr const char* showRrrName = "Show RRR";
    static constexpr const char* showPnlName = "Show P&L";
    static constexpr const char* accountSizeName = "Account size";
    static constexpr const char* riskName = "Risk";
    static constexpr const char* riskUnitName = "RiskUnit";
    static constexpr const char* priceUnitName = "PriceUnit";
    // The smallest distance, in pixels, a drag keeps between the entry and the other points.
    static constexpr double minimumGap = 5;
    static constexpr double minimumSpan = 152;

    explicit DrawingCommandOrder(OrderSide side);

    OrderSide side() const { return side_; }
    bool isLong() const { return side_ == OrderSide::buy; }
    // The points of the take-profit and of the stop.
    size_t profitIndex() const { return isLong() ? 1 : 2; }
    size_t stopIndex() const { return isLong() ? 2 : 1; }

    // Binds the drawing to the chart and builds its simulator in the stored price unit.
    void setup(const std::shared_ptr<ChartingSnapshot>& snapshot) override;
    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
    void onAnchorPointsMoved() override { updatePNLSimulator(); }
    std::shared_ptr<EditionPanelFactory> getCustomEditionPanel() override;

    // The simulator for the chart's current instrument, built on first need (a restored
    // drawing painted before the engine set it up); none while the chart has no instrument.
    PNLSimulator* pnlSimulator();
    // Pushes the points and the risk properties into the simulator, then tells the listener.
    void updatePNLSimulator();

    // Each moves one level to the value read in the unit; a value that would break the order
    // of the levels is refused (false) and changes nothing.
    bool setEntryPrice(const BigFloat& value, PriceUnit unit);
    bool setProfitPrice(const BigFloat& value, PriceUnit unit);
    bool setStopPrice(const BigFloat& value, PriceUnit unit);
    void setPriceUnit(PriceUnit unit);
    void setRiskUnit(RiskUnit unit);
    void setRiskValue(const QString& text);
    void setAccountSize(const QString& text);

    PriceUnit priceUnit() const;
    RiskUnit riskUnit() const;
    QString text(const char* name) const;
    // "Account size" and "Risk" read as numbers (NaN when they do not read).
    double accountSize() const;
    double riskValue() const;

    // Run at the end of every simulator update; the open edition panel refreshes there.
    std::function<void()> dataUpdatedListener;

private:
    std::optional<BigFloat> quotePrice(const BigFloat& value, PriceUnit unit);
    void fillSimulator(PNLSimulator& simulator) const;
    void applyLevel(std::initializer_list<size_t> indexes, double price);
    void setText(const char* name, const QString& text);

    OrderSide side_;
    std::unique_ptr<PNLSimulator> pnlSimulator_;
};

class DrawingCommandOrderLong final : public DrawingCommandOrder {
public:
    static constexpr const char* name = "DrawingCommandOrderLong";
    DrawingCommandOrderLong() : DrawingCommandOrder(OrderSide::buy) {}
    QString className() const override { return QString::fromLatin1(name); }
};

class DrawingCommandOrderShort final : public DrawingCommandOrder {
public:
    static constexpr const char* name = "DrawingCommandOrderShort";
    DrawingCommandOrderShort() : DrawingCommandOrder(OrderSide::sell) {}
    QString className() const override { return QString::fromLatin1(name); }
};

using DrawingCommandOrderLongFactory = ToolFactory<DrawingCommandOrderLong>;
using DrawingCommandOrderShortFactory = ToolFactory<DrawingCommandOrderShort>;

// The profit and stop zones, the entry line and the three text bubbles of a placed position.
class DrawingCommandOrderPainter : public DrawingCommandPainter {
public:
    static constexpr QRgb entryLineColor = 0xFFF5F5F5;
    static constexpr QRgb bubbleColor = 0xCC607D8B;

    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;

    // The texts of the bubbles; "—" stands for a figure without a value.
    static QString ratioText(double ratio);
    static QString amountText(double amount);
    static QString fixedText(double value, int decimals);
};

class DrawingCommandOrderLongPainter final : public DrawingCommandOrderPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandOrderLong::name); }
};

class DrawingCommandOrderShortPainter final : public DrawingCommandOrderPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandOrderShort::name); }
};

}  // namespace zt
