#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "models/candles/CandleStickList.h"
#include "models/user_context/ChartingContext.h"
#include "presentation/widgets/tradingwidget/utils/ChartLayer.h"
#include "presentation/widgets/tradingwidget/utils/ChartPalette.h"

class QPainter;
class QPaintDevice;

namespace zt {

class SubWindowSnapshot;

// What the candle layer of the main sub-window paints, made anew at every build of the
// sub-window: the series, the scroll index (list position of the candle at the right edge),
// the candle width, the price range (the animated values, which only tell that the range is
// moving: painting maps prices with the snapshot), the snapshot, the replay state read from
// the replay engine, the chart type and the colours.
struct CandleStickWidget {
    std::shared_ptr<const CandleStickList> candles;
    int index = 0;
    double candleWidth = 6;
    double high = 0;
    double low = 0;
    const SubWindowSnapshot* subWindowSnapshot = nullptr;
    std::optional<qint64> replayCurrentTime;  // bars opening after it are hidden
    std::optional<qint64> replayHoverTime;    // while a replay start is picked: shading after it
    ChartingType chartType = ChartingType::japanese_candlestick;
    ChartPalette palette;
};

// The last-price label's texts laid out once each: a live price moves among a few values, and
// laying a text out costs far more than painting it.
class LastPriceTexts {
public:
    static constexpr size_t capacity = 64;
    // The price's text laid out in the font, kept among the most recent.
    const QStaticText& layout(double price, const QFont& font);
    // The font's line height on a device of that vertical resolution.
    double lineHeight(const QFont& font, const QPaintDevice* device);
    // The last-price dashes' brush in that colour, made once for it.
    const QBrush& dashes(const QColor& colour);

private:
    void useFont(const QFont& font);

    std::optional<std::pair<QColor, QBrush>> dashes_;

    QFont font_;
    std::vector<std::pair<double, QStaticText>> texts_;  // the most recently used last
    std::optional<std::pair<int, double>> lineHeight_;   // for a vertical resolution
};

// Paints the candle layer: the last-price line of the newest candle with its label over the
// price column, the visible candles in the chart type (from the right edge leftwards, newest
// first), and the replay shading. Stateless: everything it needs is in the widget. The layer
// is width pixels wide (the chart area); it paints at its own origin.
// The label's texts come laid out from texts when given.
namespace CandleStickRenderer {
void paint(QPainter& canvas, const CandleStickWidget& widget, double width, LastPriceTexts* texts = nullptr);
void paintLastPrice(QPainter& canvas, const CandleStickWidget& widget, double width, LastPriceTexts* texts = nullptr);
// The last-price dashes' pattern brush in that colour.
QBrush dashBrush(const QColor& colour);
}  // namespace CandleStickRenderer

// The candle layer's state between paints: the widget of the last paint and the newest close
// it showed. update() tells whether a new widget needs a repaint: not when the scroll
// position, width, price range, snapshot, replay state, type, colours and the series' newest
// bar are unchanged, nor when only the newest close changed while the view is scrolled back
// (index > 0, the newest candle out of view).
class CandleStickRenderObject final : public ChartLayer {
public:
    CandleStickRenderObject() = default;

    // True when the layer must be repainted; the widget is then taken.
    bool update(const CandleStickWidget& widget, double width);
    void paint(QPainter& painter) override;

    const CandleStickWidget& widget() const { return widget_; }

private:
    // The mapping the layer was painted with.
    struct Mapping {
        double low = 0;
        double pricePerPixel = 0;
        double height = 0;
        double maxHeight = 0;
        qint64 leftTime = 0;
        double pixelToTimeRatio = 0;
        bool operator==(const Mapping&) const = default;
    };
    static Mapping mappingOf(const SubWindowSnapshot& s);

    CandleStickWidget widget_;
    LastPriceTexts texts_;
    bool taken_ = false;
    double width_ = 0;
    Mapping mapping_;
    std::optional<double> close_;  // the newest close at the last paint
    size_t length_ = 0;
    qint64 newestTime_ = 0;
};

}  // namespace zt
