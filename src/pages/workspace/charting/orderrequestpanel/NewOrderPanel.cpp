/*
 * Shows the order ticket as one view chosen by the state's mode inside a cross-fading container:
 * the form, a busy indicator, a portfolio problem text, or a success or failure summary. The state
 * calls back through onRedraw, which schedules a full rebuild on the next event-loop pass, and
 * through onValuesChanged, which only refreshes the current form. Each rebuild creates a new view,
 * clears the form and action pointers, and in progress mode asks the state to execute the order
 * after the busy view is in place. The result views reuse the form's recorded height so the panel
 * keeps its size across modes.
 */
#include "pages/workspace/charting/orderrequestpanel/NewOrderPanel.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/formatters/Formatter.h"
#include "pages/workspace/charting/orderrequestpanel/NewOrderForm.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketTexts.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketWidgets.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/TextView.h"

namespace zt {

namespace T = OrderTicketTexts;

namespace {

// Status colour of the failure views, used for the icons, the message box and the back button.
constexpr QRgb ticketFailureColor = 0xFFF44336;

// A box with a background, an optional hairline border and rounded corners around one child.
class TicketResultBox : public QWidget {
public:
    TicketResultBox(QWidget* child, QColor background, std::optional<QColor> border, QMargins margins,
                    QWidget* parent = nullptr)
        : QWidget(parent), background_(std::move(background)), border_(std::move(border)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(margins);
        layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(background_);
        if (border_) painter.setPen(QPen(*border_, 1));
        else painter.setPen(Qt::NoPen);
        // The rectangle is inset by half a pixel so that a 1 px border is drawn inside the widget
        // with 5 px corners.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }

private:
    QColor background_;
    std::optional<QColor> border_;
};

// An icon of the status colour.
class TicketStatusIcon : public QWidget {
public:
    TicketStatusIcon(IconData icon, QColor color, double size, QWidget* parent = nullptr)
        : QWidget(parent), icon_(icon), color_(std::move(color)), size_(size) {
        // The size is truncated to whole pixels for the widget, while the icon is painted at the
        // unrounded size.
        setFixedSize(int(size), int(size));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintIcon(painter, icon_, QRectF(rect()), size_, color_);
    }

private:
    IconData icon_;
    QColor color_;
    double size_;
};

// The order type as the result views name it; the types a ticket never places keep their
// member name.
QString orderPanelResultType(const QWidget* widget, OrderType type) {
    switch (type) {
    case OrderType::market: return ticketText(widget, T::typeMarket);
    case OrderType::limit: return ticketText(widget, T::typeLimit);
    case OrderType::stop: return ticketText(widget, T::typeStop);
    case OrderType::stop_limit: return ticketText(widget, T::typeStopLimit);
    case OrderType::trailing_stop: return ticketText(widget, T::typeTrailingStop);
    // Other types fall back to the enum's formatted name.
    default: return Formatter::formatEnum(type);
    }
}

// The moment of the result in the ticket's language: "Nov 5, 2026 14:03:09", "5 nov. 2026 14:03:09".
QString orderPanelResultTime(const QWidget* widget, const QDateTime& time) {
    const QString& code = appLocalizationsOf(widget).languageCode();
    // Only French and Spanish get a locale-specific date. Every other language uses the default
    // formatter.
    if (code != QLatin1String("fr") && code != QLatin1String("es")) return Formatter::formatDateTime(time);
    const QLocale locale = code == QLatin1String("fr") ? QLocale(QLocale::French, QLocale::France)
                                                       : QLocale(QLocale::Spanish, QLocale::Spain);
    return locale.toString(time.date(), QStringLiteral("d MMM yyyy")) + QLatin1Char(' ') +
           time.time().toString(QStringLiteral("HH:mm:ss"));
}

// Level 1 panel text at weight 700.
TextView::StyleSource ticketBoldStyle() {
    return [](const QWidget* w) { return ApplicationTheme::panelOrLevel(w, PanelThemeLevel::level1).normal.withWeight(700); };
}

}  // namespace

// The callbacks capture a guarded pointer, so a callback that arrives after the panel is gone does
// nothing. The first view is built before the state starts.
NewOrderPanel::NewOrderPanel(std::shared_ptr<NewOrderPanelState> state, std::shared_ptr<Clock> clock, QWidget* parent)
    : ThemedWidget(parent), state_(std::move(state)), clock_(std::move(clock)), view_(new CrossFadeView()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PanelTheme(PanelThemeLevel::level1, view_));
    QPointer<NewOrderPanel> self(this);
    state_->onRedraw = [self] {
        if (self) self->scheduleRebuild();
    };
    state_->onValuesChanged = [self] {
        if (self) self->onValuesChanged();
    };
    rebuild();
    state_->start();
}

// The state is shared and can outlive the panel, so the callbacks are detached here.
NewOrderPanel::~NewOrderPanel() {
    state_->onRedraw = nullptr;
    state_->onValuesChanged = nullptr;
}

NewOrderForm* NewOrderPanel::form() const { return form_; }

// Several redraw requests before the loop runs collapse into one rebuild.
void NewOrderPanel::scheduleRebuild() {
    // Redraws come from the controls' own handlers: the old views go once those returned.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuild() clears the flag, so a timer that was already queued then skips its
        // rebuild.
        if (rebuildPending_) rebuild();
    });
}

void NewOrderPanel::rebuild() {
    rebuildPending_ = false;
    // No fade on the first build (shownMode_ is -1) or when the mode is unchanged.
    const bool fade = shownMode_ != -1 && shownMode_ != state_->mode();
    shownMode_ = state_->mode();
    // Cleared before the new view is built, so refresh and the action accessor never reach a view
    // that is being replaced.
    form_ = nullptr;
    action_ = nullptr;
    view_->setChild(buildModeView(), fade);
    // The busy view is set before execution is asked for.
    if (state_->mode() == NewOrderPanelState::progressMode) state_->executeOrder();
}

// A theme change rebuilds the whole view so every widget takes the new look.
void NewOrderPanel::appearanceChanged() {
    ThemedWidget::appearanceChanged();
    scheduleRebuild();
}

// Only an existing form refreshes; other modes ignore value changes.
void NewOrderPanel::onValuesChanged() {
    if (form_) form_->refresh();
}

QWidget* NewOrderPanel::buildModeView() {
    switch (state_->mode()) {
    case NewOrderPanelState::formMode: {
        // A portfolio problem wins over everything, and a calculator that is not set up yet shows
        // a busy indicator of minimal height.
        if (state_->portfolioProblem()) return buildProblem();
        if (!state_->calculator().isSetup()) return buildBusy(0);
        // Built inside the ticket's scope, so its texts are those of the ticket's language.
        auto* form = new NewOrderForm(state_, view_);
        connect(form, &NewOrderForm::placePressed, this, [this] {
            // The form's height goes with the order, so the busy and result views can keep it.
            if (form_) state_->placeOrder(form_->height());
        });
        form_ = form;
        return form;
    }
    // The busy view takes the recorded form height so the panel does not jump.
    case NewOrderPanelState::progressMode: return buildBusy(state_->formHeight());
    case NewOrderPanelState::successMode: return buildResult(true);
    case NewOrderPanelState::failureMode: return buildResult(false);
    default: return new QWidget(view_);
    }
}

QWidget* NewOrderPanel::buildBusy(double height) {
    auto* box = new QWidget(view_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ExtendedProgressIndicator(busySize, box), 0, Qt::AlignCenter);
    // At least busySize tall: with height 0 the box is 50 px.
    box->setMinimumHeight(static_cast<int>(std::max(height, busySize)));
    return box;
}

QWidget* NewOrderPanel::buildProblem() {
    // An empty detail means there is no portfolio. Otherwise the failure text is followed by the
    // detail.
    const QString detail = *state_->portfolioProblem();
    const QString text = detail.isEmpty() ? ticketText(this, T::noPortfolio)
                                          : ticketText(this, T::portfolioFailed) + QLatin1Char(' ') + detail;
    auto* view = new TextView(text, TextView::panelNormal());
    view->setWordWrap(true);
    view->setAlignment(Qt::AlignCenter);
    view->setMinimumHeight(80);
    return view;
}

QWidget* NewOrderPanel::buildResult(bool success) {
    const QColor status = success ? toQColor(ApplicationThemeData::successColor()) : QColor::fromRgba(ticketFailureColor);
    // The result is at least 420 px tall and is stored back as the form height. A 380 px form
    // therefore yields 420 and records it.
    const double height = std::max(state_->formHeight(), minimumResultHeight);
    state_->setFormHeight(height);
    const OrderCalculator& c = state_->calculator();
    const Ticker& ticker = state_->instrument()->ticker();

    auto* view = new QWidget(view_);
    view->setFixedHeight(static_cast<int>(height));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(30);
    // The quantity is shown with the asset of its unit, at size 32.
    const bool base = c.quantity().unit() == QuantityUnit::baseCurrency;
    auto* quantity = new TextView(Formatter::formatQuantity(c.quantity().value().toDouble()) + QLatin1Char(' ') +
                                      (base ? ticker.baseAsset : ticker.quoteAsset),
                                  [](const QWidget* w) {
                                      return ApplicationTheme::panelOrLevel(w, PanelThemeLevel::level1).normal.withSize(32);
                                  });
    quantity->setAlignment(Qt::AlignCenter);
    column->addWidget(quantity);
    column->addSpacing(30);

    auto* statusLine = new QWidget();
    auto* line = new QHBoxLayout(statusLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    line->addWidget(new TicketStatusIcon(success ? OrderTicketIcons::checkCircle : OrderTicketIcons::cancelCircle, status, 18));
    line->addWidget(new TextView(ticketText(this, success ? T::orderCompleted : T::orderFailed), ticketBoldStyle()));
    line->addWidget(new TicketStatusIcon(OrderTicketIcons::dot, status, 10));
    // The result time comes from the injected clock, converted to local time.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock_->nowMs()).toLocalTime();
    line->addWidget(new TextView(ticketText(this, T::at) + QLatin1Char(' ') + orderPanelResultTime(this, now),
                                 ticketBoldStyle()));
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    column->addWidget(new TicketResultBox(statusLine, level2.qbackground(), level3.qbackground(), QMargins(5, 5, 5, 5)), 0,
                      Qt::AlignHCenter);
    column->addSpacing(20);

    auto* details = new QWidget();
    details->setFixedWidth(200);
    auto* detailRows = new QVBoxLayout(details);
    detailRows->setContentsMargins(0, 0, 0, 0);
    detailRows->setSpacing(15);
    const auto addDetail = [&](const OrderTicketText& label, const QString& value) {
        auto* row = new QHBoxLayout();
        row->addWidget(new TextView(ticketText(this, label), TextView::panelNormal()));
        row->addStretch(1);
        row->addWidget(new TextView(value, ticketBoldStyle()));
        detailRows->addLayout(row);
    };
    addDetail(T::ticker, ticker.symbol);
    addDetail(T::type, orderPanelResultType(this, c.orderType()));
    addDetail(T::broker, ticker.brokerId);
    addDetail(T::side, ticketText(this, c.side() == OrderSide::buy ? T::buy : T::sell));
    column->addWidget(details, 0, Qt::AlignHCenter);
    column->addSpacing(30);

    // The failure box appears only on failure when the state holds a message, and is drawn in the
    // status colour with white bold text.
    if (!success && state_->failureMessage()) {
        auto* message = new TextView(*state_->failureMessage(), [](const QWidget* w) {
            return ApplicationTheme::panelOrLevel(w, PanelThemeLevel::level1).normal.withWeight(700).withColor(
                colorFromArgb(0xFFFFFFFF));
        });
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        column->addWidget(new TicketResultBox(message, status, std::nullopt, QMargins(15, 10, 15, 10)));
    }
    column->addSpacing(30);
    column->addStretch(1);

    // Success closes the ticket through closeRequested. Failure returns the state to the order
    // form.
    action_ = new TicketButton(LocalizedText(success ? TextId::close : TextId::back).resolve(this), status);
    if (success) connect(action_, &TicketButton::pressed, this, &NewOrderPanel::closeRequested);
    else connect(action_, &TicketButton::pressed, this, [s = state_] { s->backToOrderPanel(); });
    column->addWidget(action_);
    return view;
}

}  // namespace zt
