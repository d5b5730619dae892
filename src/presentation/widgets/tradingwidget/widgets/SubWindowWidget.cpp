#include "presentation/widgets/tradingwidget/widgets/SubWindowWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/async/Launch.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngineWidget.h"
#include "presentation/widgets/tradingwidget/ordersengine/OrdersEngine.h"
#include "presentation/widgets/tradingwidget/replayengine/ReplayEngine.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"
#include "presentation/widgets/tradingwidget/widgets/DesktopChart.h"

namespace zt {

SubWindowWidget::SubWindowWidget(DesktopChart& chart, SubWindowContextPtr context, bool isMain, QWidget* parent)
    : ThemedWidget(parent), chart_(chart), context_(std::move(context)), isMain_(isMain) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumHeight(DesktopChart::minimumPaneHeight);
    snapshot_.controller = chart_.sharedController();

    priceAnimation_ = new QVariantAnimation(this);
    priceAnimation_->setDuration(PriceColumn::animationMs);
    priceAnimation_->setStartValue(0.0);
    priceAnimation_->setEndValue(1.0);
    // Each step of the price range's move is painted with the chart's next frame, with whatever
    // else it carries, rather than at the animation's own time.
    connect(priceAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        priceColumn_.setProgress(value.toDouble());
        if (!chart_.callbacks().onRangeStep) {
            invalidate(InvalidationLevel::light);
            return;
        }
        level_ = mostOf(level_, InvalidationLevel::light);
        baseFresh_ = false;
        rangeStepPending_ = true;
        chart_.callbacks().onRangeStep();
    });

    priceColumn_.onDrag = [this](double dy) { onPriceColumnDrag(dy); };

    PointerGestures::Handlers handlers;
    handlers.onPanDown = [this](QPointF p) { onPanDown(p); };
    handlers.onPanUpdate = [this](QPointF p, QPointF d) { onPanUpdate(p, d); };
    handlers.onPanEnd = [this] { launch(this, onPanEnd(), QStringLiteral("Chart pan end")); };
    handlers.onTapDown = [this] { launch(this, onTapDown(), QStringLiteral("Chart tap")); };
    handlers.onTapUp = [this] { onTapUp(); };
    handlers.onTap = [this] { onTap(); };
    handlers.onDoubleTapDown = [this] { launch(this, onDoubleTapDown(), QStringLiteral("Chart double tap")); };
    gestures_ = std::make_unique<PointerGestures>(chart_.clock(), std::move(handlers));
}

SubWindowWidget::~SubWindowWidget() = default;

void SubWindowWidget::invalidate(InvalidationLevel level) {
    if (level == InvalidationLevel::none) return;
    level_ = mostOf(level_, level);
    if (level >= InvalidationLevel::light) baseFresh_ = false;
    if (level >= InvalidationLevel::full) {
        viewValid_ = false;
        viewFromKeptIndicators_ = false;
    }
    update();
}

void SubWindowWidget::showIndicatorResults() {
    if (showChangedLayerPart()) return;
    const bool runPending = !viewValid_ && !viewFromKeptIndicators_;
    invalidate(InvalidationLevel::full);
    viewFromKeptIndicators_ = !runPending;
}

void SubWindowWidget::showRangeStep() {
    if (rangeStepPending_) update();
}

bool SubWindowWidget::indicatorResultsChanged() const {
    return !viewValid_ || viewPrimitives_ != chart_.engines().indicators.primitivesRevision(context_->indicatorKey);
}

namespace {

// The parts cut where they overlap an earlier one, so that no pixel lies in two pieces; a part
// that overlaps none stays whole.
std::vector<QRect> subWindowDisjointPieces(const std::vector<QRect>& parts) {
    std::vector<QRect> pieces;
    QRegion covered;
    for (const QRect& part : parts) {
        if (!covered.intersects(part)) {
            pieces.push_back(part);
        } else {
            for (const QRect& piece : QRegion(part) - covered) pieces.push_back(piece);
        }
        covered += part;
    }
    return pieces;
}

bool sameBarsAndRange(const SubWindowView& a, const SubWindowView& b) {
    return b.hasBars && !b.empty && a.low == b.low && a.high == b.high && a.first == b.first && a.last == b.last;
}

}  // namespace

bool SubWindowWidget::showChangedLayerPart() {
    const qreal dpr = devicePixelRatioF();
    const std::optional<QRect> change =
        chart_.engines().indicators.takeLayerChange(context_->indicatorKey, (QSizeF(size()) * dpr).toSize(), &base_.image());
    if (!change || dpr != 1 || !viewValid_ || !baseValid_ || level_ >= InvalidationLevel::light ||
        chart_.engines().replay.enabled())
        return false;
    const SubWindowView before = view_;
    // The kept indicator drawings are the run's; nothing runs.
    computeView(true);
    if (!sameBarsAndRange(before, view_)) {
        invalidate(InvalidationLevel::light);
        return true;
    }
    if (!change->isEmpty()) repaintParts({*change});
    return true;
}

void SubWindowWidget::invalidateLastBar(bool paintNow) {
    if (!isMain_ || !viewValid_ || !baseValid_ || level_ >= InvalidationLevel::light) {
        // A whole rebuild, still from the kept indicator drawings: the indicators follow the
        // newest bar on their own frame, not on every bar.
        showIndicatorResults();
        return;
    }
    const SubWindowView before = view_;
    // The kept indicator drawings count in the range; nothing runs.
    computeView(true);
    if (!sameBarsAndRange(before, view_) || chart_.engines().replay.enabled()) {
        invalidate(InvalidationLevel::light);
        return;
    }
    std::vector<QRect> area = lastBarArea();
    std::vector<QRect> painted = lastBarArea_;
    if (const std::optional<QRect> rows = movedCloseRows(); rows && !area.empty() && !painted.empty()) {
        // The candle's column is the same but between the two closes.
        area.front() = *rows;
        painted.erase(painted.begin());
    }
    area.insert(area.end(), painted.begin(), painted.end());
    repaintParts(area, paintNow);
}

std::optional<QRect> SubWindowWidget::movedCloseRows() const {
    const auto& candles = chart_.controller().candles;
    if (!lastBarCandle_ || !candles || candles->isEmpty()) return std::nullopt;
    const CandleStick& was = *lastBarCandle_;
    const CandleStick& now = candles->first();
    // A candle of its own, of the same time, open, high and low, in the same colour (up or down).
    const ChartingContextPtr& chart = chart_.controller().chartingContext();
    const ChartingType type = chart ? chart->chartingType() : ChartingType::japanese_candlestick;
    if (!CandleStickRenderer::paintsEachOnItsOwn(type) || was.time != now.time || was.isFiller != now.isFiller ||
        was.open != now.open || was.high != now.high || was.low != now.low ||
        (was.open > was.close) != (now.open > now.close))
        return std::nullopt;
    const double x = snapshot_.computeX(now.time);
    const double cw = chart_.controller().candleWidth;
    const double from = snapshot_.computeY(was.close), to = snapshot_.computeY(now.close);
    // The body's edge and the close's tick, with the margin the whole column keeps.
    constexpr double margin = 4;
    return QRectF(x - cw - 2, std::min(from, to) - margin, 2 * cw + 4, std::abs(to - from) + 2 * margin).toAlignedRect();
}

void SubWindowWidget::repaintParts(const std::vector<QRect>& parts, bool paintNow) {
    addDirty(parts);
    QRegion region;
    for (const QRect& part : dirty_) region += part;
    if (paintNow) repaint(region);
    else update(region);
}

std::vector<QRect> SubWindowWidget::lastBarArea() const {
    const auto& candles = chart_.controller().candles;
    if (!candles || candles->isEmpty()) return {};
    const CandleStick& newest = candles->first();
    const double x = snapshot_.computeX(newest.time);
    const double cw = chart_.controller().candleWidth;
    const double y = snapshot_.computeY(newest.close);
    // A candle of its own stays within its high and low; a line or a Heikin-Ashi candle reaches
    // its older neighbour's prices.
    const ChartingContextPtr& chart = chart_.controller().chartingContext();
    const ChartingType type = chart ? chart->chartingType() : ChartingType::japanese_candlestick;
    const bool withinItsRange = type == ChartingType::japanese_candlestick ||
                                type == ChartingType::hollow_candlestick || type == ChartingType::ohlc ||
                                type == ChartingType::oc || type == ChartingType::hl;
    double top = 0, bottom = height();
    if (withinItsRange) {
        top = std::min(snapshot_.computeY(newest.high), snapshot_.computeY(newest.low)) - 4;
        bottom = std::max(snapshot_.computeY(newest.high), snapshot_.computeY(newest.low)) + 4;
    }
    const double column = snapshot_.width;
    // The label's arrow reaches 8 px into the chart area; a part left of it paints no label.
    constexpr double labelReach = 12;
    // The newest candle's column, the last-price line across the chart area (a thin row that
    // holds its dashes' edges) and its arrow and label over the price column: the rest is as it was.
    std::vector<QRect> area{QRectF(x - cw - 2, top, 2 * cw + 4, bottom - top).toAlignedRect(),
                            QRectF(0, y - 1.5, column - labelReach, 3).toAlignedRect(),
                            QRectF(column - labelReach, y - 10, width() - column + labelReach, 20).toAlignedRect()};
    // The legend at the top names the hovered bar's prices.
    if (mouseX_) area.emplace_back(0, 0, width(), 48);
    return area;
}

void SubWindowWidget::addDirty(const std::vector<QRect>& parts) {
    // What a part's pass over the layers and its rectangles in the repaint cost, in pixels.
    constexpr qint64 mergeSlackPixels = 4096;
    const QRect whole = rect();
    for (const QRect& part : parts)
        if (const QRect inside = part & whole; !inside.isEmpty()) dirty_.push_back(inside);
    // A picture painted ahead of its repaint no longer shows everything.
    if (!dirty_.empty()) baseFresh_ = false;
    // Parts that overlap or lie close (the strips of the price before and after, the column of
    // the same candle and the label beside it) are painted as one: each part costs a pass over
    // the layers and a rectangle of the repaint, worth more than a few thousand pixels more.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < dirty_.size() && !merged; ++i) {
            for (size_t j = i + 1; j < dirty_.size() && !merged; ++j) {
                const QRect both = dirty_[i] | dirty_[j];
                const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
                if (area(both) > area(dirty_[i]) + area(dirty_[j]) + mergeSlackPixels) continue;
                dirty_[i] = both;
                dirty_.erase(dirty_.begin() + std::ptrdiff_t(j));
                merged = true;
            }
        }
    }
}

std::optional<QPointF> SubWindowWidget::mousePosition() const {
    if (!mouseX_ || !mouseY_) return std::nullopt;
    return QPointF(*mouseX_, *mouseY_);
}

void SubWindowWidget::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    invalidate(InvalidationLevel::full);
}

void SubWindowWidget::appearanceChanged() {
    palette_.reset();
    invalidate(InvalidationLevel::light);
}

const ChartPalette& SubWindowWidget::chartPalette() {
    AppThemePtr theme = ApplicationTheme::themeOf(this);
    if (!palette_ || theme != paletteTheme_) {
        palette_ = ChartPalette::from(*theme);
        paletteTheme_ = std::move(theme);
    }
    return *palette_;
}

// ---- view

SubWindowViewInputs SubWindowWidget::viewInputs() const {
    TradingWidgetController& controller = chart_.controller();
    SubWindowViewInputs in;
    in.candles = controller.candles.get();
    in.scrollIndex = controller.scrollIndex;
    in.candleWidth = controller.candleWidth;
    if (!context_->isAutoFit()) {
        in.fixedLow = context_->priceScaleLow();
        in.fixedHigh = context_->priceScaleHigh();
    }
    in.indicatorKey = context_->indicatorKey;
    const ReplayEngine& replay = chart_.engines().replay;
    if (replay.enabled()) in.replayTime = replay.currentTime();
    in.indicators = &chart_.engines().indicators;
    in.width = width();
    in.height = height();
    return in;
}

std::optional<IndicatorsEngine::PaneRun> SubWindowWidget::pendingIndicatorRun() {
    if (viewValid_ || viewFromKeptIndicators_) return std::nullopt;
    const SubWindowView bars = subWindowBars(viewInputs(), snapshot_);
    if (!bars.hasBars) return std::nullopt;
    return IndicatorsEngine::PaneRun{&snapshot_, context_->indicatorKey, bars.first, bars.last + 1};
}

std::optional<IndicatorsEngine::PaneRun> SubWindowWidget::indicatorRunOverView() {
    if (!viewValid_ || !view_.hasBars || !isVisible()) return std::nullopt;
    return IndicatorsEngine::PaneRun{&snapshot_, context_->indicatorKey, view_.first, view_.last + 1};
}

void SubWindowWidget::ensureView(bool indicatorsRan) {
    if (!viewValid_) computeView(indicatorsRan);
}

void SubWindowWidget::computeView(bool indicatorsRan) {
    SubWindowViewInputs in = viewInputs();
    in.indicatorsRan = indicatorsRan || std::exchange(viewFromKeptIndicators_, false);
    view_ = computeSubWindowView(in, snapshot_);
    viewValid_ = true;
    viewPrimitives_ = chart_.engines().indicators.primitivesRevision(context_->indicatorKey);
    if (!view_.hasBars || view_.empty) return;

    const bool animate = context_->isAutoFit();
    if (priceColumn_.setRange(view_.low, view_.high, width(), height(), animate)) {
        priceAnimation_->stop();
        if (animate) priceAnimation_->start();
    }
    if (view_.loadMore && !loadMorePending_ && chart_.callbacks().onLoadMore) {
        // Once per build that shows the oldest loaded bar, as a task of its own.
        loadMorePending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { launch(this, loadMore(), QStringLiteral("Loading older bars")); }, Qt::QueuedConnection);
    }
}

QCoro::Task<> SubWindowWidget::loadMore() {
    QPointer<SubWindowWidget> self(this);
    std::exception_ptr failure;
    try {
        co_await chart_.callbacks().onLoadMore();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) self->loadMorePending_ = false;
    if (failure) std::rethrow_exception(failure);
}

CandleStickWidget SubWindowWidget::candleWidget(const ChartPalette& palette) const {
    const TradingWidgetController& controller = chart_.controller();
    const ReplayEngine& replay = chart_.engines().replay;
    CandleStickWidget widget;
    widget.candles = controller.candles;
    widget.index = controller.scrollIndex;
    widget.candleWidth = controller.candleWidth;
    widget.high = view_.high;
    widget.low = view_.low;
    widget.subWindowSnapshot = &snapshot_;
    if (replay.enabled()) widget.replayCurrentTime = replay.currentTime();
    if (replay.isSelectingDate()) widget.replayHoverTime = replay.hoverTime();
    if (controller.chartingContext()) widget.chartType = controller.chartingContext()->chartingType();
    widget.palette = palette;
    return widget;
}

bool SubWindowWidget::baseNeedsPaint(const ChartPalette& palette) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    bool needs = level_ >= InvalidationLevel::light || !baseValid_ || base_.image().size() != pixels || !dirty_.empty();
    if (isMain_ && view_.hasBars && !view_.empty && candleLayer_.update(candleWidget(palette), snapshot_.width))
        needs = true;
    return needs;
}

SubWindowWidget::BaseRepaint SubWindowWidget::planBase(std::vector<IndicatorsEngine::LayerMove>& layerMoves) {
    if (size().isEmpty()) return BaseRepaint::none;
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // Painted ahead of its repaint, at the size it still has.
    if (baseFresh_ && base_.image().size() == pixels) return BaseRepaint::none;
    baseFresh_ = false;
    const ChartPalette& palette = chartPalette();
    if (!baseNeedsPaint(palette)) return BaseRepaint::none;
    ++basePaintCount_;
    if (paintsParts(pixels)) return BaseRepaint::parts;
    return moveBase(palette, layerMoves) ? BaseRepaint::parts : BaseRepaint::whole;
}

bool SubWindowWidget::paintsParts(QSize pixels) const {
    return level_ < InvalidationLevel::light && baseValid_ && base_.image().size() == pixels && !dirty_.empty();
}

bool SubWindowWidget::freshOrInParts() const {
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    return size().isEmpty() || (baseFresh_ && base_.image().size() == pixels) || paintsParts(pixels);
}

bool SubWindowWidget::paintsWhole() {
    // A view moved by its times alone may be moved rather than painted whole.
    return !freshOrInParts() && !viewMovedInTime(chartPalette());
}

bool SubWindowWidget::moveAhead(std::vector<IndicatorsEngine::LayerMove>& layerMoves) {
    if (freshOrInParts()) return false;
    const ChartPalette& palette = chartPalette();
    const std::optional<PictureView> now = viewMovedInTime(palette);
    if (!now || !baseNeedsPaint(palette)) return false;
    if (!moveBase(palette, layerMoves)) {
        // The candle layer's change is taken: the picture is painted whole with the others.
        level_ = mostOf(level_, InvalidationLevel::light);
        return false;
    }
    // The picture shows the view moved but for the parts the move marked: they are painted next,
    // and a second move before then moves them along.
    level_ = std::min(level_, InvalidationLevel::cursor);
    shownView_ = now;
    return true;
}

std::optional<SubWindowWidget::BasePaint> SubWindowWidget::beginBase() {
    std::vector<IndicatorsEngine::LayerMove> layerMoves;
    switch (planBase(layerMoves)) {
    case BaseRepaint::none:
        return std::nullopt;
    case BaseRepaint::parts:
        chart_.engines().indicators.makeLayerMoves(std::move(layerMoves));
        paintPartsBeneath();
        paintPartsOver();
        return std::nullopt;
    case BaseRepaint::whole:
        break;
    }
    return beginWhole();
}

std::optional<SubWindowWidget::BasePaint> SubWindowWidget::beginWhole() {
    const ChartPalette& palette = chartPalette();
    const qreal dpr = devicePixelRatioF();
    // Opaque: it is copied onto the widget, not blended.
    base_.resize((QSizeF(size()) * dpr).toSize(), QImage::Format_RGB32);
    QImage& base = base_.image();
    base.setDevicePixelRatio(dpr);
    BasePaint paint{std::make_unique<QPainter>(&base), palette, view_.hasBars && !view_.empty};
    QPainter& painter = *paint.painter;
    painter.fillRect(QRectF(0, 0, width(), height()), palette.level1Background);
    if (!paint.layers) return paint;
    // The price column sits beneath the layers (the last-price label lies over it).
    if (chart_.controller().candles->length() >= 2) priceColumn_.paint(painter, palette);
    if (isMain_) candleLayer_.paint(painter);
    return paint;
}

void SubWindowWidget::paintPartsBeneath() {
    const ChartPalette& palette = chartPalette();
    const qreal dpr = devicePixelRatioF();
    const bool layers = view_.hasBars && !view_.empty;
    const bool indicators = layers && showsIndicators();
    QImage& base = base_.image();
    const QRect pixels = base.rect();
    partPixels_.clear();
    for (const QRect& r : dirty_) {
        const QRect at =
            QRect((QPointF(r.topLeft()) * dpr).toPoint(), (QSizeF(r.size()) * dpr).toSize()) & pixels;
        if (!at.isEmpty()) partPixels_.push_back(at);
    }
    // What lies beneath the indicators, one painter for every part, each clipped to its own.
    QPainter painter(&base);
    for (const QRect& at : partPixels_) {
        painter.setClipRect(QRectF(QPointF(at.topLeft()) / dpr, QSizeF(at.size()) / dpr));
        painter.fillRect(QRectF(0, 0, width(), height()), palette.level1Background);
        if (!layers) continue;
        if (chart_.controller().candles->length() >= 2) priceColumn_.paint(painter, palette);
        if (isMain_) candleLayer_.paint(painter);
        if (!indicators && touchesBorder(at, dpr)) paintBorder(painter, palette);
    }
}

void SubWindowWidget::paintPartsOver() {
    const ChartPalette& palette = chartPalette();
    const qreal dpr = devicePixelRatioF();
    const bool layers = view_.hasBars && !view_.empty;
    QImage& base = base_.image();
    if (layers && showsIndicators()) {
        uchar* bits = base.bits();
        const qsizetype bytesPerLine = base.bytesPerLine();
        const int pixelBytes = base.depth() / 8;
        // The indicator layer is laid over a canvas of its own that is a window into the picture:
        // it lays a window of its kept picture over a canvas no larger than the part. It blends,
        // so where parts overlap (the newest candle's column and a price strip) it is laid once.
        for (const QRect& at : subWindowDisjointPieces(partPixels_)) {
            QImage part(bits + at.y() * bytesPerLine + at.x() * pixelBytes, at.width(), at.height(), bytesPerLine,
                        base.format());
            part.setDevicePixelRatio(dpr);
            QPainter painter(&part);
            painter.translate(-QPointF(at.topLeft()) / dpr);
            IndicatorsEngineWidget(snapshot_, chart_.engines().indicators).paint(painter);
            if (touchesBorder(at, dpr)) paintBorder(painter, palette);
        }
    }
    partPixels_.clear();
    baseValid_ = true;
    baseFresh_ = true;
    dirty_.clear();
    lastBarArea_ = layers ? lastBarArea() : std::vector<QRect>{};
    keepLastBarCandle();
    keepPictureView(palette);
}

std::optional<SubWindowWidget::PictureView> SubWindowWidget::pictureView(const ChartPalette& palette) const {
    const ReplayEngine& replay = chart_.engines().replay;
    const auto& candles = chart_.controller().candles;
    if (!view_.hasBars || view_.empty || !candles || replay.enabled() || replay.isSelectingDate() ||
        devicePixelRatioF() != 1)
        return std::nullopt;
    const ChartingContextPtr& chart = chart_.controller().chartingContext();
    const ChartingType type = chart ? chart->chartingType() : ChartingType::japanese_candlestick;
    // A line or a Heikin-Ashi candle reaches its neighbours.
    if (isMain_ && !CandleStickRenderer::paintsEachOnItsOwn(type)) return std::nullopt;
    PictureView v;
    v.size = size();
    v.palette = palette;
    v.chartType = int(type);
    v.labels = priceColumn_.current();
    v.low = view_.low;
    v.high = view_.high;
    v.snapshotLow = snapshot_.low;
    v.pricePerPixel = snapshot_.pricePerPixel;
    v.height = snapshot_.height;
    v.maxHeight = snapshot_.maxHeight;
    v.areaWidth = snapshot_.width;
    v.candleWidth = chart_.controller().candleWidth;
    v.msPerPixel = snapshot_.pixelToTimeRatio();
    v.leftTime = snapshot_.leftTime();
    v.candles = candles.get();
    v.olderBars = candles->revision().olderBars;
    v.column = candles->length() >= 2;
    v.indicators = showsIndicators();
    v.primitives = chart_.engines().indicators.primitivesRevision(context_->indicatorKey);
    return v;
}

void SubWindowWidget::keepPictureView(const ChartPalette& palette) { shownView_ = pictureView(palette); }

std::optional<SubWindowWidget::PictureView> SubWindowWidget::viewMovedInTime(const ChartPalette& palette) const {
    if (!shownView_ || !baseValid_ || base_.image().size() != size()) return std::nullopt;
    std::optional<PictureView> now = pictureView(palette);
    if (!now) return std::nullopt;
    PictureView same = *now;
    same.leftTime = shownView_->leftTime;
    if (!(same == *shownView_)) return std::nullopt;
    return now;
}

bool SubWindowWidget::moveBase(const ChartPalette& palette, std::vector<IndicatorsEngine::LayerMove>& layerMoves) {
    const std::optional<PictureView> now = viewMovedInTime(palette);
    if (!now || base_.image().depth() != 32 || !(now->msPerPixel > 0)) return false;
    const double moved = double(now->leftTime - shownView_->leftTime) / now->msPerPixel;
    const int shift = int(std::lround(moved));
    const int area = int(std::floor(snapshot_.width));
    if (moved != double(shift) || shift <= 0 || shift * 4 > area || !base_.canMoveLeft(shift)) return false;
    if (now->indicators) {
        // The canvas the indicators are laid on in a whole paint.
        QPainter canvas(&base_.image());
        canvas.setClipRect(QRectF(0, 0, snapshot_.width, snapshot_.maxHeight), Qt::IntersectClip);
        std::optional<IndicatorsEngine::LayerMove> layerMove =
            chart_.engines().indicators.shownLayerMove({&canvas, &snapshot_});
        if (!layerMove) return false;
        if (*layerMove) layerMoves.push_back(std::move(*layerMove));
    }
    ++baseMoveCount_;
    // The window slides over the pixels rather than copying them.
    base_.moveLeft(shift);
    // What the move does not keep: the columns it uncovers at the chart area's right end, with
    // what stood beside them there (the newest candles, the last price's label, the border, the
    // price column), and the first columns, where the oldest candle shown went out.
    const int reach = int(std::ceil(2 * now->candleWidth)) + 16;
    std::vector<QRect> parts{QRect(area - shift - reach, 0, width(), height()), QRect(0, 0, reach, height())};
    // Parts that waited to be painted again, where they went.
    for (const QRect& waiting : dirty_) parts.push_back(waiting.translated(-shift, 0));
    if (isMain_) {
        // The last price where it was and where it is, and the candle that was the newest, moved.
        for (size_t i = 0; i < lastBarArea_.size(); ++i)
            parts.push_back(i == 0 ? lastBarArea_[i].translated(-shift, 0) : lastBarArea_[i]);
        const std::vector<QRect> newest = lastBarArea();
        parts.insert(parts.end(), newest.begin(), newest.end());
    }
    addDirty(parts);
    return true;
}

void SubWindowWidget::keepLastBarCandle() {
    const auto& candles = chart_.controller().candles;
    if (lastBarArea_.empty() || !candles || candles->isEmpty()) lastBarCandle_.reset();
    else lastBarCandle_ = candles->first();
}

bool SubWindowWidget::showsIndicators() const {
    // The price pane shows those that draw over the price.
    if (!isMain_) return true;
    const auto& active = chart_.engines().indicators.activeIndicators();
    return std::any_of(active.begin(), active.end(), [](const IndicatorPtr& i) { return i && !i->needOwnSpace; });
}

bool SubWindowWidget::touchesBorder(const QRect& at, qreal dpr) const {
    return (at.right() + 1) / dpr >= snapshot_.width - 2 && at.left() / dpr <= snapshot_.width + 1;
}

void SubWindowWidget::paintBorder(QPainter& painter, const ChartPalette& palette) const {
    // The layers' right border, between the chart area and the price column.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette.neutral, 1));
    painter.drawLine(QPointF(snapshot_.width - 0.5, 0), QPointF(snapshot_.width - 0.5, height()));
}

void SubWindowWidget::endBase(BasePaint& paint) {
    if (paint.layers) paintBorder(*paint.painter, paint.palette);
    paint.painter.reset();
    baseValid_ = true;
    baseFresh_ = true;
    dirty_.clear();
    lastBarArea_ = paint.layers ? lastBarArea() : std::vector<QRect>{};
    keepLastBarCandle();
    keepPictureView(paint.palette);
}

void SubWindowWidget::paintOverlay(QPainter& painter) {
    if (!view_.hasBars || view_.empty) return;
    snapshot_.globalOffset = mapToGlobal(QPointF(0, 0));
    // A pane without drawings or order labels (most live frames) sets no painter up for them.
    if (chart_.engines().drawing.drawsIn(snapshot_)) DrawingEngineWidget(chart_.engines().drawing, snapshot_).paint(painter);
    if (isMain_ && chart_.engines().orders->drawsAnything())
        OrdersEngineWidget(*chart_.engines().orders, snapshot_).paint(painter);
}

void SubWindowWidget::paintEvent(QPaintEvent* event) {
    ++paintCount_;
    rangeStepPending_ = false;
    chart_.prepareSubWindows(true);
    ensureView();
    if (std::optional<BasePaint> base = beginBase()) {
        if (base->layers) IndicatorsEngineWidget(snapshot_, chart_.engines().indicators).paint(*base->painter);
        endBase(*base);
    }
    baseFresh_ = false;
    level_ = InvalidationLevel::none;
    QPainter painter(this);
    // Only what the repaint asked for is copied: a live bar asks for a few strips.
    const QImage& base = base_.image();
    const qreal dpr = base.devicePixelRatio();
    for (const QRect& r : event->region()) {
        // Pixel for pixel the part is copied as it is; a scaled one is kept to its part.
        if (dpr == 1) {
            painter.drawImage(r.topLeft(), base, r);
            continue;
        }
        painter.setClipRect(r);
        painter.drawImage(QPointF(r.topLeft()), base, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
    painter.setClipping(false);
    paintOverlay(painter);
}

// ---- pointer

void SubWindowWidget::applyCursor() {
    setCursor(chart_.controller().snapshot->mouseCursor);
}

void SubWindowWidget::hover(QPointF p) {
    mouseX_ = p.x();
    mouseY_ = p.y();
    const ReplayEngine& replay = chart_.engines().replay;
    const std::optional<qint64> hoverBefore = replay.hoverTime();
    chart_.engines().drawing.onHover(snapshot_, p.x(), p.y());
    if (isMain_) chart_.engines().orders->onHover(p.x(), p.y());
    chart_.engines().replay.onHover(p.x());
    applyCursor();
    // Everything that follows the pointer is painted over the kept picture, but the replay
    // shading of the main sub-window follows the hovered time.
    if (replay.isSelectingDate() && replay.hoverTime() != hoverBefore) chart_.invalidate(InvalidationLevel::light);
    else invalidate(InvalidationLevel::cursor);
}

void SubWindowWidget::exit() {
    if (!mouseX_) return;
    mouseX_.reset();
    mouseY_.reset();
    chart_.engines().drawing.onExit(snapshot_);
    if (isMain_) chart_.engines().orders->onExit();
    unsetCursor();
    invalidate(InvalidationLevel::cursor);
}

void SubWindowWidget::leaveEvent(QEvent* event) {
    ThemedWidget::leaveEvent(event);
    if (!gestures_->isPressed() && !priceDragY_) exit();
}

void SubWindowWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (priceDragY_) {
        const double dy = p.y() - *priceDragY_;
        priceDragY_ = p.y();
        if (priceColumn_.onDrag) priceColumn_.onDrag(dy);
        return;
    }
    if (gestures_->isPressed()) {
        gestures_->move(p);
        return;
    }
    if (inChartArea(p)) hover(p);
    else {
        exit();
        setCursor(Qt::ArrowCursor);
    }
}

void SubWindowWidget::press(QPointF p) {
    if (!inChartArea(p)) {
        if (view_.hasBars && chart_.controller().candles->length() >= 2) priceDragY_ = p.y();
        return;
    }
    gestures_->press(p);
}

void SubWindowWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return ThemedWidget::mousePressEvent(event);
    press(event->position());
}

void SubWindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: the gestures tell double taps themselves.
    if (event->button() != Qt::LeftButton) return ThemedWidget::mouseDoubleClickEvent(event);
    press(event->position());
}

void SubWindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return ThemedWidget::mouseReleaseEvent(event);
    if (priceDragY_) {
        priceDragY_.reset();
        return;
    }
    gestures_->release(event->position());
}

void SubWindowWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (!mouseX_) return;
    const QPoint angle = event->angleDelta();
    const double dy = angle.y() != 0 || angle.x() != 0 ? angle.y() : event->pixelDelta().y();
    // Up zooms in; down and sideways zoom out, by the most one wheel event may (10 %).
    const double factor = dy > 0 ? 1.1 : 0.9;
    const bool centred = event->modifiers() & Qt::ControlModifier;
    if (chart_.callbacks().onZoom) chart_.callbacks().onZoom(factor, centred, *mouseX_);
}

void SubWindowWidget::onPanDown(QPointF p) {
    chart_.engines().drawing.onPanDown(snapshot_, p.x(), p.y());
    if (isMain_) chart_.engines().orders->onPanDown(p.x(), p.y());
    chartPanning_ = chart_.controller().snapshot->mouseMode == DrawingSystemLayerMouseMode::drag;
    if (chartPanning_ && chart_.callbacks().onPanStart) chart_.callbacks().onPanStart(p.x());
    invalidate(InvalidationLevel::cursor);
}

void SubWindowWidget::onPanUpdate(QPointF p, QPointF delta) {
    mouseX_ = p.x();
    mouseY_ = p.y();
    const bool dragging = isMain_ && chart_.engines().orders->onPanUpdate(p.y());
    chart_.engines().drawing.onPanUpdate(snapshot_, p.x(), p.y());
    if (!dragging && chart_.controller().snapshot->mouseMode == DrawingSystemLayerMouseMode::drag) {
        if (!context_->isAutoFit()) {
            const auto [low, high] = dragPriceRange(*context_->priceScaleLow(), *context_->priceScaleHigh(),
                                                    delta.y(), height());
            context_->setPriceScales(low, high);
        }
        // The chart view rebuilds every sub-window.
        if (chart_.callbacks().onPanUpdate) chart_.callbacks().onPanUpdate(p.x());
        return;
    }
    invalidate(InvalidationLevel::cursor);
}

void SubWindowWidget::onPriceColumnDrag(double dy) {
    if (!view_.hasBars || view_.empty) return;
    if (context_->isAutoFit()) context_->setPriceScales(view_.low, view_.high);
    const auto [low, high] =
        dragPriceColumn(*context_->priceScaleLow(), *context_->priceScaleHigh(), dy, height());
    context_->setPriceScales(low, high);
    invalidate(InvalidationLevel::full);
}

QCoro::Task<> SubWindowWidget::onPanEnd() {
    if (awaitingOrders_) co_return;
    QPointer<SubWindowWidget> self(this);
    chart_.engines().drawing.onPanEnd(snapshot_);
    if (isMain_ && !co_await awaitOrders([this](OrdersEngine& orders) { return orders.onPanEnd(this, snapshot_); }))
        co_return;
    if (chartPanning_) {
        chartPanning_ = false;
        if (chart_.callbacks().onPanEnd) chart_.callbacks().onPanEnd();
        invalidate(InvalidationLevel::cursor);
        co_await chart_.clock()->sleep(std::chrono::milliseconds(300));
        if (self) self->invalidate(InvalidationLevel::cursor);
    } else {
        invalidate(InvalidationLevel::cursor);
    }
}

QCoro::Task<> SubWindowWidget::onTapDown() {
    if (!mouseX_ || awaitingOrders_) co_return;
    const double x = *mouseX_, y = *mouseY_;
    chart_.engines().drawing.onTapDown(snapshot_);
    if (isMain_ && !co_await awaitOrders([this, x, y](OrdersEngine& orders) { return orders.onTapDown(this, x, y); }))
        co_return;
    chart_.engines().replay.onTapDown(x);
}

void SubWindowWidget::onTapUp() {
    if (mouseX_) chart_.engines().drawing.onTapUp(snapshot_);
}

void SubWindowWidget::onTap() {
    if (mouseX_) chart_.engines().drawing.onTap(snapshot_);
}

QCoro::Task<> SubWindowWidget::onDoubleTapDown() {
    if (!mouseX_ || awaitingOrders_) co_return;
    const double x = *mouseX_, y = *mouseY_;
    chart_.engines().drawing.onDoubleTapDown(snapshot_, x, y);
    if (isMain_)
        co_await awaitOrders([this, x, y](OrdersEngine& orders) { return orders.onDoubleTapDown(this, x, y); });
}

QCoro::Task<bool> SubWindowWidget::awaitOrders(std::function<QCoro::Task<>(OrdersEngine&)> gesture) {
    QPointer<SubWindowWidget> self(this);
    // Set before the gesture starts: the gesture runs at once up to its first wait.
    awaitingOrders_ = true;
    std::shared_ptr<OrdersEngine> orders = chart_.engines().orders;
    try {
        co_await gesture(*orders);
    } catch (...) {
        if (self) self->awaitingOrders_ = false;
        throw;
    }
    if (!self) co_return false;
    awaitingOrders_ = false;
    co_return true;
}

}  // namespace zt
