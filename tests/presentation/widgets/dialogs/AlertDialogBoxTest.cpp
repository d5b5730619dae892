/*
 * Exercises the yes/no, ok, error and text-field dialogs through their show functions, as a caller
 * would. Each test wraps the show call in startTask, fetches the dialog shown over the
 * DialogWindow's root with openDialog, drives it with clicks or keys, then pumps events until the
 * task's outcome is done and checks the value it gave. Every dialog is finished before the next
 * show call, so only one dialog is open when openDialog looks. The yes/no and error dialogs are
 * also saved as screenshots in each theme and language.
 */
#include "presentation/widgets/dialogs/DialogTestSupport.h"

#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

using namespace zt;
using namespace zt::test;

namespace {

// Gives null for a null dialog, so the caller's ASSERT_TRUE on the content fails the test instead
// of dereferencing null when no dialog opened.
TextFieldDialogContent* textContent(ExtendedDialog* dialog) {
    return dialog ? dialog->findChild<TextFieldDialogContent*>() : nullptr;
}

}  // namespace

// Only the "Oui" button answers true; the other button, a click on the barrier and Escape all end
// the task with false.
TEST(YesNoDialog, AnswersByButtonAndFalseWhenDismissed) {
    DialogWindow window(true, AppLocalizations::french());
    struct Case {
        const char* name;
        std::function<void(ExtendedDialog*)> act;
        bool expected;
    };
    // The point (3, 3) lies on the full-window dialog but outside its centred box, so that case is
    // a barrier click.
    const Case cases[] = {
        {"yes", [](ExtendedDialog* d) { click(buttonWithText(d, "Oui")); }, true},
        {"no", [](ExtendedDialog* d) { click(buttonWithText(d, "Non")); }, false},
        {"click outside", [](ExtendedDialog* d) { click(d, QPoint(3, 3)); }, false},
        {"escape", [](ExtendedDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog is shown for each case, since the previous case waited for its task to
        // finish.
        auto answer = startTask(showYesNoDialog(window.host, TextId::reconnectQuestion,
                                                {.text = LocalizedText(TextId::reconnectMessage)}));
        ExtendedDialog* dialog = window.openDialog();
        ASSERT_TRUE(dialog);
        // Checking the French yes label first shows the window's localisation reached the dialog
        // before the case acts on it.
        ASSERT_TRUE(buttonWithText(dialog, "Oui"));
        c.act(dialog);
        // pumpUntil gives false if the answer never arrives; the assertion then stops this case
        // instead of reading an unfinished outcome.
        ASSERT_TRUE(pumpUntil([&] { return answer->done; }));
        EXPECT_EQ(answer->get(), c.expected);
    }
}

// Two themes and two languages give four windows, each showing a bare yes/no, a full yes/no and an
// error dialog, with one screenshot per dialog.
TEST(YesNoDialog, TitleAndButtonsOnlyOrWithTextAndContentAndOwnTexts) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            DialogWindow window(dark, *texts);
            const QString suffix = QStringLiteral("%1_%2.png").arg(dark ? "dark" : "light", texts->languageCode());

            auto bare = startTask(showYesNoDialog(window.host, TextId::deleteLayoutQuestion));
            ExtendedDialog* dialog = window.openDialog();
            ASSERT_TRUE(dialog);
            // The title, the close button and the two buttons; no text.
            EXPECT_TRUE(dialog->findChildren<TextView*>().size() == 1);
            EXPECT_TRUE(buttonWithText(dialog, texts->yes()));
            EXPECT_TRUE(buttonWithText(dialog, texts->no()));
            window.screenshot(dialog, QStringLiteral("dialog_yes_no_bare_") + suffix);
            // Dismissing without a button still completes the task; waiting for it keeps the next
            // openDialog from finding this dialog.
            dialog->dismiss();
            ASSERT_TRUE(pumpUntil([&] { return bare->done; }));

            auto* extra = new TextView(TextId::connectFirstDetail);
            extra->setWordWrap(true);
            // The own button texts replace the default yes and no labels, so the yes label must be
            // absent below.
            auto full = startTask(showYesNoDialog(window.host, TextId::closeThePositionQuestion,
                                                  {.text = LocalizedText(TextId::deleteDrawingQuestion),
                                                   .content = extra,
                                                   .yesTxt = LocalizedText(TextId::closeThePosition),
                                                   .noTxt = LocalizedText(TextId::cancel)}));
            dialog = window.openDialog();
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(buttonWithText(dialog, texts->closeThePosition()));
            EXPECT_FALSE(buttonWithText(dialog, texts->yes()));
            // Nothing spills out of the content box.
            for (TextView* view : dialog->findChildren<TextView*>())
                EXPECT_LE(view->mapTo(dialog->panel(), QPoint(view->width(), 0)).x(), dialog->panel()->width());
            window.screenshot(dialog, QStringLiteral("dialog_yes_no_full_") + suffix);
            // The button built from noTxt still answers false.
            click(buttonWithText(dialog, texts->cancel()));
            ASSERT_TRUE(pumpUntil([&] { return full->done; }));
            EXPECT_FALSE(full->get());

            // The error dialog is closed by its ok button; only its completion is checked.
            auto ok = startTask(showErrorDialog(window.host, TextId::unableToSave, TextId::nameAlreadyUsed));
            dialog = window.openDialog();
            ASSERT_TRUE(dialog);
            window.screenshot(dialog, QStringLiteral("dialog_error_") + suffix);
            click(buttonWithText(dialog, texts->ok()));
            ASSERT_TRUE(pumpUntil([&] { return ok->done; }));
        }
    }
}

TEST(OkDialog, CompletesWhenClosedByAnyMeans) {
    DialogWindow window;
    // The close button in the title strip is enough to complete the task; no button with text is
    // needed.
    auto closed = startTask(showOkDialog(window.host, "Saved", "The layout was saved."));
    ExtendedDialog* dialog = window.openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(closed->done);
    click(dialog->closeButton());
    EXPECT_TRUE(pumpUntil([&] { return closed->done; }));
}

// The initial "abc" is three characters, one short of the four that enable confirm.
TEST(TextFieldDialog, ConfirmFromFourCharactersEnterDoesNotConfirm) {
    DialogWindow window;
    auto result = startTask(showTextFieldDialog(window.host, TextId::provideLayoutName, "abc", TextId::layoutName,
                                                Icons::close, TextId::save, TextId::cancel));
    ExtendedDialog* dialog = window.openDialog();
    TextFieldDialogContent* content = textContent(dialog);
    ASSERT_TRUE(content);
    ExtendedTextField* field = content->field();
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    // Focused on opening; three characters keep confirm greyed and deaf.
    EXPECT_TRUE(pumpUntil([&] { return field->lineEdit()->hasFocus(); }));
    EXPECT_FALSE(content->isOkEnabled());
    EXPECT_TRUE(content->confirmWrapper()->isDisabled());
    // Clicking the disabled confirm button leaves the task unfinished.
    QTest::mouseClick(content->confirmButton(), Qt::LeftButton, {}, content->confirmButton()->rect().center());
    QApplication::processEvents();
    EXPECT_FALSE(result->done);

    QTest::keyClicks(field->lineEdit(), "d");
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));
    EXPECT_TRUE(content->isOkEnabled());
    EXPECT_FALSE(content->confirmWrapper()->isDisabled());
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(content->isOkEnabled());
    // Spaces count towards the length and are not trimmed: "abc" plus " x " is six characters, and
    // the result is exactly "abc x ".
    QTest::keyClicks(field->lineEdit(), " x ");
    EXPECT_TRUE(content->isOkEnabled());
    window.screenshot(dialog, QStringLiteral("dialog_text_field_dark_en.png"));

    // Enter does not confirm.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(result->done);
    EXPECT_TRUE(dialog->isVisible());

    // Confirm gives the text unchanged; the field is emptied as the dialog closes.
    click(content->confirmButton());
    ASSERT_TRUE(pumpUntil([&] { return result->done; }));
    EXPECT_EQ(result->get(), std::optional<QString>(QStringLiteral("abc x ")));
}

TEST(TextFieldDialog, ObscuredSecretIsReturnedAndDoesNotOutliveTheDialog) {
    DialogWindow window(false, AppLocalizations::french());
    auto result = startTask(showTextFieldDialog(window.host, "Password", "", "Password", IconData{}, TextId::save,
                                                TextId::cancel, true));
    ExtendedDialog* dialog = window.openDialog();
    TextFieldDialogContent* content = textContent(dialog);
    ASSERT_TRUE(content);
    // The field may be deleted along with the closed dialog; the QPointer turns null then, so the
    // emptiness check below runs only while the field still exists.
    QPointer<ExtendedTextField> field = content->field();
    QTest::keyClicks(field->lineEdit(), "s3cret!");
    // Seven typed characters show as seven bullet characters while text() keeps the real value.
    EXPECT_EQ(field->lineEdit()->displayText(), QString(7, QChar(0x2022)));
    window.screenshot(dialog, QStringLiteral("dialog_text_field_obscured_light_fr.png"));
    click(content->confirmButton());
    ASSERT_TRUE(pumpUntil([&] { return result->done; }));
    EXPECT_EQ(result->get(), std::optional<QString>(QStringLiteral("s3cret!")));
    if (field) { EXPECT_TRUE(field->text().isEmpty()); }

    // A second dialog starts from its own initial text; cancel gives none.
    auto second = startTask(showTextFieldDialog(window.host, "Name", "initial", "Name", IconData{}, TextId::save,
                                                TextId::cancel));
    dialog = window.openDialog();
    ASSERT_TRUE(textContent(dialog));
    EXPECT_EQ(textContent(dialog)->field()->text(), QStringLiteral("initial"));
    click(buttonWithText(dialog, AppLocalizations::french().cancel()));
    ASSERT_TRUE(pumpUntil([&] { return second->done; }));
    // Cancel ends the task with an empty optional rather than the field's text.
    EXPECT_FALSE(second->get().has_value());
}
