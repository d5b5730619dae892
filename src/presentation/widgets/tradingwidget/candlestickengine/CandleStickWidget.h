#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QImage>
#include <QPoint>
#include <QSize>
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
// laying a text out costs far more than painting it. The label itself (its arrow, and its box
// with the price) is kept as two pictures per price, colour and place within a device pixel,
// and the dashes as a picture per colour and place: a live bar copies them instead of painting
// them again (a patterned fill across the chart costs far more than a copy).
class LastPriceTexts {
public:
    static constexpr size_t capacity = 64;
    // The price's text laid out in the font, kept among the most recent.
    const QStaticText& layout(double price, const QFont& font);
    // The font's line height on a device of that vertical resolution.
    double lineHeight(const QFont& font, const QPaintDevice* device);
    // The last-price dashes' brush in that colour, made once for it.
    const QBrush& dashes(const QColor& colour);

    // What a label is painted for besides its font: the price, the box's and the text's
    // colours, the device's vertical resolution, and where the label's anchor (the chart area's
    // right edge, the close's height) lies within a device pixel.
    struct LabelKey {
        quint64 price = 0;  // the bits of the close
        QRgb colour = 0;
        QRgb textColour = 0;
        int dpi = 0;
        QPointF fraction;
        bool operator==(const LabelKey&) const = default;
    };
    // The label painted for the key: the arrow over a clear ground, the box with its text
    // opaque, each with its place relative to the anchor's device pixel.
    struct LabelPictures {
        QImage arrow;
        QPoint arrowAt;
        QImage box;
        QPoint boxAt;
    };
    // What the last-price dashes' picture is painted for: their colour, where they end, and
    // where the line lies within the device row above which the picture starts.
    struct DashesKey {
        QRgb colour = 0;
        double end = 0;
        double offset = 0;
        bool operator==(const DashesKey&) const = default;
    };
    // The dashes from the chart area's left edge to the key's end, painted three device rows high
    // over a clear ground as a canvas fixed to that edge paints them, kept among the most recent.
    // Places within a row where the line fills the same rows share one picture.
    const QImage& dashesPicture(const DashesKey& key);

    // The pictures kept for the key in the font, none when they are not.
    const LabelPictures* findLabel(const LabelKey& key, const QFont& font);
    // Keeps the pictures for the key, in the font last looked for, among the most recent.
    const LabelPictures& keepLabel(const LabelKey& key, LabelPictures pictures);

private:
    void useFont(const QFont& font);

    std::optional<std::pair<QColor, QBrush>> dashes_;

    QFont font_;
    std::vector<std::pair<double, QStaticText>> texts_;  // the most recently used last
    std::optional<std::pair<int, double>> lineHeight_;   // for a vertical resolution
    std::vector<std::pair<LabelKey, LabelPictures>> labels_;  // the most recently used last
    std::vector<std::pair<DashesKey, QImage>> dashesPictures_;  // the most recently used last
    // The rows of a dashes picture the line fills at the key's place, a bit each, as a narrow
    // probe painted the same way shows them.
    int dashesRows(const DashesKey& key);
    // What the pictures differ by: colour, end and the rows filled; a few, the latest last.
    struct DashesLook {
        QRgb colour = 0;
        double end = 0;
        int rows = 0;
        bool operator==(const DashesLook&) const = default;
    };
    static constexpr size_t kDashesLooks = 8;
    std::vector<std::pair<DashesLook, QImage>> dashesLooks_;
    QImage dashesProbe_;
};

// Paints the candle layer: the last-price line of the newest candle (in replay, of the replay's
// current bar) with its label over the price column, the visible candles in the chart type (from
// the right edge leftwards; in the types that paint each candle on its own, the newest over the
// others), and the replay shading.
// Stateless: everything it needs is in the widget. The layer is width pixels wide (the chart
// area); it paints at its own origin. The label's texts come laid out from texts when given.
namespace CandleStickRenderer {
enum class Bars { all, older, newest };
void paint(QPainter& canvas, const CandleStickWidget& widget, double width, LastPriceTexts* texts = nullptr);
// The visible candles of bars only, within the chart area, without the last price and the shading.
void paintCandles(QPainter& canvas, const CandleStickWidget& widget, double width, Bars bars);
// Whether the type paints each candle on its own, within its high and low.
bool paintsEachOnItsOwn(ChartingType type);
// The part of the canvas that gets painted, in its coordinates; none when it is turned or scaled.
std::optional<QRectF> candlePaintedArea(const QPainter& canvas);
// The bar whose close the last-price line shows: the newest, or in replay the newest real bar at
// or before the replay's time (none when there is none).
const CandleStick* lastPriceCandle(const CandleStickWidget& widget);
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

    // What the older candles (all but the newest) were painted for.
    struct OlderKey {
        Mapping mapping;
        const CandleStickList* candles = nullptr;
        quint64 olderBars = 0;
        quint64 newerBars = 0;
        int index = 0;
        double candleWidth = 0;
        double width = 0;
        ChartingType chartType = ChartingType::japanese_candlestick;
        ChartPalette palette;
        std::optional<qint64> replayCurrentTime;
        QSize size;
        bool operator==(const OlderKey&) const = default;
    };
    // A part of the layer (a live bar's strips) copies the older candles from a picture of them
    // on a clear ground, kept row by row as parts ask for them, and paints the newest over them:
    // what the whole layer paints there, as its candles are opaque and unblended. False when
    // the part is painted as the whole layer is.
    bool paintPart(QPainter& canvas);
    // Paints the older candles into the kept picture's rows from top to bottom that it lacks.
    void keepOlderRows(int top, int bottom);

    CandleStickWidget widget_;
    QImage older_;
    std::vector<bool> olderRows_;  // the rows of the picture painted
    std::optional<OlderKey> olderKey_;
    LastPriceTexts texts_;
    bool taken_ = false;
    double width_ = 0;
    Mapping mapping_;
    std::optional<double> close_;  // the newest close at the last paint
    size_t length_ = 0;
    qint64 newestTime_ = 0;
};

}  // namespace zt
