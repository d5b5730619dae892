/*
 * Paints the chart's time row into a cached image, keyed by the controller's view of time: candle
 * width, scroll index, left time, pixel-to-time ratio, timeframe and width. A repaint only copies
 * that image unless the key or the image's pixel size has changed. TimeRowLabels chooses the label
 * times and clamps each box inside the row, and placedLabels turns them into boxes, reusing faces
 * kept by time in faces_. After each paint, a single-shot timer lays out the faces one bar ahead.
 * refresh, paintAhead and paintEvent all call beforePaint first, so the key they read afterwards
 * is current.
 */
#include "presentation/widgets/tradingwidget/widgets/TimeRowWidget.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "models/candles/InstrumentHelper.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"
#include "presentation/widgets/tradingwidget/utils/ChartPalette.h"

namespace zt {

// Labels thin out as candles narrow. For example, a candle width of 4 labels every 19th bar.
int TimeRowLabels::every(double candleWidth) {
    if (candleWidth < 3) return 31;
    if (candleWidth < 5) return 19;
    if (candleWidth < 7) return 13;
    return 9;
}

std::vector<qint64> TimeRowLabels::times(double candleWidth, int scrollIndex, qint64 leftTime,
                                         InstrumentTimeframe timeframe, double rowWidth) {
    const int n = every(candleWidth);
    const qint64 tf = InstrumentTimeframeExtension::toDuration(timeframe).count();
    std::vector<qint64> out;
    // The first slot is scrollIndex modulo n, made non-negative: -5 with n 9 gives 4. A slot is
    // kept while its bar's right edge (c+1)*candleWidth is under rowWidth. With candleWidth 10 and
    // rowWidth 100, slot 4 ends at 50 and is kept, while slot 13 ends at 130 and stops the loop.
    for (qint64 c = ((scrollIndex % n) + n) % n; (c + 1) * candleWidth < rowWidth; c += n) out.push_back(leftTime + tf * c);
    return out;
}

double TimeRowLabels::labelLeft(double tickX, double textWidth, double rowWidth) {
    const double centred = tickX - textWidth / 2;
    // With a text width of 40 in a 200-wide row, tick 5 centres at -15 and clamps to 0, and tick
    // 195 gives 175 and clamps to 160. Text wider than the row starts at 0.
    return std::max(0.0, std::min(centred, rowWidth - textWidth));
}

TimeRowWidget::TimeRowWidget(std::shared_ptr<TradingWidgetController> controller, QWidget* parent)
    : ThemedWidget(parent), controller_(std::move(controller)) {
    setFixedHeight(rowHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Once the paints of a new bar or a scroll are over.
    facesAhead_ = new QTimer(this);
    facesAhead_->setSingleShot(true);
    facesAhead_->setInterval(facesAheadMs);
    connect(facesAhead_, &QTimer::timeout, this, &TimeRowWidget::prepareFacesAhead);
}

TimeRowWidget::Key TimeRowWidget::keyNow() const {
    return {controller_->candleWidth, controller_->scrollIndex, controller_->leftTime(),
            controller_->pixelToTimeRatio(), controller_->timeframe(), width()};
}

void TimeRowWidget::refresh() {
    if (beforePaint) beforePaint();
    // beforePaint still runs when the key is unchanged and no repaint is queued.
    if (painted_ && *painted_ == keyNow()) return;
    update();
}

const TimeRowWidget::LabelFace& TimeRowWidget::faceOf(qint64 time, const ChartPalette& palette,
                                                     std::unordered_map<qint64, LabelFace>& placed) const {
    // A face is taken first from this pass's map, so a repeated time shares one entry. Otherwise
    // it is moved out of faces_, which placedLabels replaces afterwards. Only a face that is newly
    // made counts in facesMadeInPaints_.
    if (const auto kept = placed.find(time); kept != placed.end()) return kept->second;
    const auto shown = faces_.find(time);
    if (shown == faces_.end()) ++facesMadeInPaints_;
    LabelFace face = shown != faces_.end() ? std::move(shown->second) : makeFace(time, palette);
    return placed.emplace(time, std::move(face)).first->second;
}

TimeRowWidget::LabelFace TimeRowWidget::makeFace(qint64 time, const ChartPalette& palette) const {
    LabelFace face;
    const QString& language = appLocalizationsOf(this).languageCode();
    face.text = InstrumentHelper::formatDateTime(time, controller_->timeframe(), language);
    face.size = PainterHelper::getTextSize(face.text, palette.timeLabel);
    face.glyphs = QStaticText(face.text);
    face.glyphs.setTextFormat(Qt::PlainText);
    face.glyphs.prepare(QTransform(), palette.timeLabel.font);
    return face;
}

// A live chart that follows its newest bar keeps its labels in their slots: a new bar moves each
// of them on by one bar, and finds its face laid out here rather than in the new bar's frame.
void TimeRowWidget::prepareFacesAhead() {
    // Does nothing before the first paint, or when the ratio is zero, negative or NaN.
    if (!painted_ || !(controller_->pixelToTimeRatio() > 0)) return;
    const ChartPalette palette = ChartPalette::from(*ApplicationTheme::themeOf(this));
    // The faces kept are made for one timeframe, language and font. If any of these changed,
    // placedLabels will clear them, so laying out faces ahead now would be wasted.
    if (facesKey_ != facesKeyNow(palette)) return;
    const qint64 bar = InstrumentTimeframeExtension::toDuration(controller_->timeframe()).count();
    // Each time in view moves on by one bar's duration, and faces already kept are left as they
    // are.
    for (qint64 time : labelTimes())
        if (!faces_.contains(time + bar)) faces_.emplace(time + bar, makeFace(time + bar, palette));
}

TimeRowWidget::FacesKey TimeRowWidget::facesKeyNow(const ChartPalette& palette) const {
    return FacesKey{controller_->timeframe(), appLocalizationsOf(this).languageCode(), palette.timeLabel.font.key()};
}

std::vector<qint64> TimeRowWidget::labelTimes() const {
    return TimeRowLabels::times(controller_->candleWidth, controller_->scrollIndex, controller_->leftTime(),
                                controller_->timeframe(), width());
}

std::vector<TimeRowWidget::PlacedLabel> TimeRowWidget::placedLabels(const ChartPalette& palette) const {
    std::vector<PlacedLabel> out;
    if (!(controller_->pixelToTimeRatio() > 0)) return out;
    const FacesKey facesKey = facesKeyNow(palette);
    // facesKey_ starts empty, so the first call clears faces_.
    if (facesKey_ != facesKey) faces_.clear();
    facesKey_ = facesKey;
    std::unordered_map<qint64, LabelFace> placed;
    const double rowWidth = width();
    for (qint64 time : labelTimes()) {
        // x is the label time's offset from leftTime divided by the time per pixel.
        const double x = static_cast<double>(time - controller_->leftTime()) / controller_->pixelToTimeRatio();
        const LabelFace& face = faceOf(time, palette, placed);
        const QSizeF size = face.size;
        // The label stands on the row's bottom edge, so that letters reaching below the line stay
        // inside the 20-px row.
        const QRectF box(TimeRowLabels::labelLeft(x, size.width(), rowWidth), rowHeight - size.height(), size.width(),
                         size.height());
        // A box counts as shifted when labelLeft moved it more than 0.01 px from its centred
        // place.
        const bool shifted = std::abs(box.left() - (x - size.width() / 2)) > 0.01;
        // A label shifted into the row gives way to the neighbour it would cover.
        if (!out.empty() && box.left() < out.back().box.right()) {
            // If both overlapping labels are centred, both stay. A shifted previous label is
            // dropped for a centred new one, but the new one is not checked again against the
            // label before that.
            if (shifted) continue;
            if (out.back().shifted) out.pop_back();
        }
        out.push_back({x, &face, box, shifted});
    }
    // Pointers into an unordered map stay valid as it grows and when it is moved.
    faces_ = std::move(placed);
    return out;
}

std::vector<QRectF> TimeRowWidget::labelBoxes() const {
    std::vector<QRectF> boxes;
    for (const PlacedLabel& label : placedLabels(ChartPalette::from(*ApplicationTheme::themeOf(this))))
        boxes.push_back(label.box);
    return boxes;
}

void TimeRowWidget::paintAhead() {
    if (beforePaint) beforePaint();
    if (pictureShowsNow()) return;
    paintPicture();
    update();
}

bool TimeRowWidget::pictureShowsNow() const {
    // The image is compared in device pixels, so a change of device pixel ratio also repaints.
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    return !picture_.isNull() && picture_.size() == pixels && painted_ == keyNow();
}

void TimeRowWidget::paintPicture() {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The image is reallocated only when its pixel size changes; otherwise fillRect below
    // overwrites it.
    if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(dpr);
    QPainter canvas(&picture_);
    const AppThemePtr theme = ApplicationTheme::themeOf(this);
    const ChartPalette palette = ChartPalette::from(*theme);
    canvas.fillRect(rect(), palette.level1Background);
    painted_ = keyNow();
    canvas.setFont(palette.timeLabel.font);
    for (const PlacedLabel& label : placedLabels(palette)) {
        // Laid out once, as the label's text would be on its box.
        canvas.setPen(palette.timeLabel.color);
        canvas.drawStaticText(label.box.topLeft(), label.face->glyphs);
        canvas.setPen(QPen(palette.accent, 1));
        // Each tick runs from y 2 to y 9, a 1 px line in the accent colour.
        canvas.drawLine(QPointF(label.tickX, 2), QPointF(label.tickX, 9));
    }
    // Each paint restarts the timer, so faces are laid out ahead 100 ms after the last paint of a
    // burst.
    facesAhead_->start();
}

void TimeRowWidget::paintEvent(QPaintEvent*) {
    if (beforePaint) beforePaint();
    if (!pictureShowsNow()) paintPicture();
    QPainter(this).drawImage(QPointF(0, 0), picture_);
}

void TimeRowWidget::appearanceChanged() {
    // Clearing the key makes the next paint redraw under the new theme even if the view of time is
    // unchanged.
    painted_.reset();
    ThemedWidget::appearanceChanged();
}

}  // namespace zt
