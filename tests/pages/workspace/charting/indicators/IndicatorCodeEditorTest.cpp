/*
 * Tests the indicator code editor panel in a fixture window: its opening state, word completion,
 * compiling into a console, the favourite star, and the ways closing saves, asks or discards. The
 * editor works on a copy of the catalogue's indicator. compile() parses declarations into that
 * copy and adds console lines, and only a closing through onClose() that saves writes name, code,
 * categories and properties back to the catalogue and its stored object. Closings run as tasks
 * started by test::startTask; test::answer replies to the dialog's question before the task is
 * pumped until it is done.
 */
#include "IndicatorViewsFixture.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QTextEdit>

#include "pages/workspace/charting/indicators/IndicatorCodeEditorPanel.h"
#include "presentation/widgets/chip_tags/ChipTags.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "services/indicators/PropertiesParser.h"

namespace zt {
namespace {

using test::IndicatorViewsFixture;

// A declaration the parser refuses, because its default is text where a number is given for an int
// property.
const QString kFaulty = QStringLiteral("const n = Property.int(\"Length\", \"many\");\n");
// Two valid declarations, Period and Fast, followed by a loop that adds no property.
const QString kTwoDeclarations = QStringLiteral(
    "// two settings\nconst n = Property.int(\"Period\", 20, {min: 1, max: 500});\n"
    "const fast = Property.bool(\"Fast\", true);\n"
    "for (let i = 0; i < candles.length; i++) { const c = candles[i]; }\n");

// Runs the parser on a scratch indicator and returns its error text, or an empty string when
// parsing succeeds, so a test can expect the editor to print the same message.
QString parserMessage(const QString& code) {
    Indicator scratch;
    try {
        PropertiesParser().parse(scratch, code);
    } catch (const PropertiesParseError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// An editor shown in the fixture's window, outside a dialog.
IndicatorCodeEditorPanel* showEditor(IndicatorViewsFixture& f, IndicatorPtr indicator) {
    // setContent places the editor in the window, and processEvents lets it lay out and show
    // before the test reads it.
    auto* editor = new IndicatorCodeEditorPanel(f.services, std::move(indicator));
    f.window.window.scope->setContent(editor);
    QApplication::processEvents();
    return editor;
}

QStringList consoleTexts(const IndicatorCodeEditorPanel& editor) {
    QStringList texts;
    for (const IndicatorConsoleLine& line : editor.consoleLines()) texts.append(line.text);
    return texts;
}

TEST(IndicatorCodeEditor, OpensOnTheScriptWithItsWordsAndDeclarations) {
    IndicatorViewsFixture f;
    const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"), {"volume"});
    IndicatorCodeEditorPanel* editor = showEditor(f, mine);
    // completionWords is static: the same list whatever indicator is open.
    EXPECT_EQ(IndicatorCodeEditorPanel::completionWords(),
              (QStringList{"Paint", "CoordinatesType", "Path", "drawLine", "drawPath", "drawFill", "drawHistogram",
                           "timestampToX", "priceToY", "xToTimestamp", "yToPrice", "Candle", "sma", "wma", "ema",
                           "stdev"}));
    EXPECT_EQ(IndicatorCodeEditorPanel::categorySuggestions().size(), 9);
    EXPECT_EQ(editor->codeView()->text(), mine->code);
    EXPECT_EQ(editor->codeView()->marginWidth(0), 80);
    EXPECT_FALSE(editor->codeView()->isReadOnly());
    EXPECT_EQ(editor->nameField()->text(), "Mine");
    EXPECT_EQ(editor->versionField()->text(), "1.0");
    EXPECT_EQ(editor->categoriesEditor()->tags(), QStringList{"volume"});
    // The listed declarations are those of the code that addUserScript gives the script.
    EXPECT_EQ(editor->listedProperties(), (QStringList{"Length", "Colour"}));
}

// Completion works from the first key typed, with nothing left running behind the editor: one
// opened and closed at once must not race a background preparation of the word list.
TEST(IndicatorCodeEditor, CompletesItsWordsFromTheFirstKeyAndClosesAtOnce) {
    IndicatorViewsFixture f;
    const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
    struct Case {
        QString typed, accepted;
    };
    for (const Case& c : {Case{"Cand", "Candle"}, Case{"const p = ti", "const p = timestampToX"},
                          Case{"x.yTo", "x.yToPrice"}, Case{"dr", "drawFill"}}) {
        // No event processed between opening and typing.
        auto* editor = new IndicatorCodeEditorPanel(f.services, mine);
        f.window.window.scope->setContent(editor);
        QsciScintilla* code = editor->codeView();
        code->setText(QString());
        QTest::keyClicks(code, c.typed);
        // An active list means the typed prefix matched a word, and Return accepts the selected
        // entry, e.g. drawFill for "dr".
        EXPECT_TRUE(code->isListActive()) << c.typed.toStdString();
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_EQ(code->text(), c.accepted);
        // The content is cleared before the delete, so the window never holds a destroyed editor.
        f.window.window.scope->setContent(nullptr);
        delete editor;
    }
    // Nothing is offered for a word the list lacks, nor in another case.
    auto* editor = new IndicatorCodeEditorPanel(f.services, mine);
    f.window.window.scope->setContent(editor);
    editor->codeView()->setText(QString());
    // Matching is case-sensitive: "cand" opens no list even though Candle is a word.
    QTest::keyClicks(editor->codeView(), QStringLiteral("cand"));
    EXPECT_FALSE(editor->codeView()->isListActive());
    QTest::keyClicks(editor->codeView(), QStringLiteral(" zz"));
    EXPECT_FALSE(editor->codeView()->isListActive());
}

TEST(IndicatorCodeEditor, CompilingReportsInTheConsoleAndEachRunAddsItsLines) {
    IndicatorViewsFixture f;
    IndicatorCodeEditorPanel* editor = showEditor(f, f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine")));
    editor->codeView()->setText(kFaulty);
    // A failed compile adds a heading line and then the parser's own message.
    editor->compile();
    const QString message = parserMessage(kFaulty);
    ASSERT_FALSE(message.isEmpty());
    EXPECT_EQ(consoleTexts(*editor), (QStringList{"Error at line.: 0", message}));
    EXPECT_TRUE(editor->consoleLines().front().error);

    editor->codeView()->setText(kTwoDeclarations);
    editor->compile();
    // Lines add up across runs: the success line follows the two lines of the earlier error.
    EXPECT_EQ(consoleTexts(*editor), (QStringList{"Error at line.: 0", message, "Compilation completed."}));
    EXPECT_FALSE(editor->consoleLines().back().error);
    // The new declarations show at once; the catalogue keeps its own until a save.
    EXPECT_EQ(editor->listedProperties(), (QStringList{"Period", "Fast"}));
    // The catalogue's code still equals the code of a newly made user script.
    EXPECT_EQ(f.named("Mine")->code, test::userScript("x", "y")->code);
    EXPECT_TRUE(editor->consoleView()->toPlainText().contains("Compilation completed."));

    editor->codeView()->setText(QStringLiteral("throw new Error('boom');"));
    editor->compile();
    // The throw adds two more lines, five in all.
    EXPECT_EQ(editor->consoleLines().size(), 5u);
    EXPECT_TRUE(consoleTexts(*editor).last().contains("boom"));
}

TEST(IndicatorCodeEditor, TheStarSwitchesTheFavouriteAndBack) {
    IndicatorViewsFixture f;
    const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
    IndicatorCodeEditorPanel* editor = showEditor(f, mine);
    // The outlined star shows while the indicator is not a favourite; the click adds it to the
    // section's favourites and fills the star.
    EXPECT_EQ(editor->favoriteButton()->options().leftIcon, IndicatorIcons::starBorder);
    test::click(editor->favoriteButton());
    EXPECT_TRUE(f.section->indicatorFavoritesContext.isFavorite(mine->key));
    EXPECT_EQ(editor->favoriteButton()->options().leftIcon, IndicatorIcons::star);
    // switchFavorite is the action behind the click, so calling it directly turns the favourite
    // off again.
    editor->switchFavorite();
    EXPECT_FALSE(f.section->indicatorFavoritesContext.isFavorite(mine->key));
}

TEST(IndicatorCodeEditor, ANewIndicatorClosedWithoutANameAsksAndYesLeavesItOut) {
    IndicatorViewsFixture f;
    f.showPanel();
    const size_t before = f.indicators.indicators().size();
    // The new indicator's editor opens in a dialog, as a task that finishes after the dialog
    // closes.
    auto creating = test::startTask(f.panel->onNewIndicator());
    ExtendedDialog* dialog = f.window.openDialog();
    ASSERT_TRUE(dialog);
    // The dialog takes 90% of the root's width, e.g. 1080 for a root 1200 wide.
    EXPECT_DOUBLE_EQ(dialog->options().width, f.window.root()->width() * 0.9);
    auto* editor = dialog->findChild<IndicatorCodeEditorPanel*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->versionField()->text(), "1.0");
    EXPECT_FALSE(editor->nameField()->isValid()) << "a blank name is flagged";
    // A name made only of spaces counts as no name.
    editor->nameField()->setText(QStringLiteral("   "));
    editor->authorField()->setText(QStringLiteral("me"));

    test::click(dialog->closeButton());
    test::answer(f, "No");
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isClosed()) << "No keeps the editor open";
    EXPECT_EQ(editor->authorField()->text(), "me");

    // Yes closes without adding anything: the catalogue and the shown rows keep their count.
    test::click(dialog->closeButton());
    test::answer(f, "Yes");
    ASSERT_TRUE(test::pumpUntil([&] { return creating->done; }));
    EXPECT_EQ(f.indicators.indicators().size(), before);
    EXPECT_EQ(f.shownRows().size(), before);
}

TEST(IndicatorCodeEditor, AClosingThatSavesPutsTheEditsIntoTheCataloguesObject) {
    IndicatorViewsFixture f;
    const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
    IndicatorCodeEditorPanel* editor = showEditor(f, mine);
    // The surrounding spaces are trimmed on saving, which gives "Renamed".
    editor->nameField()->setText(QStringLiteral(" Renamed "));
    editor->codeView()->setText(kTwoDeclarations);
    editor->categoriesEditor()->select(QStringLiteral("volatility"));
    EXPECT_TRUE(mine->categories.isEmpty()) << "the editor works on a copy";
    // Compiling fills the copy's properties, which the save then carries to the catalogue.
    editor->compile();
    auto closing = test::startTask(editor->onClose());
    ASSERT_TRUE(test::pumpUntil([&] { return closing->done; }));
    EXPECT_TRUE(closing->get());
    EXPECT_EQ(mine->name, "Renamed");
    EXPECT_EQ(mine->code, kTwoDeclarations);
    EXPECT_EQ(mine->categories, QStringList{"volatility"});
    ASSERT_EQ(mine->properties.size(), 2u);
    EXPECT_EQ(mine->properties[0]->name, "Period");
    // The stored per-user indicators object holds the new name.
    const auto stored = f.local.readObject(QStringLiteral("user-1"), LocalStorageType::perUser, QStringLiteral("indicators"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains("Renamed"));
}

TEST(IndicatorCodeEditor, QuittingWithoutSavingKeepsTheCatalogueCodeAndFile) {
    IndicatorViewsFixture f;
    const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
    const QString code = mine->code;
    const auto file = f.local.readObject(QStringLiteral("user-1"), LocalStorageType::perUser, QStringLiteral("indicators"));
    ASSERT_TRUE(file);
    IndicatorCodeEditorPanel* editor = showEditor(f, mine);
    // The edits and the compile change only the copy; Yes to the question quits without saving.
    editor->codeView()->setText(kTwoDeclarations);
    editor->authorField()->setText(QString());
    editor->compile();
    auto closing = test::startTask(editor->onClose());
    test::answer(f, "Yes");
    ASSERT_TRUE(test::pumpUntil([&] { return closing->done; }));
    EXPECT_TRUE(closing->get());
    EXPECT_EQ(mine->code, code);
    EXPECT_EQ(mine->author, "me");
    EXPECT_EQ(mine->properties.size(), 0u) << "the compile's declarations stay in the copy";
    // The stored object is the same as before the editor opened.
    EXPECT_EQ(f.local.readObject(QStringLiteral("user-1"), LocalStorageType::perUser, QStringLiteral("indicators")), file);
}

// The store refuses the write: the dialog tells why and asks; the catalogue keeps its code.
TEST(IndicatorCodeEditor, AClosingWhoseSaveFailsShowsTheErrorAndKeepsTheCataloguesCode) {
    IndicatorViewsFixture f;
    const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
    const QString code = mine->code;
    // Replacing the indicators folder with a plain file makes the store's write fail.
    const QString folder = QDir(f.home.path()).filePath(QStringLiteral("local/indicators"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);  // a file where the folder would be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    IndicatorCodeEditorPanel* editor = showEditor(f, mine);
    editor->nameField()->setText(QStringLiteral("Renamed"));
    editor->codeView()->setText(kTwoDeclarations);
    auto closing = test::startTask(editor->onClose());
    ExtendedDialog* question = f.window.openDialog();
    ASSERT_TRUE(question);
    QStringList shown;
    for (TextView* view : question->findChildren<TextView*>()) shown << view->text();
    // The question shows the write error after the prompt.
    EXPECT_TRUE(shown.join(u'|').contains(QStringLiteral("The indicator could not be saved. Do you want to quit without "
                                                         "saving?\n\nUnable to write")))
        << shown.join(u'|').toStdString();
    ASSERT_FALSE(editor->consoleLines().empty());
    // The same error is also printed to the console as an error line.
    EXPECT_TRUE(editor->consoleLines().back().error);
    EXPECT_TRUE(editor->consoleLines().back().text.contains(QStringLiteral("Unable to write")))
        << editor->consoleLines().back().text.toStdString();
    EXPECT_EQ(mine->code, code);
    EXPECT_EQ(mine->name, "Mine");
    test::answer(f, "No");
    ASSERT_TRUE(test::pumpUntil([&] { return closing->done; }));
    EXPECT_FALSE(closing->get()) << "No keeps the editor open";
    EXPECT_EQ(editor->codeView()->text(), kTwoDeclarations) << "with what was typed";

    // Once the store takes it again, closing saves.
    ASSERT_TRUE(QFile::remove(folder));
    auto again = test::startTask(editor->onClose());
    ASSERT_TRUE(test::pumpUntil([&] { return again->done; }));
    EXPECT_TRUE(again->get());
    EXPECT_EQ(mine->code, kTwoDeclarations);
}

TEST(IndicatorCodeEditor, ABuiltInOpensReadOnlyAndSavesNothing) {
    IndicatorViewsFixture f;
    const IndicatorPtr sma = f.named(QStringLiteral("SMA - Simple Moving Average"));
    const QString code = sma->code;
    IndicatorCodeEditorPanel* editor = showEditor(f, sma);
    // A built-in opens read-only, and selecting a category on it changes nothing.
    EXPECT_TRUE(editor->codeView()->isReadOnly());
    EXPECT_FALSE(editor->nameField()->options().isEditable);
    editor->categoriesEditor()->select(QStringLiteral("volume"));
    EXPECT_FALSE(editor->categoriesEditor()->tags().contains("volume"));
    editor->compile();
    // Compiling a built-in still reports success.
    EXPECT_EQ(consoleTexts(*editor), QStringList{"Compilation completed."});
    auto closing = test::startTask(editor->onClose());
    ASSERT_TRUE(closing->done) << "nothing is asked";
    EXPECT_TRUE(closing->get());
    EXPECT_EQ(sma->code, code);
    // Nothing was written to local storage.
    EXPECT_TRUE(f.local.findObjects().empty());
}

// The editor with highlighted code and console lines, for review.
TEST(IndicatorCodeEditorScreenshot, DarkAndLight) {
    for (bool dark : {true, false}) {
        // Runs once for each theme, in a window of 1100 by 640.
        IndicatorViewsFixture f(dark, AppLocalizations::english(), QSize(1100, 640));
        const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("My trend"), {"technical"});
        mine->code = kTwoDeclarations + QStringLiteral("sendMessage('drawLine', {points: []}); // \"text\"\n");
        auto shown = test::startTask(showIndicatorCodeEditor(f.services, mine));
        ExtendedDialog* dialog = f.window.openDialog();
        ASSERT_TRUE(dialog);
        auto* editor = dialog->findChild<IndicatorCodeEditorPanel*>();
        // A failed compile followed by a good one leaves both error and success lines in the
        // console for the screenshot.
        editor->codeView()->setText(kFaulty + mine->code);
        editor->compile();
        editor->codeView()->setText(mine->code);
        editor->compile();
        QApplication::processEvents();
        f.window.screenshot(dialog, dark ? QStringLiteral("indicator_editor_dark.png")
                                         : QStringLiteral("indicator_editor_light.png"));
        // Dismissing the dialog ends the task that showed it.
        dialog->dismiss();
        ASSERT_TRUE(test::pumpUntil([&] { return shown->done; }));
    }
}

}  // namespace
}  // namespace zt
