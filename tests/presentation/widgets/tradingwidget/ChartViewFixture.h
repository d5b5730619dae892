#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "presentation/PresentationFakes.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"
#include "presentation/widgets/tradingwidget/utils/ChartPalette.h"
#include "presentation/widgets/tradingwidget/widgets/DesktopChart.h"
#include "presentation/widgets/tradingwidget/widgets/SubWindowWidget.h"
#include "support/FakeClock.h"
#include "BuiltInIndicatorsFixture.h"
#include "ChartTestSupport.h"

namespace zt::test {

// 120 daily bars of a wavy series, newest first, without the bar 30 days back: the series
// holds a gap filler there.
constexpr size_t fillerPosition = 30;
inline std::vector<CandleStick> wavyBars() {
    std::vector<std::array<double, 4>> prices;
    for (int i = 0; i < 120; ++i) {
        const double mid = 100 + 15 * std::sin(0.21 * i) + 6 * std::sin(0.77 * i);
        const double body = 3 * std::sin(1.3 * i + 0.5);
        const double open = mid + body, close = mid - body;
        prices.push_back({open, std::max(open, close) + 1 + 2 * std::abs(std::sin(2.1 * i)), 
                          std::min(open, close) - 1 - 2 * std::abs(std::cos(1.7 * i)), close});
    }
    std::vector<CandleStick> bars = dailyBars(prices);
    bars.erase(bars.begin() + fillerPosition);
    return bars;
}

inline OrderPtr limitOrder(const Ticker& ticker, OrderSide side, const char* price) {
    OrderData d;
    d.ticker = ticker;
    d.orderId = side == OrderSide::buy ? "buy-1" : "sell-1";
    d.origBaseQty = BigFloat::parse("0.5");
    d.status = OrderStatus::working;
    d.orderType = OrderType::limit;
    d.side = side;
    d.limitPrice = BigFloat::parse(price);
    return std::make_shared<const Order>(Order(d));
}

inline PositionPtr flatPosition(const Ticker& ticker, const char* price) {
    auto p = std::make_shared<Position>();
    p->id = "position-1";
    p->ticker = ticker;
    p->qty = BigFloat::parse("2");
    p->avgEntryPrice = BigFloat::parse(price);
    p->currentPrice = BigFloat::parse(price);  // zero P&L
    return p;
}

// Counts the copy and paste of drawings the chart asks for.
class CountingClipboard final : public DrawingClipboardControl {
public:
    int copies = 0;
    int pastes = 0;
    void copySelection(QWidget*) override { ++copies; }
    void paste(QWidget*) override { ++pastes; }
};

// A shown chart view of the wavy series with a buy and a sell order and a position, on a
// fake clock.
struct ChartViewFixture {
    explicit ChartViewFixture(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                              ChartingType type = ChartingType::japanese_candlestick)
        : data(wavyBars()), window(dark, texts) {
        data.chart->setChartingType(type);
        const Ticker& ticker = data.chart->currentInstrument()->ticker();
        trading.orderList = {limitOrder(ticker, OrderSide::buy, "86"), limitOrder(ticker, OrderSide::sell, "117")};
        trading.positionList = {flatPosition(ticker, "103")};
        ChartServices services;
        services.trading = &trading;
        services.commands = &commands;
        services.clipboard = &clipboard;
        window.scope->resize(900, 520);
        page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        view = new TradingWidget(nullptr, data.controller, services, clock, page);
        layout->addWidget(view, 1);
        window.scope->setContent(page);
        window.show();
        QApplication::processEvents();
        grab();
    }

    QImage grab() {
        QApplication::processEvents();
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Brings every running animation of the view (the price columns' moves, on real time) to its
    // end and lets its last frame paint, so counts and pictures taken next do not race it.
    void finishAnimations() {
        for (QVariantAnimation* animation : view->findChildren<QVariantAnimation*>())
            if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->totalDuration());
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // The live feed moves the newest bar's close, and three event-loop turns pass.
    void closeNewestAt(const CandleStick& newest, double close) {
        data.live(CandleStick{newest.time, false, newest.open, close, std::max(newest.high, close),
                              std::min(newest.low, close), 1.0});
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    SubWindowWidget& main() const { return *view->desktopChart()->subWindows().front(); }
    SubWindowSnapshot& snapshot() const { return main().snapshot(); }
    ChartPalette palette() const { return ChartPalette::from(*ApplicationTheme::themeOf(view)); }
    // A point of the main sub-window in the view's coordinates.
    QPoint inView(QPointF p) const { return main().mapTo(view, p.toPoint()); }

    void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void hover(QPointF at) { send(&main(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void press(QPointF at) { send(&main(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void dragTo(QPointF at) { send(&main(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF at) { send(&main(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

    ChartFixture data;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeTradingSource trading;
    RecordingCommands commands;
    CountingClipboard clipboard;
    ScopedWindow window;
    QWidget* page = nullptr;
    TradingWidget* view = nullptr;
};

// A shown chart view of the wavy series with indicators of the built-in catalogue (and of the
// further ones given), on a fake clock.
struct IndicatorChartView {
    IndicatorChartView(const IndicatorPlacements& indicators, double paneHeight, QSize size, bool dark = true,
                       const AppLocalizations& texts = AppLocalizations::english(),
                       const std::vector<IndicatorPtr>& further = {})
        : data(wavyBars()), catalogue(builtIns()), window(dark, texts) {
        catalogue.insert(catalogue.end(), further.begin(), further.end());
        placeIndicators(*data.chart, indicators, paneHeight);
        ChartServices services;
        services.indicatorCatalogue = [this] { return catalogue; };
        window.scope->resize(size);
        view = new TradingWidget(nullptr, data.controller, services, clock);
        window.scope->setContent(view);
        window.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    IndicatorsEngine& engine() const { return view->state().indicatorsEngine; }

    ChartFixture data;
    std::vector<IndicatorPtr> catalogue;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ScopedWindow window;
    TradingWidget* view = nullptr;
};

// Whether two colours differ by at most tolerance in each channel.
inline bool near(QColor a, QColor b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace zt::test
