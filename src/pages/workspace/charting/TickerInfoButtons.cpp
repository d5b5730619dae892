/*
 * Draws the chart toolbar's sell and buy buttons and keeps their bid and ask texts in step with
 * the chart's instrument. The container listens for tickerChanged on its own charting context and
 * then runs followInstrument. followInstrument keeps at most one statistics subscription, on the
 * current instrument, and refreshes both texts. Each statistics update refreshes them again.
 * Presses go to the injected openOrderPanel with the button's side, and the subscription is
 * dropped on destruction.
 */
#include "pages/workspace/charting/TickerInfoButtons.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "presentation/theming/ThemeManager.h"
#include "services/brokers/BrokersServiceMarket.h"

namespace zt {

namespace {
const QString tickerInfoLogLabel = QStringLiteral("Ticker info buttons");

// False for a null context, a missing current instrument or an empty symbol; such a chart shows
// placeholders and is never subscribed.
bool hasTickerSymbol(const ChartingContextPtr& context) {
    return context && context->currentInstrument() && !context->currentInstrument()->ticker().symbol.isEmpty();
}
}  // namespace

TickerInfoButton::TickerInfoButton(OrderSide side, QWidget* parent) : ThemedWidget(parent), side_(side) {
    setFixedHeight(buttonHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void TickerInfoButton::setText(const QString& text) {
    // An equal text skips the relayout; a new one calls updateGeometry, since sizeHint depends on
    // the text's width.
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

QSize TickerInfoButton::sizeHint() const {
    const double advance = QFontMetricsF(ThemeManager::defaultTextStyle().font()).horizontalAdvance(text_);
    // The width is at least buttonWidth, or else the text's advance rounded up plus textMargin on
    // each side: a 100.2-pixel text gives 101 + 8 = 109.
    return {std::max(buttonWidth, static_cast<int>(std::ceil(advance)) + 2 * textMargin), buttonHeight};
}

void TickerInfoButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CandleSticksThemeData style = ThemeManager::candleSticksStyle();
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(side_ == OrderSide::buy ? style.upColor : style.downColor));
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    const QFont font = ThemeManager::defaultTextStyle().font();
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    // Text still wider than the button, as when a layout squeezes it, is cut with an ellipsis.
    painter.drawText(QRectF(rect()), Qt::AlignCenter, metrics.elidedText(text_, Qt::ElideRight, width()));
}

void TickerInfoButton::mouseReleaseEvent(QMouseEvent* event) {
    // Fires only on a left-button release inside the button, so dragging off before releasing
    // cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit pressed();
}

TickerInfoButtons::TickerInfoButtons(ChartingContextPtr chartingContext, TickerInfoButtonsServices services,
                                     QWidget* parent)
    : ThemedWidget(parent),
      context_(std::move(chartingContext)),
      services_(std::move(services)),
      sell_(new TickerInfoButton(OrderSide::sell, this)),
      buy_(new TickerInfoButton(OrderSide::buy, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(sell_);
    row->addWidget(buy_);
    // With openOrderPanel unset, a press does nothing.
    connect(sell_, &TickerInfoButton::pressed, this, [this] {
        if (services_.openOrderPanel) services_.openOrderPanel(context_, OrderSide::sell);
    });
    connect(buy_, &TickerInfoButton::pressed, this, [this] {
        if (services_.openOrderPanel) services_.openOrderPanel(context_, OrderSide::buy);
    });
    if (services_.repositoryEvents) {
        QPointer<TickerInfoButtons> self(this);
        repository_ = services_.repositoryEvents->listen([self](const RepositoryEvent& event) {
            // Only tickerChanged events carrying this same context object, compared by pointer,
            // move the subscription.
            if (self && event.type == RepositoryEventType::tickerChanged && event.chartingContext == self->context_)
                self->followInstrument();
        });
    }
    followInstrument();
}

TickerInfoButtons::~TickerInfoButtons() { unsubscribe(); }

void TickerInfoButtons::followInstrument() {
    const InstrumentPtr current = hasTickerSymbol(context_) ? context_->currentInstrument() : nullptr;
    // Instruments are compared by value, so a new pointer to an equal instrument keeps the running
    // subscription.
    const bool same = current && subscribed_ && *current == *subscribed_;
    if (!same) {
        unsubscribe();
        if (current) subscribe(current);
    }
    // Texts refresh even when the subscription stays, so a chart that lost its symbol switches to
    // placeholders at once.
    refreshTexts();
}

void TickerInfoButtons::subscribe(const InstrumentPtr& instrument) {
    if (!services_.market) return;
    QPointer<TickerInfoButtons> self(this);
    try {
        // subscribed_ is set only after the call returns. If the call throws, nothing is recorded
        // and a later unsubscribe does nothing.
        stats_ = services_.market->subscribeToTickerStatsUpdates(instrument, [self](const auto&) {
            if (self) self->refreshTexts();
        });
        subscribed_ = instrument;
    } catch (const std::exception& error) {
        // Not served: the buttons keep showing the stored values.
        LogService::error(error, tickerInfoLogLabel);
    }
}

void TickerInfoButtons::unsubscribe() {
    if (!subscribed_) return;
    try {
        // Market errors are only logged; the local subscription is still cancelled and cleared, so
        // the next subscribe starts from nothing.
        if (services_.market) services_.market->unsubscribeToTickerStatsUpdates(subscribed_, stats_);
    } catch (const std::exception& error) {
        LogService::error(error, tickerInfoLogLabel);
    }
    stats_.cancel();
    subscribed_.reset();
}

void TickerInfoButtons::refreshTexts() {
    if (!hasTickerSymbol(context_)) {
        // Without a symbol, both buttons show a slash, which differs from the dash shown for a
        // missing quote.
        sell_->setText(QStringLiteral("/"));
        buy_->setText(QStringLiteral("/"));
        return;
    }
    const Instrument& instrument = *context_->currentInstrument();
    const QString quote = QLatin1Char(' ') + instrument.ticker().quoteAsset;
    // No quote yet reads as such, not as a price of zero.
    auto price = [&quote](double value) {
        // Zero, negative, NaN and infinite values read as missing; any other value becomes the
        // formatted price, a space and the quote asset.
        return std::isfinite(value) && value > 0 ? Formatter::formatPrice(value) + quote : QString::fromUtf8(missingQuote);
    };
    sell_->setText(price(instrument.stats.bid));
    buy_->setText(price(instrument.stats.ask));
}

}  // namespace zt
