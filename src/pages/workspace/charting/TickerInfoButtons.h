#pragma once

#include <functional>

#include "core/stream/BroadcastStream.h"
#include "models/user_context/ChartingContext.h"
#include "models/user_context/RepositoryEvent.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

class BrokersServiceMarket;

// What the bid and ask buttons work with.
struct TickerInfoButtonsServices {
    // The live statistics; none: the buttons show the stored values.
    BrokersServiceMarket* market = nullptr;
    // The repository's events: a tickerChanged of the chart moves the subscription.
    BroadcastStream<RepositoryEvent>* repositoryEvents = nullptr;
    // Opens the order ticket on the chart for the side (showOrderPanel).
    std::function<void(const ChartingContextPtr&, OrderSide)> openOrderPanel;
};

// One of the two buttons: 20 high and 90 wide, wider when its text needs it, filled in the side
// colour, a white line of text.
class TickerInfoButton : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int buttonWidth = 90;
    static constexpr int buttonHeight = 20;
    // The room kept on each side of a text that makes the button wider.
    static constexpr int textMargin = 4;
    TickerInfoButton(OrderSide side, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    OrderSide side_;
    QString text_;
};

// The chart toolbar's bid (sell) and ask (buy) buttons: they follow the live statistics of the
// chart's instrument and open the order ticket.
class TickerInfoButtons : public ThemedWidget {
    Q_OBJECT
public:
    TickerInfoButtons(ChartingContextPtr chartingContext, TickerInfoButtonsServices services, QWidget* parent = nullptr);
    ~TickerInfoButtons() override;

    TickerInfoButton* sellButton() const { return sell_; }
    TickerInfoButton* buyButton() const { return buy_; }
    // The instrument whose statistics are followed; none when none is.
    const InstrumentPtr& subscribedInstrument() const { return subscribed_; }
    // Follows the chart's current instrument: moves the subscription when it changed.
    void followInstrument();
    // Puts the instrument's current bid and ask in the buttons; a dash for a missing quote.
    void refreshTexts();
    static constexpr const char* missingQuote = "\u2014";

private:
    void subscribe(const InstrumentPtr& instrument);
    void unsubscribe();

    ChartingContextPtr context_;
    TickerInfoButtonsServices services_;
    TickerInfoButton* sell_;
    TickerInfoButton* buy_;
    InstrumentPtr subscribed_;
    StreamSubscription stats_;
    StreamSubscription repository_;
};

}  // namespace zt
