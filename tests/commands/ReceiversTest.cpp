/*
 * Tests the command receivers that registerAllCommands installs in a CommandsService. It covers
 * the confirmation questions for cancelling orders, deleting drawings and closing positions,
 * replace-order handing off to an edit callback, unknown keys, refusals from trading, and a
 * receiver replaced by a later one. The close-position question is also checked for its layout and
 * colours in both themes and three languages. RecordingTrading records or refuses trades, and
 * CommandsHarness wires it, a dialog window and an edit recorder into a fresh service.
 */
#include "commands/Receivers.h"

#include <gtest/gtest.h>

#include "commands/ClosePositionContent.h"
#include "commands/TradingActions.h"
#include "core/formatters/Formatter.h"
#include "core/result/ServerException.h"
#include "models/addin/ChartingSnapshot.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// A minimal drawing whose only trait is a class name, enough for delete actions to be recorded on
// its snapshot.
class TestDrawing final : public DrawingCommand {
public:
    QString className() const override { return QStringLiteral("DrawingCommandTest"); }
};

// The trading side as the receivers see it.
class RecordingTrading final : public TradingActions {
public:
    std::vector<OrderPtr> cancelled;
    std::vector<Position> closed;
    // When set, both trading calls throw a ServerException with this text before recording
    // anything.
    std::optional<QString> refusal;

    QCoro::Task<void> cancelOrder(OrderPtr order) override {
        if (refusal) throw ServerException(*refusal);
        cancelled.push_back(std::move(order));
        co_return;
    }
    QCoro::Task<void> closePosition(Position position) override {
        if (refusal) throw ServerException(*refusal);
        closed.push_back(std::move(position));
        co_return;
    }
};

// The arguments of one call to the order-edit callback.
struct EditCall {
    QWidget* context;
    OrderPtr order;
    std::optional<BigFloat> price;
};

// A root window with the four receivers registered over it.
struct CommandsHarness {
    // The theme flag and localisations go to the dialog window, so questions open in that theme
    // and language.
    explicit CommandsHarness(const AppLocalizations& texts = AppLocalizations::english(), bool dark = true)
        : window(dark, texts) {
        // Dependencies are trading, the window's host, and an edit callback that only appends its
        // arguments to edits.
        registerAllCommands(service, CommandReceiversDependencies{
                                         trading, window.host,
                                         [this](QWidget* context, OrderPtr order, std::optional<BigFloat> price)
                                             -> QCoro::Task<void> {
                                             edits.push_back({context, std::move(order), std::move(price)});
                                             co_return;
                                         }});
    }

    DialogWindow window;
    RecordingTrading trading;
    std::vector<EditCall> edits;
    CommandsService service;

    static OrderPtr order(const char* id, OrderStatus status) {
        OrderData data;
        data.orderId = QString::fromLatin1(id);
        data.status = status;
        return std::make_shared<Order>(data);
    }
    // Uses qty 2 and entry price 30000, with the current price at entry plus pnl/2, so qty x
    // (current - entry) equals pnl. For example, "12.5" gives 30006.25.
    static Position position(const char* pnl) {
        Position p;
        p.ticker.brokerId = QStringLiteral("Binance");
        p.ticker.symbol = QStringLiteral("BTCUSDT");
        p.qty = BigFloat::parse("2");
        p.avgEntryPrice = BigFloat::parse("30000");
        p.currentPrice = p.avgEntryPrice + BigFloat::parse(pnl) / BigFloat::parse("2");
        return p;
    }
    // Runs the command against the service with the root widget as its context, and returns the
    // outcome for the test to pump.
    std::shared_ptr<TaskOutcome<void>> execute(std::shared_ptr<Command> command) {
        return startTask(command->execute(service, window.root()));
    }
    bool finished(const std::shared_ptr<TaskOutcome<void>>& outcome) {
        return pumpUntil([&] { return outcome->done; });
    }
};

struct CommandsFixture : ::testing::Test, CommandsHarness {};

}  // namespace

TEST_F(CommandsFixture, CancelOrderAsksThenCancelsOnYesOnly) {
    const OrderPtr working = order("o-1", OrderStatus::working);
    auto answeredNo = execute(std::make_shared<CommandCancelOrder>(working));
    ExtendedDialog* dialog = window.openDialog();
    ASSERT_TRUE(dialog);
    click(buttonWithText(dialog, "No"));
    // Answering No still lets the command finish, but nothing is sent to trading.
    ASSERT_TRUE(finished(answeredNo));
    EXPECT_TRUE(trading.cancelled.empty());

    auto answeredYes = execute(std::make_shared<CommandCancelOrder>(working));
    dialog = window.openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChildren<TextView*>().size() >= 1);
    bool asked = false;
    // Looks through every text view for the confirmation question, since the dialog holds several.
    for (TextView* view : dialog->findChildren<TextView*>()) asked = asked || view->text() == "Cancel this order?";
    EXPECT_TRUE(asked);
    click(buttonWithText(dialog, "Yes"));
    ASSERT_TRUE(finished(answeredYes));
    ASSERT_EQ(trading.cancelled.size(), 1u);
    EXPECT_EQ(trading.cancelled[0], working);
}

TEST_F(CommandsFixture, DeleteDrawingsAsksOnceForManyAndNothingForNone) {
    // An empty drawing list finishes without opening any question.
    auto none = execute(std::make_shared<CommandDeleteDrawings>(std::vector<DrawingCommandPtr>{}));
    ASSERT_TRUE(finished(none));
    EXPECT_TRUE(window.root()->findChildren<ExtendedDialog*>().isEmpty());

    auto snapshot = std::make_shared<ChartingSnapshot>();
    std::vector<DrawingCommandPtr> drawings;
    for (int i = 0; i < 3; ++i) {
        drawings.push_back(std::make_shared<TestDrawing>());
        // All three share one snapshot, so their delete actions accumulate there in order.
        drawings.back()->setSnapshot(snapshot);
    }
    auto three = execute(std::make_shared<CommandDeleteDrawings>(drawings));
    ExtendedDialog* dialog = window.openDialog();
    ASSERT_TRUE(dialog);
    click(buttonWithText(dialog, "Yes"));
    ASSERT_TRUE(finished(three));
    // Three drawings raise a single question, not one per drawing.
    EXPECT_EQ(window.root()->findChildren<ExtendedDialog*>().size(), 1);  // one question
    ASSERT_EQ(snapshot->actions.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(snapshot->actions[i].type, DrawingCommandActionType::delete_);
        EXPECT_EQ(snapshot->actions[i].command, drawings[i]);
    }
}

TEST_F(CommandsFixture, ReplaceOrderOpensTheEditorWithItsContextAndPrice) {
    const OrderPtr working = order("o-2", OrderStatus::working);
    auto done = execute(std::make_shared<CommandReplaceOrder>(working, BigFloat::parse("101.5")));
    // Replacing opens no question; the command finishes straight away, passing the root context,
    // the order and the price to the editor.
    ASSERT_TRUE(finished(done));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].context, window.root());
    EXPECT_EQ(edits[0].order, working);
    EXPECT_EQ(edits[0].price->toString(), "101.5");
}

TEST_F(CommandsFixture, AnUnknownKeyIsDroppedAndReceiverErrorsReachTheCaller) {
    // A key with no receiver finishes without error and does nothing.
    auto unknown = execute(std::make_shared<Command>(QStringLiteral("archive_order")));
    ASSERT_TRUE(finished(unknown));
    EXPECT_NO_THROW(unknown->get());

    trading.refusal = QStringLiteral("Order already filled");
    auto refused = execute(std::make_shared<CommandCancelOrder>(order("o-3", OrderStatus::filled)));
    ExtendedDialog* dialog = window.openDialog();
    ASSERT_TRUE(dialog);
    click(buttonWithText(dialog, "Yes"));
    ASSERT_TRUE(finished(refused));
    // The refusal thrown after Yes reaches the caller as a ServerException from the command's
    // outcome.
    EXPECT_THROW(refused->get(), ServerException);
}

TEST_F(CommandsFixture, ALaterReceiverOfAKeyReplacesTheEarlierOne) {
    // Registered under the cancel key after the defaults, so the service now returns it in place
    // of the built-in receiver.
    struct Silent final : IReceiver {
        int runs = 0;
        QString key() const override { return QLatin1String(CommandCancelOrder::commandKey); }
        QCoro::Task<void> execute(QWidget*, CommandPtr) override {
            ++runs;
            co_return;
        }
    };
    auto silent = std::make_shared<Silent>();
    service.registerReceiver(silent);
    EXPECT_EQ(service.getReceiver(QStringLiteral("cancel_order")), silent);
    auto done = execute(std::make_shared<CommandCancelOrder>(order("o-4", OrderStatus::working)));
    ASSERT_TRUE(finished(done));
    EXPECT_EQ(silent->runs, 1);
    // Replacing one key leaves the other three built-in receivers registered.
    EXPECT_TRUE(service.getReceiver(QStringLiteral("delete_drawing")));
    EXPECT_TRUE(service.getReceiver(QStringLiteral("close_position")));
    EXPECT_TRUE(service.getReceiver(QStringLiteral("replace_order")));
}

TEST(ClosePositionQuestion, ClosesOnConfirmationAndShowsAZeroPnLInTheDownColour) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts :
             {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
            // A fresh harness per theme and language, so dialogs and recorded trades do not carry
            // over between runs.
            CommandsHarness f(*texts, dark);
            const QString suffix = QStringLiteral("%1_%2.png").arg(dark ? "dark" : "light", texts->languageCode());
            auto done = f.execute(std::make_shared<CommandClosePosition>(CommandsHarness::position("0")));
            ExtendedDialog* dialog = f.window.openDialog();
            ASSERT_TRUE(dialog);
            auto* content = dialog->findChild<ClosePositionContent*>();
            ASSERT_TRUE(content);
            EXPECT_EQ(content->assetView()->text(), "BTCUSDT");
            // A zero PnL is shown in the candles' down colour.
            EXPECT_EQ(content->pnlView()->style().color, ThemeManager::candleSticksStyle().downColor);
            // The labels speak the question's language and are shown whole.
            for (TextId id : {TextId::positionAsset, TextId::positionAvgFillPrice, TextId::positionPnL}) {
                SCOPED_TRACE(textIdName(id));
                TextView* label = nullptr;
                for (TextView* view : content->findChildren<TextView*>())
                    if (view->text() == texts->text(id)) label = view;
                ASSERT_TRUE(label);
                // Each label is at least as wide as its size hint, so no translation is cut off.
                EXPECT_GE(label->width(), label->sizeHint().width());
            }
            // Nothing spills out of the question's box.
            for (TextView* view : dialog->findChildren<TextView*>())
                EXPECT_LE(view->mapTo(dialog->panel(), QPoint(view->width(), 0)).x(), dialog->panel()->width());
            // The screenshot name carries the theme and the language code.
            f.window.screenshot(dialog, QStringLiteral("close_position_question_") + suffix);
            click(buttonWithText(dialog, texts->closeThePosition()));
            ASSERT_TRUE(f.finished(done));
            ASSERT_EQ(f.trading.closed.size(), 1u);
            EXPECT_EQ(f.trading.closed[0].ticker.symbol, "BTCUSDT");
        }
    }
    ClosePositionContent gain(CommandsHarness::position("12.5"));
    // A positive PnL takes the up colour, and its text comes from the price formatter.
    EXPECT_EQ(gain.pnlView()->style().color, ThemeManager::candleSticksStyle().upColor);
    EXPECT_EQ(gain.pnlView()->text(), Formatter::formatPrice(12.5));
}
