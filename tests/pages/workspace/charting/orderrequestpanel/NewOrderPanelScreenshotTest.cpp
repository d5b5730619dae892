/*
 * Opens the new-order ticket in a dialog window for a buy on a chart set to the fixture's
 * instrument, then waits for its form. It then drives the ticket's state through targets, order
 * types, a refused and an accepted order, and a delayed portfolio, saving screenshots and checking
 * that texts fit. settle pumps events around a rebuild and a stopped animation so sizes are read
 * from a steady layout. expectNothingClipped measures every visible text view and input against
 * its box. Each look builds a fresh window, so one look's theme and language do not carry into the
 * next.
 */
#include "OrderTicketFixture.h"

#include <QFontMetricsF>
#include <algorithm>

#include "pages/workspace/charting/orderrequestpanel/NewOrderForm.h"
#include "pages/workspace/charting/orderrequestpanel/NewOrderPanel.h"
#include "pages/workspace/charting/orderrequestpanel/OrderPanelOpeners.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketTexts.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketWidgets.h"
#include "pages/workspace/charting/orderrequestpanel/TakeProfitStopLossBlock.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "support/FakeClock.h"

namespace zt {
namespace {

using test::DialogWindow;
using test::pumpUntil;

// Saves the ticket in each view, in dark and light, in English and French, for review.
class NewOrderPanelScreenshotTest : public test::OrderTicketFixture {
protected:
    // The same clock object is handed to every ticket this fixture opens.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();

    struct Look {
        bool dark;
        const AppLocalizations* texts;
        QString name;
    };
    std::vector<Look> looks() const {
        return {{true, &AppLocalizations::english(), "dark_en"},
                {false, &AppLocalizations::english(), "light_en"},
                {true, &AppLocalizations::french(), "dark_fr"},
                {false, &AppLocalizations::french(), "light_fr"}};
    }

    // Starts showOrderPanel as a task without waiting on it and returns the dialog open over the
    // root, which the callers check for null.
    ExtendedDialog* open(DialogWindow& window) {
        auto chart = ChartingContext::create();
        chart->setCurrentInstrument(btc);
        test::startTask(showOrderPanel({&brokers, &window.host, clock}, window.root(), chart, OrderSide::buy));
        return window.openDialog();
    }

    // The dialog's order panel once its form is built; none when either does not come.
    static NewOrderPanel* panelWithForm(ExtendedDialog* dialog) {
        auto* panel = dialog ? dialog->findChild<NewOrderPanel*>() : nullptr;
        // A null dialog, a missing panel, or a form that does not arrive while pumpUntil waits all
        // give null.
        return panel && pumpUntil([&] { return panel->form() != nullptr; }) ? panel : nullptr;
    }

    static void settle(NewOrderPanel* panel) {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        // The animation is stopped after the rebuild so widths and heights are read at their final
        // values rather than mid-transition.
        panel->rebuild();
        panel->view()->animation()->stop();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }

    // Every text view of the form fits its box.
    static void expectNothingClipped(QWidget* root, const QString& where) {
        for (TextView* view : root->findChildren<TextView*>()) {
            if (!view->isVisible() || view->text().isEmpty()) continue;
            const QFontMetricsF metrics(view->style().font());
            // A view taller than 1.6 lines is taken as wrapping: for a font 20 pixels high,
            // anything over 32 is skipped.
            if (view->height() > metrics.height() * 1.6) continue;  // wraps
            // One pixel of slack allows for the rounded-up advance against the integer width.
            EXPECT_LE(std::ceil(metrics.horizontalAdvance(view->text())), view->width() + 1)
                << where.toStdString() << ": " << view->text().toStdString();
        }
        // An input shows its whole value, not its end alone: the text plus the line edit's
        // frame and inner margins fits the edit.
        for (ExtendedTextField* field : root->findChildren<ExtendedTextField*>()) {
            if (!field->isVisible() || field->text().isEmpty()) continue;
            QLineEdit* edit = field->lineEdit();
            const QMargins margins = edit->textMargins();
            const double needed = std::ceil(QFontMetricsF(edit->font()).horizontalAdvance(field->text())) + margins.left() +
                                  margins.right() + 8;
            EXPECT_LE(needed, edit->width()) << where.toStdString() << ": input " << field->text().toStdString();
        }
    }
};

// At a real bitcoin price a target in ticks runs to seven digits: each figure shows whole, with
// its information icon beside it, in every language.
TEST_F(NewOrderPanelScreenshotTest, LongTickFiguresShowWhole) {
    // Bid and ask are set before opening so the ticket's figures are computed at this price.
    btc->stats.bid = 68123.45;
    btc->stats.ask = 68123.46;
    for (const Look& look : {Look{true, &AppLocalizations::spanish(), "dark_es"}, Look{false, &AppLocalizations::french(), "light_fr"}}) {
        DialogWindow window(look.dark, *look.texts, QSize(640, 1000));
        ExtendedDialog* dialog = open(window);
        ASSERT_TRUE(dialog);
        auto* panel = panelWithForm(dialog);
        ASSERT_TRUE(panel);
        auto state = panel->state();
        // Enabling both targets makes their figure boxes show.
        state->switchTargetEnabled(TicketTarget::takeProfit);
        state->switchTargetEnabled(TicketTarget::stopLoss);
        settle(panel);
        const auto figures = panel->findChildren<TargetFigureBox*>();
        ASSERT_FALSE(figures.isEmpty());
        bool sawTicks = false;
        for (TargetFigureBox* box : figures) {
            if (!box->isVisible()) continue;
            // At least one visible box must show its figure in ticks, or the long case was never
            // checked.
            sawTicks = sawTicks || box->unit() == TargetPricetUnit::targetQuoteTick;
            const QFontMetricsF metrics(ApplicationTheme::panelOrLevel(box, PanelThemeLevel::level1).normal.font());
            // The box must hold the text plus a margin on each side, the icon, and the gap beside
            // it.
            const double needed = std::ceil(metrics.horizontalAdvance(box->text())) + 2 * TargetFigureBox::boxMargin +
                                  TargetFigureBox::iconSize + TargetFigureBox::iconGap;
            EXPECT_LE(needed, box->width()) << look.name.toStdString() << ": " << box->text().toStdString();
            // The box's right edge, mapped into the dialog, must not pass the dialog's width.
            EXPECT_LE(box->mapTo(dialog, QPoint(box->width(), 0)).x(), dialog->width()) << box->text().toStdString();
        }
        EXPECT_TRUE(sawTicks);
        window.screenshot(dialog, "order_ticket_" + look.name + "_long_ticks.png");
    }
}

TEST_F(NewOrderPanelScreenshotTest, FormOfEachTypeWithTargetsAndTheResultViews) {
    for (const Look& look : looks()) {
        DialogWindow window(look.dark, *look.texts, QSize(640, 1000));
        ExtendedDialog* dialog = open(window);
        ASSERT_TRUE(dialog);
        auto* panel = panelWithForm(dialog);
        ASSERT_TRUE(panel);
        auto state = panel->state();
        // All three targets are enabled once and stay on while the order type changes.
        state->switchTargetEnabled(TicketTarget::takeProfit);
        state->switchTargetEnabled(TicketTarget::stopLoss);
        state->switchTargetEnabled(TicketTarget::stopLossLimit);
        for (OrderType type : {OrderType::market, OrderType::limit, OrderType::stop, OrderType::stop_limit,
                               OrderType::trailing_stop}) {
            state->switchOrderType(type);
            // Stop and stop-limit get a stop price of 105 before layout, so their screenshots show
            // a filled stop field.
            if (type == OrderType::stop || type == OrderType::stop_limit) state->changedStop("105");
            settle(panel);
            // Each name is the look's name, an underscore, and the type's enum name.
            const QString name = look.name + "_" + QString::fromStdString(enumName(type));
            expectNothingClipped(panel, name);
            // The quantity label in the look's language must be visible, so a form left in another
            // language fails.
            const QString quantity = OrderTicketTexts::quantity.in(*look.texts);
            const auto views = panel->findChildren<TextView*>();
            EXPECT_TRUE(std::any_of(views.begin(), views.end(), [&](TextView* view) {
                return view->isVisible() && view->text() == quantity;
            })) << name.toStdString() << ": the form speaks the ticket's language";
            window.screenshot(dialog, "order_ticket_" + name + ".png");
        }
        state->switchOrderType(OrderType::market);
        settle(panel);
        // A refusal text makes the placed order fail and the state move to failureMode; resetting
        // it lets the next placement succeed.
        binance->refusal = "Insufficient balance for the requested action.";
        state->placeOrder(panel->form()->height());
        settle(panel);
        ASSERT_TRUE(pumpUntil([&] { return state->mode() == NewOrderPanelState::failureMode; }));
        settle(panel);
        expectNothingClipped(panel, look.name + " failure");
        window.screenshot(dialog, "order_ticket_" + look.name + "_failure.png");
        // backToOrderPanel leaves the failure view for the form before the order is placed again.
        state->backToOrderPanel();
        binance->refusal.reset();
        settle(panel);
        state->placeOrder(panel->form()->height());
        settle(panel);
        ASSERT_TRUE(pumpUntil([&] { return state->mode() == NewOrderPanelState::successMode; }));
        settle(panel);
        EXPECT_GE(panel->view()->child()->height(), int(NewOrderPanel::minimumResultHeight));
        expectNothingClipped(panel, look.name + " success");
        // The close button shows whole: the dialog grew with the taller result view.
        auto* close = panel->view()->child()->findChild<TicketButton*>();
        ASSERT_TRUE(close);
        // The visible region's bounds equal the button's size only when no part of it is cut off.
        EXPECT_EQ(close->visibleRegion().boundingRect().size(), close->size()) << look.name.toStdString();
        window.screenshot(dialog, "order_ticket_" + look.name + "_success.png");
        // The dialog is dismissed and events pumped before the window is dropped at the end of the
        // look.
        dialog->dismiss();
        QApplication::processEvents();
    }
}

TEST_F(NewOrderPanelScreenshotTest, BusyUntilThePortfolioArrives) {
    // The gate holds back the portfolio, so the panel has no form until complete(true) releases
    // it.
    binance->portfolioGate.emplace();
    DialogWindow window(true, AppLocalizations::english(), QSize(640, 500));
    ExtendedDialog* dialog = open(window);
    ASSERT_TRUE(dialog);
    auto* panel = dialog->findChild<NewOrderPanel*>();
    ASSERT_TRUE(panel);
    QApplication::processEvents();
    EXPECT_FALSE(panel->form());
    window.screenshot(dialog, "order_ticket_busy.png");
    binance->portfolioGate->complete(true);
    EXPECT_TRUE(pumpUntil([&] { return panel->form() != nullptr; }));
    dialog->dismiss();
}

TEST_F(NewOrderPanelScreenshotTest, SpanishTypeSelectorShowsEveryLabelWhole) {
    // Four allowed types give the four segments asserted below.
    rule->allowedOrderTypes = {OrderType::market, OrderType::limit, OrderType::stop, OrderType::stop_limit};
    DialogWindow window(true, AppLocalizations::spanish(), QSize(640, 900));
    ExtendedDialog* dialog = open(window);
    ASSERT_TRUE(dialog);
    auto* panel = panelWithForm(dialog);
    ASSERT_TRUE(panel);
    settle(panel);
    ToggleSwitch* selector = panel->form()->typeSelector();
    // Labels are measured with the accent font at the switch's own pixel size, against each
    // segment's width minus padding on both sides.
    QFont font = ApplicationTheme::panelOf(selector, PanelThemeLevel::accent).normal.font();
    font.setPixelSize(int(ToggleSwitch::fontSize));
    const QFontMetricsF metrics(font);
    ASSERT_EQ(selector->segmentCount(), 4);
    for (int k = 0; k < selector->segmentCount(); ++k) {
        const QString label = selector->options().labels[size_t(k)].resolve(selector);
        EXPECT_LE(metrics.horizontalAdvance(label), selector->segmentRect(k).width() - 2 * ToggleSwitch::paddingH)
            << label.toStdString();
    }
    EXPECT_EQ(selector->options().labels[3].resolve(selector), "Stop-Límite");
    window.screenshot(dialog, "order_ticket_dark_es_market.png");
    dialog->dismiss();
}

}  // namespace
}  // namespace zt
