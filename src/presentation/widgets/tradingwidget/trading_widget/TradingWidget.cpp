#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/tradingwidget/widgets/DesktopChart.h"

namespace zt {

namespace {

// The no-data notice: a broken-link icon over the text, centred.
class NoDataView final : public ThemedWidget {
public:
    using ThemedWidget::ThemedWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const AppThemePtr theme = ApplicationTheme::themeOf(this);
        const PanelThemeData& accent = theme->registry().accent();
        const TextStyle style = theme->registry().level1().normal;
        const QString text = appLocalizationsOf(this).text(TextId::noSuchData);
        const QFontMetricsF metrics(style.font());
        const double textHeight = metrics.height();
        const double top = (height() - 48 - 8 - textHeight) / 2;
        paintIcon(painter, Icons::linkOff, QRectF((width() - 48) / 2.0, top, 48, 48), 48, accent.qbackground());
        painter.setFont(style.font());
        painter.setPen(style.qcolor());
        painter.drawText(QRectF(0, top + 56, width(), textHeight + 2), Qt::AlignHCenter | Qt::AlignTop, text);
    }
};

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
    if (toolbar_) column->addWidget(toolbar_);
    stack_ = new QStackedLayout();
    column->addLayout(stack_, 1);

    noData_ = new NoDataView(this);
    stack_->addWidget(noData_);
    loadingPage_ = new QWidget(this);
    auto* centre = new QVBoxLayout(loadingPage_);
    loading_ = new ExtendedProgressIndicator(50, loadingPage_);
    centre->addWidget(loading_, 0, Qt::AlignCenter);
    stack_->addWidget(loadingPage_);

    state_ = std::make_unique<TradingWidgetState>(controller_, services, std::move(clock));
    state_->context = this;
    state_->rebuild = [this](InvalidationLevel level) { rebuild(level); };
    state_->mounted = [] { return true; };
    state_->initState();
    connect(&state_->model(), &ChartModel::frameDue, this, [this] { applyFrame(); });
    qApp->installEventFilter(this);
    rebuild(InvalidationLevel::full);
}

TradingWidget::~TradingWidget() {
    qApp->removeEventFilter(this);
    // The chart works with the state's engines: it goes first.
    delete chart_;
    chart_ = nullptr;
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
    if (candles && candles->noData()) next = Content::noData;
    else if (candles && !candles->isEmpty()) next = Content::chart;
    if (next == Content::chart && !chart_) {
        chart_ = new DesktopChart(controller_, state_->engines(), state_->callbacks(), state_->clock(), this);
        stack_->addWidget(chart_);
    }
    content_ = next;
    switch (next) {
    case Content::noData: stack_->setCurrentWidget(noData_); break;
    case Content::loading: stack_->setCurrentWidget(loadingPage_); break;
    case Content::chart:
        stack_->setCurrentWidget(chart_);
        chart_->invalidate(level);
        break;
    }
}

void TradingWidget::applyFrame() {
    const ChartInvalidationMask mask = state_->model().takePending();
    if (mask == chartInvalidateNone) return;
    constexpr ChartInvalidationMask wholeView = chartInvalidateAllPanes | chartInvalidateLayout;
    if (!chart_ || content_ != Content::chart || (mask & wholeView)) {
        rebuild(InvalidationLevel::full);
        return;
    }
    // One repaint of each pane takes what the frame carries: a run's results, then the newest bar.
    if (mask & (chartInvalidateIndicatorResults | chartInvalidateOverlayResults))
        chart_->showIndicatorResults(mask & chartInvalidateOverlayResults, mask & chartInvalidateIndicatorResults);
    if (mask & chartInvalidateIndicators) chart_->invalidateIndicatorPanes();
    if (mask & chartInvalidateRangeStep) chart_->showRangeSteps();
    if (mask & chartInvalidateLastBar) chart_->invalidateLastBar(state_->model().paintsNow());
}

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
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    if (!isFirstReceiver(watched, event)) return false;
    if (textInputHasFocus()) return false;
    return state_->onKeyEvent(*static_cast<QKeyEvent*>(event));
}

}  // namespace zt
