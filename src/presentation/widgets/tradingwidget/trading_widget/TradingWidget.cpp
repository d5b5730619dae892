/*
 * Hosts one chart view: an optional toolbar above a stack that shows the no-data notice, a
 * spinner, or the chart. rebuild chooses among them from the controller's candle series. The
 * non-widget state owns the chart model and the engines. Its rebuild callback and the model's
 * frameDue signal are the two ways changes reach this widget. applyFrame turns each bit of the
 * model's pending mask into the narrowest chart call, and falls back to a full rebuild when bars
 * moved or the layout changed. Key presses anywhere in the application pass through the filter
 * here to the state, unless a text input has focus or the press is only propagating to a parent.
 */
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/network/NoConnectionState.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/tradingwidget/trading_widget/ChartProblemTexts.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/tradingwidget/widgets/DesktopChart.h"

namespace zt {

namespace {

// The no-data notice: a broken-link icon over why the chart has no bar, centred, and the
// ticker selector's button below when the chart can offer it.
class NoDataView final : public ThemedWidget {
public:
    NoDataView(std::function<CandleSeriesProblem()> problem, std::function<void()> onChooseTicker, QWidget* parent)
        : ThemedWidget(parent), problem_(std::move(problem)), onChoose_(std::move(onChooseTicker)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        // The button is laid out below a blank band, while paintEvent draws the icon and text into
        // that band itself. With a text height of 20 the band is 48 + 16 + 20 = 84 px. The two
        // stretches centre the band and the button together.
        column->addSpacing(static_cast<int>(iconSize + 2 * gap + textHeight()));
        // The button is offered only when a ticker chooser was given.
        if (onChoose_) {
            // The button takes its text style from a panel of its own.
            choose_ = new OutlinedButton(ChartProblemTexts::chooseTicker.in(appLocalizationsOf(this)), onChoose_);
            buttonPanel_ = new PanelTheme(PanelThemeLevel::level1, choose_, this);
            buttonPanel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            column->addWidget(buttonPanel_, 0, Qt::AlignHCenter);
        }
        column->addStretch(1);
    }

    QString text() const {
        const AppLocalizations& texts = appLocalizationsOf(this);
        // The problem is read at paint time, so the text follows the series. A series with no
        // problem falls through to the generic no-data text.
        switch (problem_()) {
        case CandleSeriesProblem::noInstrument: return ChartProblemTexts::noInstrument.in(texts);
        case CandleSeriesProblem::unreachable: return ChartProblemTexts::unreachable.in(texts);
        case CandleSeriesProblem::unknownSymbol: return ChartProblemTexts::unknownSymbol.in(texts);
        case CandleSeriesProblem::none: break;
        }
        return texts.text(TextId::noSuchData);
    }
    OutlinedButton* chooseButton() const { return choose_; }

protected:
    void appearanceChanged() override {
        ThemedWidget::appearanceChanged();
        // A change of language or theme may need a new button label.
        refreshButton();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const AppThemePtr theme = ApplicationTheme::themeOf(this);
        const PanelThemeData& accent = theme->registry().accent();
        const TextStyle style = theme->registry().level1().normal;
        // Centres icon, text and button as one group. With a height of 400, a text height of 20
        // and no button, top is (400 - 48 - 8 - 20) / 2 = 162. With a 36 px button panel it is
        // (400 - 48 - 8 - 20 - 8 - 36) / 2 = 140.
        const double top =
            (height() - iconSize - gap - textHeight() - (buttonPanel_ ? gap + buttonPanel_->height() : 0)) / 2;
        paintIcon(painter, Icons::linkOff, QRectF((width() - iconSize) / 2.0, top, iconSize, iconSize), iconSize,
                  accent.qbackground());
        painter.setFont(style.font());
        painter.setPen(style.qcolor());
        painter.drawText(QRectF(0, top + iconSize + gap, width(), textHeight() + 2), Qt::AlignHCenter | Qt::AlignTop,
                         text());
    }

private:
    static constexpr int iconSize = 48;
    static constexpr int gap = 8;
    double textHeight() const {
        return QFontMetricsF(ApplicationTheme::themeOf(this)->registry().level1().normal.font()).height();
    }
    void refreshButton() {
        if (!choose_) return;
        const QString label = ChartProblemTexts::chooseTicker.in(appLocalizationsOf(this));
        // If the label is unchanged, no button is made.
        if (choose_->text() == label) return;
        // The button keeps its text: a new one for the language shown.
        choose_ = new OutlinedButton(label, onChoose_);
        buttonPanel_->setChild(choose_);
    }

    // Read as it is painted: the series tells why it has no bar.
    std::function<CandleSeriesProblem()> problem_;
    OutlinedButton* choose_ = nullptr;
    PanelTheme* buttonPanel_ = nullptr;
    std::function<void()> onChoose_;
};

// Text inputs are recognised by input-method support, so typing into one never triggers a chart
// shortcut.
bool textInputHasFocus() {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
}

}  // namespace

TradingWidget::TradingWidget(QWidget* toolbar, TradingWidgetControllerPtr controller, ChartServices services,
                             std::shared_ptr<Clock> clock, QWidget* parent)
    : ThemedWidget(parent), toolbar_(toolbar), controller_(std::move(controller)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without a toolbar, the stack takes the whole widget.
    if (toolbar_) column->addWidget(toolbar_);
    stack_ = new QStackedLayout();
    column->addLayout(stack_, 1);

    std::function<void()> chooseTicker;
    if (services.chooseTicker) {
        // Does nothing while the controller has no charting context.
        chooseTicker = [this, choose = services.chooseTicker] {
            if (const ChartingContextPtr& chart = controller_->chartingContext()) choose(this, chart);
        };
    }
    auto problem = [this] {
        const auto& candles = controller_->candles;
        // Having no series at all reads as no instrument chosen.
        return candles ? candles->problem() : CandleSeriesProblem::noInstrument;
    };
    noData_ = new NoDataView(std::move(problem), std::move(chooseTicker), this);
    stack_->addWidget(noData_);
    loadingPage_ = new QWidget(this);
    auto* centre = new QVBoxLayout(loadingPage_);
    loading_ = new ExtendedProgressIndicator(50, loadingPage_);
    centre->addWidget(loading_, 0, Qt::AlignCenter);
    stack_->addWidget(loadingPage_);

    // The pages exist before the state is made, so any rebuild the state asks for finds them in
    // place. The rebuild callback is set before initState for the same reason.
    state_ = std::make_unique<TradingWidgetState>(controller_, services, std::move(clock));
    state_->context = this;
    state_->rebuild = [this](InvalidationLevel level) { rebuild(level); };
    state_->mounted = [] { return true; };
    state_->initState();
    // Each frame the model hands over reaches the chart through applyFrame.
    connect(&state_->model(), &ChartModel::frameDue, this, [this] { applyFrame(); });
    // The filter is on the whole application, so key presses to any widget reach the state. The
    // destructor removes it first.
    qApp->installEventFilter(this);
    rebuild(InvalidationLevel::full);
}

TradingWidget::~TradingWidget() {
    qApp->removeEventFilter(this);
    // The chart works with the state's engines: it goes first.
    delete chart_;
    chart_ = nullptr;
    // Cleared before dispose, so the state cannot call back into a widget being destroyed.
    state_->rebuild = nullptr;
    state_->dispose();
}

void TradingWidget::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    state_->width = width();
}

void TradingWidget::rebuild(InvalidationLevel level) {
    const auto& candles = controller_->candles;
    Content next = Content::loading;
    // A series with no data shows the notice, and a series with bars shows the chart. No series,
    // or an empty one still loading, shows the spinner.
    if (candles && candles->noData()) next = Content::noData;
    else if (candles && !candles->isEmpty()) next = Content::chart;
    // The chart is made once, the first time there are bars, and is then kept in the stack.
    if (next == Content::chart && !chart_) {
        chart_ = new DesktopChart(controller_, state_->engines(), state_->callbacks(), state_->clock(), this);
        stack_->addWidget(chart_);
    }
    content_ = next;
    switch (next) {
    case Content::noData:
        stack_->setCurrentWidget(noData_);
        noData_->update();
        break;
    case Content::loading: stack_->setCurrentWidget(loadingPage_); break;
    case Content::chart:
        stack_->setCurrentWidget(chart_);
        // Only the chart takes the invalidation level; the other pages just repaint or show.
        chart_->invalidate(level);
        break;
    }
}

QString TradingWidget::noDataText() const { return static_cast<NoDataView*>(noData_)->text(); }

QWidget* TradingWidget::chooseTickerButton() const { return static_cast<NoDataView*>(noData_)->chooseButton(); }

void TradingWidget::applyFrame() {
    // Inside frameDue this takes only what the frame carries; the rest stays pending for its own
    // frame.
    const ChartInvalidationMask mask = state_->model().takePending();
    if (mask == chartInvalidateNone) return;
    constexpr ChartInvalidationMask wholeView = chartInvalidateAllPanes | chartInvalidateLayout;
    // A full rebuild covers every other bit, so the method returns after it.
    if (!chart_ || content_ != Content::chart || (mask & wholeView)) {
        rebuild(InvalidationLevel::full);
        // The panes are painted ahead only when they kept their layout.
        if (!(mask & chartInvalidateLayout)) paintAhead();
        return;
    }
    // One repaint of each pane takes what the frame carries: a run's results, then the newest bar.
    if (mask & (chartInvalidateIndicatorResults | chartInvalidateOverlayResults))
        chart_->showIndicatorResults(mask & chartInvalidateOverlayResults, mask & chartInvalidateIndicatorResults);
    if (mask & chartInvalidateIndicators) chart_->invalidateIndicatorPanes();
    if (mask & chartInvalidateRangeStep) chart_->showRangeSteps();
    // paintsNow is true for a frame handed over on a beat, which is painted on this turn.
    if (mask & chartInvalidateLastBar) chart_->invalidateLastBar(state_->model().paintsNow());
    // The pictures a run's results or a step of a price range change are painted on this turn:
    // the repaint, which comes after every other event, then only copies them.
    if ((mask & (chartInvalidateIndicatorResults | chartInvalidateOverlayResults | chartInvalidateRangeStep)) &&
        chart_->isVisible())
        chart_->prepareSubWindows();
}

void TradingWidget::paintAhead() {
    // Does nothing unless the chart is the page shown and is visible.
    if (chart_ && content_ == Content::chart && chart_->isVisible()) chart_->paintAhead();
}

// Qt passes an ignored key press to the receiver's parent as the same event object, so the filter
// sees it once per parent. For example, a press ignored by a button reaches its parent panel with
// the same event pointer; the panel is the button's parentWidget, so the press counts as
// propagated and is not handled twice.
bool TradingWidget::isFirstReceiver(QObject* watched, const QEvent* event) {
    // A key the receiver ignores goes on to its parent: the same event, one parent up.
    const bool propagated = event == lastKeyEvent_ && lastKeyReceiver_ && watched->isWidgetType() &&
                            lastKeyReceiver_->isWidgetType() &&
                            static_cast<QWidget*>(lastKeyReceiver_.data())->parentWidget() == watched;
    lastKeyEvent_ = event;
    lastKeyReceiver_ = watched;
    return !propagated;
}

bool TradingWidget::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses sent to widgets are considered; returning false lets every other event
    // through untouched.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    if (!isFirstReceiver(watched, event)) return false;
    if (textInputHasFocus()) return false;
    // The state's answer decides whether the press is consumed or goes on to its receiver.
    return state_->onKeyEvent(*static_cast<QKeyEvent*>(event));
}

}  // namespace zt
