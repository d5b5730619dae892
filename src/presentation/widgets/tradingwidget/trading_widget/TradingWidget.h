#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <memory>

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetState.h"

namespace zt {

class DesktopChart;
class ExtendedProgressIndicator;

// The chart of one chart view: the toolbar above and, below it, one of three states: the
// no-data notice (the series found no bar: why, with the ticker selector's button), a busy
// indicator while the first bars load, or the desktop chart. Its state owns the engines.
//
// The view keeps its widgets and repaints what changes; the chart panel makes a new chart view
// (and so a new state) only when the ticker, timeframe, type or chart changes. Every mounted
// chart view sees the application's keys; none consumes them, and none acts on them while a
// text input has the focus.
class TradingWidget : public ThemedWidget {
    Q_OBJECT
public:
    TradingWidget(QWidget* toolbar, TradingWidgetControllerPtr controller, ChartServices services,
                  std::shared_ptr<Clock> clock = Clock::system(), QWidget* parent = nullptr);
    ~TradingWidget() override;

    enum class Content { noData, loading, chart };
    Content content() const { return content_; }

    QWidget* toolbar() const { return toolbar_; }
    TradingWidgetState& state() const { return *state_; }
    const TradingWidgetControllerPtr& controller() const { return controller_; }
    // What the no-data notice says, and its button to the ticker selector (none without one).
    QString noDataText() const;
    QWidget* chooseTickerButton() const;
    // The desktop chart, once the series has bars.
    DesktopChart* desktopChart() const { return chart_; }

    // Shows the state the series is in and repaints the chart with what the change needs.
    void rebuild(InvalidationLevel level);
    // Paints again what the chart model's pending change names.
    void applyFrame();
    // The panes prepared ahead of their repaint.
    void paintAhead();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isFirstReceiver(QObject* watched, const QEvent* event);

    QWidget* toolbar_;
    TradingWidgetControllerPtr controller_;
    std::unique_ptr<TradingWidgetState> state_;
    QStackedLayout* stack_ = nullptr;
    QWidget* noData_ = nullptr;
    ExtendedProgressIndicator* loading_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    DesktopChart* chart_ = nullptr;
    Content content_ = Content::loading;
    // The key event last seen, and by whom: a key event travels up the parents of its receiver
    // and is acted on once.
    const QEvent* lastKeyEvent_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;
};

}  // namespace zt
