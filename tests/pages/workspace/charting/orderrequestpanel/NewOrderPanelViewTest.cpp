/*
 * Tests the order ticket's widgets on top of the state object. The covered paths are
 * showOrderPanel's refusals when no ticket can open, and the replace command opening an edit
 * ticket. The tests also check that form controls feed the calculator, that result views animate,
 * size, localize and go back, and that ticker info buttons follow a chart's instrument. A
 * DialogWindow hosts the dialogs, so each test reaches a ticket through window.openDialog() and
 * waits with pumpUntil until its form is drawn. A fake clock fixes the time that the result views
 * print.
 */
#include "OrderTicketFixture.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <cmath>
#include <QRegularExpression>
#include <QTest>

#include "commands/Receivers.h"
#include "commands/TradingActions.h"
#include "pages/workspace/charting/TickerInfoButtons.h"
#include "pages/workspace/charting/orderrequestpanel/NewOrderForm.h"
#include "pages/workspace/charting/orderrequestpanel/NewOrderPanel.h"
#include "pages/workspace/charting/orderrequestpanel/OrderPanelOpeners.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "services/commands/Command.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::click;
using test::DialogWindow;
using test::pumpUntil;

// A do-nothing TradingActions that lets the command receivers be registered without any real
// trading.
class NoTrading final : public TradingActions {
public:
    QCoro::Task<void> cancelOrder(OrderPtr) override { co_return; }
    QCoro::Task<void> closePosition(Position) override { co_return; }
};

class NewOrderPanelViewTest : public test::OrderTicketFixture {
protected:
    // A fixed clock, so the time printed in the result views can be compared as text.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)).toMSecsSinceEpoch());

    // Bundles the brokers, the window's host and the fixed clock that a ticket opener needs.
    OrderTicketServices services(DialogWindow& window) { return {&brokers, &window.host, clock}; }

    // Whether opening on the chart shows the warning text and no ticket.
    bool warns(DialogWindow& window, const ChartingContextPtr& chart, const QString& text) {
        // Starts opening a ticket; the dialog it shows is either a warning or a ticket.
        auto opening = test::startTask(showOrderPanel(services(window), window.root(), chart, OrderSide::buy));
        ExtendedDialog* dialog = window.openDialog();
        // Without any dialog there is nothing to warn with, so the check fails.
        if (!dialog) return false;
        const bool shown = test::showsText(dialog, text) && !dialog->findChild<NewOrderPanel*>();
        // The dialog is dismissed so that the opening task can finish before the next attempt.
        dialog->dismiss();
        pumpUntil([&] { return opening->done; });
        return shown;
    }

    // The ticket open over the window, its form drawn.
    NewOrderPanel* openTicket(DialogWindow& window, OrderSide side = OrderSide::buy) {
        auto chart = ChartingContext::create();
        chart->setCurrentInstrument(btc);
        test::startTask(showOrderPanel(services(window), window.root(), chart, side));
        ExtendedDialog* dialog = window.openDialog();
        EXPECT_TRUE(dialog);
        auto* panel = dialog ? dialog->findChild<NewOrderPanel*>() : nullptr;
        // The form is drawn only after the portfolio has arrived, so the test waits for it.
        EXPECT_TRUE(panel && pumpUntil([&] { return panel->form() != nullptr; }));
        return panel;
    }

    // Lets pending events run, rebuilds the panel and runs events once more, so the widgets
    // reflect the latest state. Tests fetch panel->form() again after this call.
    static void settle(NewOrderPanel* panel) {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        panel->rebuild();
        QApplication::processEvents();
    }
};

TEST_F(NewOrderPanelViewTest, OpeningRefusalsShowTheirWarningAndNoTicket) {
    DialogWindow window;
    auto none = ChartingContext::create();
    none->setCurrentInstrument(nullptr);
    // A chart without an instrument opens no dialog at all, not even a warning.
    auto done = test::startTask(showOrderPanel(services(window), window.root(), none, OrderSide::buy));
    ASSERT_TRUE(pumpUntil([&] { return done->done; }));
    EXPECT_TRUE(window.root()->findChildren<ExtendedDialog*>().isEmpty());

    auto chart = ChartingContext::create();
    Ticker other = test::tickerOf("Alpaca", "AAPL");
    chart->setCurrentInstrument(std::make_shared<Instrument>(other));
    // An instrument on a broker that is not connected here, or an invalid instrument, both give
    // the same warning.
    EXPECT_TRUE(warns(window, chart, "The current broker cannot place an order for this instrument"));
    chart->setCurrentInstrument(Instrument::invalid());
    EXPECT_TRUE(warns(window, chart, "The current broker cannot place an order for this instrument"));
    chart->setCurrentInstrument(btc);
    // A broker that is known but not connected gets its own warning, and a fully disconnected
    // broker another one.
    binance->connected = false;
    EXPECT_TRUE(warns(window, chart, "You're not connected to a broker"));
    test::await(brokers.disconnectBroker());
    EXPECT_TRUE(warns(window, chart, "Please, connect to a broker before placing an order."));
}

TEST_F(NewOrderPanelViewTest, TheReplaceCommandOpensAnEditTicketOrWarnsOfAVanishedInstrument) {
    DialogWindow window;
    rule->allowedActionsList.push_back(test::Action::supportCancelReplace);
    NoTrading trading;
    CommandsService commands;
    const OrderTicketServices ticket = services(window);
    // The edit opener given to the receivers is editOrderPanel, bound to this window's services.
    registerAllCommands(commands, CommandReceiversDependencies{
                                      trading, window.host,
                                      [ticket](QWidget* context, OrderPtr order, std::optional<BigFloat> price) {
                                          return editOrderPanel(ticket, context, std::move(order), std::move(price));
                                      }});
    // Running the replace command with 96 opens an edit ticket whose limit price is 96.
    auto command = std::make_shared<CommandReplaceOrder>(workingLimit(), BigFloat::parse("96"));
    auto done = test::startTask(command->execute(commands, window.root()));
    ExtendedDialog* dialog = window.openDialog();
    ASSERT_TRUE(dialog);
    auto* panel = dialog->findChild<NewOrderPanel*>();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(pumpUntil([&] { return panel->form() != nullptr; }));
    EXPECT_TRUE(panel->state()->isEditionMode());
    EXPECT_EQ(panel->state()->calculator().limitPrice(), BigFloat::parse("96"));
    // The edit form labels its button for a replace and offers no take profit entry.
    EXPECT_EQ(panel->form()->placeButton()->text(), "Replace Order");
    EXPECT_FALSE(panel->form()->targets()->entry(TicketTarget::takeProfit));
    dialog->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return done->done; }));

    // A working order for an instrument the broker does not list.
    OrderData gone;
    gone.ticker = test::tickerOf("Binance", "ETHUSDT");
    gone.status = OrderStatus::working;
    auto vanished = test::startTask(
        editOrderPanel(ticket, window.root(), std::make_shared<const Order>(gone), std::nullopt));
    ExtendedDialog* warning = window.openDialog();
    ASSERT_TRUE(warning);
    // Editing it shows a warning and no ticket.
    EXPECT_TRUE(test::showsText(warning, "No such instrument available anymore"));
    EXPECT_FALSE(warning->findChild<NewOrderPanel*>());
    warning->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return vanished->done; }));
}

TEST_F(NewOrderPanelViewTest, TheFormDrivesTheCalculatorThroughItsControls) {
    // A step size of 0.001 makes 0.0015 invalid and 0.002 valid.
    rule->baseStepSize = 0.001;
    DialogWindow window(true, AppLocalizations::english(), QSize(700, 900));
    NewOrderPanel* panel = openTicket(window);
    ASSERT_TRUE(panel);
    NewOrderForm* form = panel->form();

    // An off-step quantity is refused and the calculator keeps its quantity.
    form->quantityField()->setText("0.0015");
    form->quantityField()->submit();
    EXPECT_FALSE(form->quantityField()->isValid());
    EXPECT_EQ(form->quantityField()->borderColor(), QColor::fromRgba(ExtendedTextField::errorColor));
    // The refused text leaves the calculator at its default quantity of 1.
    EXPECT_EQ(panel->state()->calculator().quantity().value(), BigFloat::one());
    form->quantityField()->setText("0.002");
    form->quantityField()->submit();
    EXPECT_EQ(panel->state()->calculator().quantity().value(), BigFloat::parse("0.002"));

    // Buy pressed twice stays Buy.
    click(form->buyButton());
    settle(panel);
    click(panel->form()->buyButton());
    settle(panel);
    EXPECT_EQ(panel->state()->calculator().side(), OrderSide::buy);
    EXPECT_TRUE(panel->form()->buyButton()->isChosen());
    // The chosen buy button shows the ask.
    EXPECT_EQ(panel->form()->buyButton()->priceText(), "100.0000 USDT");

    // The unit control swaps to the quote asset at the ask.
    click(panel->form()->quantityUnit());
    settle(panel);
    EXPECT_EQ(panel->state()->calculator().quantity().unit(), QuantityUnit::quoteCurrency);
    // 0.002 BTC at the 100 ask is 0.2 USDT.
    EXPECT_EQ(panel->form()->quantityField()->text(), "0.2");
    EXPECT_EQ(panel->form()->quantityUnit()->text(), "USDT");

    // Take profit on, sold: the button is off and the notice tells why.
    click(panel->form()->targets()->entry(TicketTarget::takeProfit)->checkBox());
    settle(panel);
    click(panel->form()->sellButton());
    settle(panel);
    EXPECT_TRUE(panel->form()->placeWrapper()->isDisabled());
    EXPECT_TRUE(panel->form()->notice()->isVisible());
    EXPECT_EQ(panel->form()->notice()->title(), "Issue...");
    EXPECT_EQ(panel->form()->notice()->message(), "Your profit must be greater than zero.");
}

TEST_F(NewOrderPanelViewTest, ResultViewsAreAtLeast420HighAndBackRestoresTheForm) {
    DialogWindow window(true, AppLocalizations::english(), QSize(700, 900));
    NewOrderPanel* panel = openTicket(window);
    ASSERT_TRUE(panel);
    panel->state()->changedQuantity("0.3");
    // The refusal is set before the click, so the placement fails.
    binance->refusal = "Insufficient balance";
    click(panel->form()->placeButton());
    // The action button only exists once a result view is showing.
    ASSERT_TRUE(pumpUntil([&] { return panel->actionButton() != nullptr; }));
    EXPECT_EQ(panel->state()->mode(), NewOrderPanelState::failureMode);
    // A result view is given at least the minimum result height, and its animation lasts 500 ms.
    EXPECT_GE(panel->state()->formHeight(), NewOrderPanel::minimumResultHeight);
    EXPECT_EQ(panel->view()->animation()->duration(), 500);
    EXPECT_EQ(panel->actionButton()->text(), "Back");
    auto* dialog = ExtendedDialog::of(panel);
    EXPECT_TRUE(test::showsText(dialog, "Insufficient balance"));
    EXPECT_TRUE(test::showsText(dialog, "Order failed"));
    EXPECT_TRUE(test::showsText(dialog, "at Mar 14, 2026 15:09:26"));
    // Back rebuilds the form, and the quantity typed earlier is still there.
    click(panel->actionButton());
    ASSERT_TRUE(pumpUntil([&] { return panel->form() != nullptr; }));
    EXPECT_EQ(panel->form()->quantityField()->text(), "0.3");

    binance->refusal.reset();
    click(panel->form()->placeButton());
    ASSERT_TRUE(pumpUntil([&] { return panel->actionButton() != nullptr; }));
    EXPECT_EQ(panel->actionButton()->text(), "Close");
    EXPECT_TRUE(test::showsText(dialog, "Order completed"));
    EXPECT_TRUE(test::showsText(dialog, "0.3 BTC"));
    // After a success the action button closes the whole dialog.
    click(panel->actionButton());
    EXPECT_TRUE(pumpUntil([&] { return dialog->isClosed(); }));
}

// A redraw during the fade into a result view (a price update, a theme change) stops the fade:
// the busy indicator's picture must go with it, not stay over the result.
TEST_F(NewOrderPanelViewTest, ResultViewsNeverShowTheBusyIndicator) {
    DialogWindow window(true, AppLocalizations::english(), QSize(700, 900));
    NewOrderPanel* panel = openTicket(window);
    ASSERT_TRUE(panel);
    panel->state()->changedQuantity("0.3");
    // The same checks run once for a refusal and once for a success.
    for (const std::optional<QString>& refusal : {std::optional<QString>("Insufficient balance"), std::optional<QString>()}) {
        binance->refusal = refusal;
        click(panel->form()->placeButton());
        ASSERT_TRUE(pumpUntil([&] { return panel->actionButton() != nullptr; }));
        // The rebuild must come while the fade is still running, because that is when the busy
        // indicator could be left behind.
        ASSERT_TRUE(panel->view()->isFading());
        panel->rebuild();
        QApplication::processEvents();
        // A widget counts as shown only when it is visible on screen and not hidden by any parent
        // up to the window.
        const auto shown = [&](QWidget* w) { return w->isVisibleTo(panel->window()) && w->isVisible(); };
        for (auto* busy : panel->findChildren<ExtendedProgressIndicator*>()) EXPECT_FALSE(shown(busy));
        // Nothing but the result view shows in the ticket.
        for (QWidget* layer : panel->view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Every direct layer of the view apart from its current child must stay hidden.
            if (layer != panel->view()->child()) {
                EXPECT_FALSE(shown(layer)) << (refusal ? "failure" : "success");
            }
        }
        // After the failure, Back returns to the form so the second pass can place again.
        if (refusal) {
            click(panel->actionButton());
            ASSERT_TRUE(pumpUntil([&] { return panel->form() != nullptr; }));
        }
    }
}

// The result views speak the ticket's language: type, side and month included.
TEST_F(NewOrderPanelViewTest, ResultViewsInFrenchAndSpanish) {
    // The language, the side and the type of each case, with texts its result view must show.
    struct Case {
        const AppLocalizations* texts;
        OrderSide side;
        OrderType type;
        QStringList shown;
    };
    const std::vector<Case> cases{
        {&AppLocalizations::french(), OrderSide::buy, OrderType::market,
         {"Ordre exécuté", "Marché", "Acheter", "à 14 mars 2026 15:09:26", "Symbole", "Sens"}},
        {&AppLocalizations::french(), OrderSide::sell, OrderType::limit, {"Limite", "Vendre"}},
        {&AppLocalizations::spanish(), OrderSide::buy, OrderType::trailing_stop,
         {"Orden completada", "Stop dinámico", "Comprar", "a las 14 mar 2026 15:09:26"}},
        {&AppLocalizations::english(), OrderSide::sell, OrderType::stop_limit,
         {"Order completed", "Stop limit", "Sell", "at Mar 14, 2026 15:09:26"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.first().toStdString());
        DialogWindow window(true, *c.texts, QSize(700, 900));
        NewOrderPanel* panel = openTicket(window, c.side);
        ASSERT_TRUE(panel);
        panel->state()->switchOrderType(c.type);
        // Each type gets the prices it needs to be placeable, so that a result view follows.
        if (c.type == OrderType::limit) panel->state()->changedLimit("90");
        if (c.type == OrderType::stop_limit) {
            panel->state()->changedStop("95");
            panel->state()->changedLimit("94");
        }
        if (c.type == OrderType::trailing_stop) panel->state()->changedTrailingStop("5");
        panel->state()->changedQuantity("0.3");
        settle(panel);
        // The notice is saved before the click, so a wait that fails can report why the order was
        // not placed.
        const std::string issue = panel->form()->notice()->message().toStdString();
        click(panel->form()->placeButton());
        ASSERT_TRUE(pumpUntil([&] { return panel->actionButton() != nullptr; })) << issue;
        auto* dialog = ExtendedDialog::of(panel);
        for (const QString& text : c.shown) EXPECT_TRUE(test::showsText(dialog, text)) << text.toStdString();
        // Outside English, no text view may contain the English words for the type, the side or
        // the month.
        if (c.texts != &AppLocalizations::english()) {
            static const QRegularExpression english(QStringLiteral("\\b(Market|Buy|Sell|Limit|Mar)\\b"));
            for (TextView* view : dialog->findChildren<TextView*>())
                EXPECT_FALSE(view->text().contains(english)) << view->text().toStdString();
        }
        // The dialog is closed before the next case opens its own window.
        dialog->dismiss();
        QApplication::processEvents();
    }
}

TEST_F(NewOrderPanelViewTest, InfoButtonsFollowTheChartsInstrumentAndLetGoOfIt) {
    BroadcastStream<RepositoryEvent> events;
    auto chart = ChartingContext::create();
    chart->setCurrentInstrument(btc);
    std::vector<OrderSide> opened;
    // The buttons read prices from the broker market and report a click through the callback with
    // the side it asks for.
    auto* buttons = new TickerInfoButtons(chart, {&brokers.market(), &events,
                                                  [&](const ChartingContextPtr&, OrderSide side) { opened.push_back(side); }});
    buttons->show();
    // The buy button shows the ask, and it follows the stats after deliver().
    EXPECT_EQ(buttons->sellButton()->text(), "100.0000 USDT");
    EXPECT_EQ(buttons->buyButton()->text(), "100.0000 USDT");
    btc->stats.ask = 101;
    binance->tickerStats().notify(btc);
    test::deliver();
    EXPECT_EQ(buttons->buyButton()->text(), "101.000 USDT");
    click(buttons->sellButton());
    click(buttons->buyButton());
    // Each click asks for a ticket on its own side, in click order.
    EXPECT_EQ(opened, (std::vector{OrderSide::sell, OrderSide::buy}));

    Ticker ethTicker = test::tickerOf("Binance", "ETHUSDT");
    ethTicker.quoteAsset = "USDT";
    auto eth = std::make_shared<Instrument>(ethTicker);
    eth->stats.bid = 2000;
    eth->stats.ask = 2001;
    binance->instruments()->add(eth);
    // The new instrument is taken up only after the repository event is delivered, and the old
    // channel is handed back, leaving one.
    chart->setCurrentInstrument(eth);
    events.post(RepositoryEvent(RepositoryEventType::tickerChanged, chart));
    test::deliver();
    EXPECT_EQ(buttons->subscribedInstrument(), eth);
    ASSERT_EQ(binance->tickerStats().channels().size(), 1u);
    EXPECT_EQ(buttons->buyButton()->text(), "2001.00 USDT");

    // The instrument changes again as the view goes: the subscription taken is the one handed back.
    chart->setCurrentInstrument(btc);
    delete buttons;
    EXPECT_TRUE(binance->tickerStats().channels().empty());

    auto empty = ChartingContext::create();
    empty->setCurrentInstrument(Instrument::invalid());
    // An invalid instrument shows the placeholder and subscribes to nothing.
    TickerInfoButtons none(empty, {&brokers.market(), nullptr, {}});
    EXPECT_EQ(none.sellButton()->text(), "/");
    EXPECT_FALSE(none.subscribedInstrument());

    // A broker without connector: the stored values, no updates.
    test::TempSupportFolder support;
    auto stock = std::make_shared<Instrument>(test::tickerOf("Nowhere", "XYZ"));
    stock->stats.bid = 12.5;
    auto unsupported = ChartingContext::create();
    unsupported->setCurrentInstrument(stock);
    // A broker with no connector shows the stored bid with an empty quote asset and logs the
    // broker's name.
    TickerInfoButtons stored(unsupported, {&brokers.market(), nullptr, {}});
    EXPECT_EQ(stored.sellButton()->text(), "12.5000 ");
    EXPECT_TRUE(support.logText().contains("Nowhere"));
}

// Each button shows its whole price text, however long, and a dash while the quote is missing.
TEST_F(NewOrderPanelViewTest, InfoButtonsShowTheirWholePriceAndADashWithoutAQuote) {
    Ticker ticker = test::tickerOf("Binance", "SHIBUSDT");
    ticker.quoteAsset = "USDT";
    auto coin = std::make_shared<Instrument>(ticker);
    // A very small bid gives a long price text; the zero ask counts as a missing quote.
    coin->stats.bid = 0.0000123456;
    coin->stats.ask = 0;
    auto chart = ChartingContext::create();
    chart->setCurrentInstrument(coin);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* buttons = new TickerInfoButtons(chart, {nullptr, nullptr, {}});
    row->addWidget(buttons);
    row->addStretch(1);
    window.resize(400, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(buttons->buyButton()->text(), QString::fromUtf8(TickerInfoButtons::missingQuote));
    const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
    // Each button must be wide enough for its whole text, never narrower than the standard width
    // and exactly the standard height.
    for (TickerInfoButton* button : {buttons->sellButton(), buttons->buyButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        // Only the buy button may lack the quote asset, since it shows the missing-quote mark.
        EXPECT_TRUE(button->text().endsWith("USDT") || button == buttons->buyButton());
        EXPECT_LE(metrics.horizontalAdvance(button->text()), button->width());
        EXPECT_GE(button->width(), TickerInfoButton::buttonWidth);
        EXPECT_EQ(button->height(), TickerInfoButton::buttonHeight);
    }
    // A bid that is not a number also counts as a missing quote once the texts are refreshed.
    coin->stats.bid = std::nan("");
    buttons->refreshTexts();
    EXPECT_EQ(buttons->sellButton()->text(), QString::fromUtf8(TickerInfoButtons::missingQuote));
    // The screenshot is saved for looking at the layout by eye.
    window.grab().save(test::screenshotFolder() + QStringLiteral("/ticker_info_buttons.png"));
}

}  // namespace
}  // namespace zt
