#include "presentation/widgets/tradingwidget/widgets/TimeRowWidget.h"

#include <QPainter>

#include "models/candles/InstrumentHelper.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"
#include "presentation/widgets/tradingwidget/utils/ChartPalette.h"

namespace zt {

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
    for (qint64 c = ((scrollIndex % n) + n) % n; (c + 1) * candleWidth < rowWidth; c += n) out.push_back(leftTime + tf * c);
    return out;
}

TimeRowWidget::TimeRowWidget(std::shared_ptr<TradingWidgetController> controller, QWidget* parent)
    : ThemedWidget(parent), controller_(std::move(controller)) {
    setFixedHeight(rowHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TimeRowWidget::Key TimeRowWidget::keyNow() const {
    return {controller_->candleWidth, controller_->scrollIndex, controller_->leftTime(),
            controller_->pixelToTimeRatio(), controller_->timeframe(), width()};
}

void TimeRowWidget::refresh() {
    if (beforePaint) beforePaint();
    if (painted_ && *painted_ == keyNow()) return;
    update();
}

void TimeRowWidget::paintDateTime(QPainter& canvas, qint64 time, InstrumentTimeframe timeframe,
                                  const ChartPalette& palette, const QString& language) const {
    const double x = static_cast<double>(time - controller_->leftTime()) / controller_->pixelToTimeRatio();
    const QString text = InstrumentHelper::formatDateTime(time, timeframe, language);
    const QSizeF size = PainterHelper::getTextSize(text, palette.timeLabel);
    // The label stands on the row's bottom edge, so that letters reaching below the line stay
    // inside the 20-px row.
    const double top = rowHeight - size.height();
    PainterHelper::drawTextOnBox(canvas, text, palette.timeLabel, TextHAlignValue::left, TextVAlignValue::middle,
                                 x - size.width() / 2, top, x + size.width() / 2, top + size.height());
    canvas.setPen(QPen(palette.accent, 1));
    canvas.drawLine(QPointF(x, 2), QPointF(x, 9));
}

void TimeRowWidget::paintEvent(QPaintEvent*) {
    if (beforePaint) beforePaint();
    QPainter canvas(this);
    const AppThemePtr theme = ApplicationTheme::themeOf(this);
    const ChartPalette palette = ChartPalette::from(*theme);
    canvas.fillRect(rect(), palette.level1Background);
    painted_ = keyNow();
    if (!(controller_->pixelToTimeRatio() > 0)) return;
    const InstrumentTimeframe timeframe = controller_->timeframe();
    const QString& language = appLocalizationsOf(this).languageCode();
    for (qint64 time : TimeRowLabels::times(controller_->candleWidth, controller_->scrollIndex,
                                            controller_->leftTime(), timeframe, width()))
        paintDateTime(canvas, time, timeframe, palette, language);
}

}  // namespace zt
