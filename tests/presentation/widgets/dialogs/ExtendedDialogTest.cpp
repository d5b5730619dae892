/*
 * Checks ExtendedDialog's placement and size arithmetic, its dismissal by barrier, Escape and
 * close button, the onCloseAsync veto, action slots and dragging. Each test opens its dialog with
 * openOver, which starts showExtendedDialog as a task over the window's host and returns the shown
 * dialog. The tests read its geometry, its state() and the task's outcome, which is an empty
 * optional whenever the dialog is closed without a result.
 */
#include "presentation/widgets/dialogs/DialogTestSupport.h"

#include "presentation/widgets/TextView.h"
#include "support/TestSupport.h"

#include <QLabel>

using namespace zt;
using namespace zt::test;

namespace {

// A fixed-size content.
QWidget* block(int width, int height) {
    // A fixed size makes the content's size known exactly, so the box arithmetic below can be
    // checked to the pixel.
    auto* view = new QWidget();
    view->setFixedSize(width, height);
    return view;
}

// The outcome is handed out before waiting for the dialog, so the caller can later watch the task
// finish.
ExtendedDialog* openOver(DialogWindow& window, QWidget* child, ExtendedDialogOptions options,
                         std::shared_ptr<TaskOutcome<std::optional<QVariant>>>* outcome = nullptr) {
    auto task = startTask(showExtendedDialog(window.host, child, std::move(options)));
    if (outcome) *outcome = task;
    return window.openDialog();
}

}  // namespace

// With width 200 the box is 200 + 4 × 10 = 240 wide and 20 + 15 + 50 + 4 × 10 = 125 high. In the
// 600 px window it spans x 180 to 419, and QRect::center gives 299, so 0.5 is added before
// comparing with 300.
TEST(ExtendedDialog, CentredOrPlacedAtItsTopAndMeasuredOnce) {
    DialogWindow window;
    ExtendedDialogOptions options;
    options.width = 200;
    options.dialogTop = 100;
    ExtendedDialog* dialog = openOver(window, block(200, 50), options);
    ASSERT_TRUE(dialog);
    // The dialog covers the window; its box is centred horizontally, 100 px down.
    EXPECT_EQ(dialog->geometry(), QRect(window.root()->mapToGlobal(QPoint(0, 0)), window.root()->size()));
    const QRect box = dialog->box()->geometry();
    EXPECT_EQ(box.top(), 100);
    EXPECT_NEAR(box.center().x() + 0.5, 300, 1);
    EXPECT_EQ(dialog->state().top, 100);
    EXPECT_EQ(dialog->state().measuredBounds.size(), QSizeF(box.size()));
    // Margin 10 outside and inside the panel, a 20 px strip without title, a 15 px gap.
    EXPECT_EQ(box.width(), 200 + 4 * 10);
    EXPECT_EQ(box.height(), 20 + 15 + 50 + 4 * 10);
    EXPECT_EQ(dialog->contentBox()->size(), QSize(200, 50));
    dialog->dismiss();

    ExtendedDialogOptions centred;
    centred.width = 100;
    // Without dialogTop the box is centred vertically too: the middle of the 400 px window is 200.
    dialog = openOver(window, block(100, 100), centred);
    ASSERT_TRUE(dialog);
    const QRect middle = dialog->box()->geometry();
    EXPECT_NEAR(middle.center().y() + 0.5, 200, 1);
    EXPECT_NEAR(middle.center().x() + 0.5, 300, 1);
    dialog->dismiss();
}

TEST(ExtendedDialog, ClickOutsideAndEscapeDismissWithoutAResult) {
    DialogWindow window;
    std::shared_ptr<TaskOutcome<std::optional<QVariant>>> outcome;
    ExtendedDialog* dialog = openOver(window, block(100, 40), {}, &outcome);
    ASSERT_TRUE(dialog);
    // A click on the panel itself keeps it open.
    click(dialog->box(), QPoint(dialog->box()->width() / 2, 15));
    EXPECT_FALSE(outcome->done);
    click(dialog, QPoint(5, 5));
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->get().has_value());

    dialog = openOver(window, block(100, 40), {}, &outcome);
    ASSERT_TRUE(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->get().has_value());
    // Closed dialogs go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.root()->findChild<ExtendedDialog*>(), nullptr);
}

// The handler refuses once, then throws, then agrees: only the third request closes, and all three
// requests call it.
TEST(ExtendedDialog, CloseButtonAsksOnCloseAsync) {
    TempSupportFolder folder;
    DialogWindow window;
    int asked = 0;
    bool answer = false;
    bool raise = false;
    ExtendedDialogOptions options;
    options.onCloseAsync = [&]() -> QCoro::Task<bool> {
        ++asked;
        if (raise) throw std::runtime_error("close handler failed");
        co_return answer;
    };
    std::shared_ptr<TaskOutcome<std::optional<QVariant>>> outcome;
    ExtendedDialog* dialog = openOver(window, block(100, 40), options, &outcome);
    ASSERT_TRUE(dialog);

    click(dialog->closeButton());
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(outcome->done);

    // An error leaves the dialog open and is logged.
    raise = true;
    click(dialog->closeButton());
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("close handler failed")));

    raise = false;
    answer = true;
    click(dialog->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(outcome->get().has_value());
}

// With barrier dismissal off, an outside click neither closes nor consults the handler; Escape
// still goes through it.
TEST(ExtendedDialog, WithoutBarrierDismissalOnlyTheCloseRequestCloses) {
    DialogWindow window;
    int asked = 0;
    ExtendedDialogOptions options;
    options.barrierDismissible = false;
    options.onCloseAsync = [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return asked > 1;
    };
    std::shared_ptr<TaskOutcome<std::optional<QVariant>>> outcome;
    ExtendedDialog* dialog = openOver(window, block(100, 40), options, &outcome);
    ASSERT_TRUE(dialog);
    click(dialog, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(outcome->done);
    EXPECT_EQ(asked, 0);
    // Escape asks as the close button does: refused, then granted.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(outcome->done);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    EXPECT_EQ(asked, 2);
}

// The scope is reached from the content widget; the root window, outside any dialog, has none.
TEST(ExtendedDialog, ActionsKeepTheirPlaceWhenReplaced) {
    DialogWindow window;
    auto* content = block(200, 40);
    ExtendedDialogOptions options;
    options.width = 200;
    options.title = LocalizedText("Tickers");
    ExtendedDialog* dialog = openOver(window, content, options);
    ASSERT_TRUE(dialog);
    ExtendedDialogActionScope* scope = ExtendedDialogActionScope::of(content);
    ASSERT_TRUE(scope);
    EXPECT_EQ(ExtendedDialogActionScope::of(window.root()), nullptr);

    auto* first = new QLabel("A");
    auto* second = new QLabel("B");
    scope->addAction("back", first);
    scope->addAction("more", second);
    // Applied on the next loop turn.
    EXPECT_TRUE(dialog->actionViews().empty());
    QApplication::processEvents();
    EXPECT_EQ(dialog->actionViews(), (std::vector<QWidget*>{first, second}));
    EXPECT_LT(first->mapTo(dialog, QPoint()).x(), second->mapTo(dialog, QPoint()).x());

    auto* replacement = new QLabel("A2");
    // Adding under an existing key swaps the view in its first place instead of appending it.
    scope->addAction("back", replacement);
    QApplication::processEvents();
    EXPECT_EQ(dialog->actionViews(), (std::vector<QWidget*>{replacement, second}));
    ASSERT_EQ(dialog->state().actions.size(), 2u);
    EXPECT_EQ(dialog->state().actions[0].first, QStringLiteral("back"));

    scope->removeAction("back");
    QApplication::processEvents();
    EXPECT_EQ(dialog->actionViews(), std::vector<QWidget*>{second});
    dialog->dismiss();
}

TEST(ExtendedDialog, DragMovesAtReducedOpacityAndFadesBack) {
    DialogWindow window;
    ExtendedDialogOptions options;
    options.width = 150;
    ExtendedDialog* dialog = openOver(window, block(150, 40), options);
    ASSERT_TRUE(dialog);
    QWidget* box = dialog->box();
    const QPoint start = box->pos();
    EXPECT_EQ(dialog->boxOpacity(), 1.0);

    // Pressing at (5, 5) and moving to (45, 25) shifts the box by (40, 20); its opacity stays at
    // 0.9 while it is held.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog->state().dragging);
    EXPECT_DOUBLE_EQ(dialog->boxOpacity(), ExtendedDialog::dragOpacity);
    QTest::mouseMove(box, QPoint(45, 25));
    EXPECT_DOUBLE_EQ(dialog->boxOpacity(), 0.9);
    // The pointer is where it was pressed on the moved box.
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(dialog->state().dragging);
    EXPECT_EQ(box->pos(), start + QPoint(40, 20));

    // Back to full opacity over 300 ms, keeping the new place.
    QVariantAnimation* fade = dialog->fadeAnimation();
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 300);
    // The fade runs from 0.9 to 1.0 over 300 ms, so halfway through, at 150 ms, it reads 0.95.
    fade->setCurrentTime(150);
    EXPECT_NEAR(dialog->boxOpacity(), 0.95, 1e-9);
    fade->setCurrentTime(300);
    EXPECT_EQ(dialog->boxOpacity(), 1.0);
    EXPECT_EQ(box->pos(), start + QPoint(40, 20));
    dialog->dismiss();
}

TEST(ExtendedDialog, NoRootWindowRaises) {
    WindowDialogHost nowhere(nullptr);
    // A host without a window has no root for dialogs, so asking for one throws.
    EXPECT_THROW(dialogRootOf(nowhere), std::logic_error);
}
