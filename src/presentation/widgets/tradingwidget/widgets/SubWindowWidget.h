#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

#include "models/addin/SubWindowSnapshot.h"
#include "models/user_context/SubWindowContext.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/tradingwidget/candlestickengine/CandleStickWidget.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"
#include "presentation/widgets/tradingwidget/utils/InvalidationLevel.h"
#include "presentation/widgets/tradingwidget/widgets/PointerGestures.h"
#include "presentation/widgets/tradingwidget/widgets/PriceColumn.h"
#include "presentation/widgets/tradingwidget/widgets/SlidingPicture.h"
#include "presentation/widgets/tradingwidget/widgets/SubWindowView.h"

namespace zt {

class DesktopChart;
class OrdersEngine;

// One sub-window of a chart: works out its visible bars and price range, fills its snapshot for
// the layers, paints its price column and its layers (candles in the main sub-window,
// indicators, drawings, orders in the main sub-window) and routes the pointer to the drawing,
// orders and replay engines and to the chart view's pan and zoom.
//
// Painting is split in two: the layers that do not follow the pointer (price column, candles,
// indicators) are kept as a picture, repainted only when what they show changes; the layers
// that do (drawings, orders) are painted over it at every repaint. A mouse move thus repaints
// only those.
class SubWindowWidget : public ThemedWidget {
    Q_OBJECT
public:
    // The pointer over the rightmost 50 px reaches the price column.
    static constexpr double priceColumnGrip = 50;

    SubWindowWidget(DesktopChart& chart, SubWindowContextPtr context, bool isMain, QWidget* parent = nullptr);
    ~SubWindowWidget() override;

    void invalidate(InvalidationLevel level);
    // The newest bar changed in place: when the view keeps its bars and price range, only the
    // newest candle's column and the last-price row are painted again; otherwise the whole
    // picture, from the kept indicator drawings. paintNow paints the parts at once (a frame on a
    // turn of its own) rather than on a turn of the event loop more.
    void invalidateLastBar(bool paintNow = false);
    // The indicators' run ended: the view is computed again from the kept primitives and the
    // picture repainted; nothing runs unless a change asked for it before.
    void showIndicatorResults();
    // Whether the view was computed before the indicators' primitives of this sub-window last changed.
    bool indicatorResultsChanged() const;
    // Repaints when the price range moved a step since the last paint.
    void showRangeStep();

    // What a run of this sub-window's indicators takes, when its view must be computed again
    // and it shows bars; the chart runs such runs of its sub-windows together, then has each
    // compute its view with `indicatorsRan`.
    std::optional<IndicatorsEngine::PaneRun> pendingIndicatorRun();
    // A run of this sub-window's indicators over the bars its current view shows; none when it
    // has no current view with bars or is hidden.
    std::optional<IndicatorsEngine::PaneRun> indicatorRunOverView();
    // Computes the view again when a change asked for it.
    void ensureView(bool indicatorsRan = false);

    // The kept picture painted again, when it must be, in two halves around its indicator
    // layer, so that the chart can paint the indicators of several sub-windows together:
    // beginBase paints what lies beneath (none when the picture is current), endBase what lies
    // over and keeps the picture for this sub-window's next paint.
    struct BasePaint {
        std::unique_ptr<QPainter> painter;
        ChartPalette palette;
        bool layers = false;  // the sub-window shows bars: its layers are painted
    };
    std::optional<BasePaint> beginBase();
    // The same in steps, so that the chart can move the indicator layers of several sub-windows
    // on other threads while it paints what lies beneath them: planBase tells how the picture
    // is painted again and, for a new bar, moves it and adds the move of its indicator layer
    // to `layerMoves`; once those are made, a picture painted in parts is painted with
    // paintPartsBeneath then paintPartsOver, a whole one with beginWhole then endBase.
    enum class BaseRepaint { none, parts, whole };
    BaseRepaint planBase(std::vector<IndicatorsEngine::LayerMove>& layerMoves);
    // Moves the kept picture for a new bar ahead of painting the parts the move changes, which
    // then wait to be painted as any others. False, leaving it to planBase, when it is not moved.
    bool moveAhead(std::vector<IndicatorsEngine::LayerMove>& layerMoves);
    // Whether the kept picture must be painted whole: it cannot be painted in parts, nor
    // moved for a new bar (its view changed beyond its times). Touches nothing.
    bool paintsWhole();
    void paintPartsBeneath();
    void paintPartsOver();
    std::optional<BasePaint> beginWhole();
    // Whether a change beyond the pointer's layers asked for the kept picture to be painted again.
    bool baseInvalidated() const {
        return !baseFresh_ && (level_ >= InvalidationLevel::light || !baseValid_ || !dirty_.empty());
    }
    void endBase(BasePaint& paint);

    const SubWindowContextPtr& subWindowContext() const { return context_; }
    SubWindowSnapshot& snapshot() { return snapshot_; }
    bool isMain() const { return isMain_; }
    const SubWindowView& view() const { return view_; }
    const PriceColumn& priceColumn() const { return priceColumn_; }
    std::optional<QPointF> mousePosition() const;
    // How many times the kept picture was painted (for checks of what a change repaints).
    int basePaintCount() const { return basePaintCount_; }
    // How many of those moved the picture for a new bar and painted only what the move changed.
    int baseMoveCount() const { return baseMoveCount_; }
    int paintCount() const { return paintCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void appearanceChanged() override;

private:
    SubWindowViewInputs viewInputs() const;
    void computeView(bool indicatorsRan);
    // A run changed a part of the kept indicator layer only: when the view keeps its bars and
    // price range, that part is painted again. False when the whole must be.
    bool showChangedLayerPart();
    QCoro::Task<> loadMore();
    CandleStickWidget candleWidget(const ChartPalette& palette) const;
    // The theme's chart colours and fonts, taken again when the theme or the language changed.
    const ChartPalette& chartPalette();
    bool baseNeedsPaint(const ChartPalette& palette);
    // The newest candle's column and the last-price row (with its label), where they are now.
    std::vector<QRect> lastBarArea() const;
    // When the newest candle changed its close alone, and not its colour, the part of its
    // column between the close painted and the close now: the rest of the column is as it was.
    std::optional<QRect> movedCloseRows() const;
    // Keeps the newest candle as the picture shows it.
    void keepLastBarCandle();
    // Adds parts to paint again to dirty_, those that overlap or lie close joined.
    void addDirty(const std::vector<QRect>& parts);
    // Adds the parts and asks for a repaint of every part waiting (or repaints them at once).
    void repaintParts(const std::vector<QRect>& parts, bool paintNow = false);
    // What the kept picture shows, as far as moving it by whole pixels keeps it: all but where the
    // times lie. None when a move never keeps it (replay, candles that reach their neighbours).
    struct PictureView {
        QSize size;
        ChartPalette palette;
        PriceColumnLayout labels;
        double low = 0, high = 0;  // the view's
        double snapshotLow = 0, pricePerPixel = 0, height = 0, maxHeight = 0, areaWidth = 0, candleWidth = 0;
        double msPerPixel = 0;
        qint64 leftTime = 0;
        int chartType = 0;
        const void* candles = nullptr;
        quint64 olderBars = 0;
        bool layers = false, column = false, indicators = false;
        quint64 primitives = 0;
        bool operator==(const PictureView&) const = default;
    };
    std::optional<PictureView> pictureView(const ChartPalette& palette) const;
    // What the picture shows now, when it differs from what the kept picture shows only by where
    // its times lie (a move may keep it).
    std::optional<PictureView> viewMovedInTime(const ChartPalette& palette) const;
    // Whether only the marked parts of the kept picture are painted again.
    bool paintsParts(QSize pixels) const;
    // Whether the kept picture is neither painted whole nor moved: it has no size, it was
    // painted ahead at the size it has, or only its marked parts are painted again.
    bool freshOrInParts() const;
    // The view moved by whole pixels to the left (a new bar) and nothing else changed: the kept
    // picture is moved by as many (its kept indicator layer by the job added to `layerMoves`)
    // and the parts the move changed are marked to paint again. False, touching nothing, when it
    // must be painted whole.
    bool moveBase(const ChartPalette& palette, std::vector<IndicatorsEngine::LayerMove>& layerMoves);
    // Takes what the kept picture now shows, once it is painted.
    void keepPictureView(const ChartPalette& palette);
    // Whether indicators draw in this sub-window.
    bool showsIndicators() const;
    void paintBorder(QPainter& painter, const ChartPalette& palette) const;
    // Whether the border crosses a part of the picture (in device pixels).
    bool touchesBorder(const QRect& at, qreal dpr) const;
    void paintOverlay(QPainter& painter);
    bool inChartArea(QPointF position) const { return position.x() < width() - priceColumnGrip; }

    void press(QPointF position);
    void hover(QPointF position);
    void exit();
    void onPanDown(QPointF position);
    void onPanUpdate(QPointF position, QPointF delta);
    void onPriceColumnDrag(double dy);
    QCoro::Task<> onPanEnd();
    QCoro::Task<> onTapDown();
    void onTapUp();
    void onTap();
    QCoro::Task<> onDoubleTapDown();
    // Runs a gesture of the order layer, the other gestures waiting until it ends; false when
    // this sub-window went meanwhile.
    QCoro::Task<bool> awaitOrders(std::function<QCoro::Task<>(OrdersEngine&)> gesture);
    void applyCursor();

    DesktopChart& chart_;
    SubWindowContextPtr context_;
    bool isMain_;
    SubWindowSnapshot snapshot_;
    SubWindowView view_;
    bool viewValid_ = false;
    bool viewFromKeptIndicators_ = false;  // the next view runs nothing
    quint64 viewPrimitives_ = 0;           // the revision of the primitives the view was computed with
    InvalidationLevel level_ = InvalidationLevel::full;

    PriceColumn priceColumn_;
    QVariantAnimation* priceAnimation_ = nullptr;
    CandleStickRenderObject candleLayer_;
    std::optional<ChartPalette> palette_;
    AppThemePtr paletteTheme_;  // the palette's
    SlidingPicture base_;  // the kept picture
    std::vector<QRect> dirty_;        // the parts of the kept picture to paint again, when not all of it
    std::vector<QRect> partPixels_;   // of those, the ones being painted, in pixels
    std::vector<QRect> lastBarArea_;  // where the newest bar and the last price were painted
    std::optional<CandleStick> lastBarCandle_;  // the newest bar as painted there
    bool baseValid_ = false;
    bool baseFresh_ = false;  // painted by the chart for the coming paint
    std::optional<PictureView> shownView_;  // what the kept picture shows
    int basePaintCount_ = 0;
    int baseMoveCount_ = 0;
    int paintCount_ = 0;

    std::optional<double> mouseX_;
    std::optional<double> mouseY_;
    std::unique_ptr<PointerGestures> gestures_;
    bool chartPanning_ = false;
    std::optional<double> priceDragY_;
    bool awaitingOrders_ = false;
    bool loadMorePending_ = false;
    bool rangeStepPending_ = false;  // a step of the price range's move waits for the chart's frame
};

}  // namespace zt
