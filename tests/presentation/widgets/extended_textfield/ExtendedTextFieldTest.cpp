/*
 * Drives ExtendedTextField widgets on a shown window with real key clicks, pastes and focus
 * changes, and checks the results. It covers character filtering by numeric formatters, validation
 * messages and border looks, submit and change callbacks, obscured and read-only fields, sizes,
 * and screenshots. FieldColumn stacks fields in a level3 PanelTheme inside a ScopedWindow. Fields
 * are added with add() before show(), which appends the focus target and a stretch and then waits
 * for the window to be exposed. realFormatter builds a double formatter whose optional min, max
 * and step are passed through as given.
 */
#include "presentation/PresentationFakes.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Shown fields in a column at level3, with a plain widget to move the focus to.
struct FieldColumn {
    explicit FieldColumn(bool dark = true, const AppLocalizations& texts = AppLocalizations::english())
        : window(dark, texts) {
        column = new QWidget();
        layout = new QVBoxLayout(column);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(6);
        elsewhere = new QLineEdit();
        auto* panel = new PanelTheme(PanelThemeLevel::level3, column);
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
    }
    // Fields must be added before show(), because show() appends `elsewhere` and the stretch after
    // them; a field added later would sit below the stretch.
    ExtendedTextField* add(std::optional<QString> text, LocalizedText label, ExtendedTextFieldOptions options = {}) {
        auto* field = new ExtendedTextField(std::move(text), std::move(label), std::move(options));
        layout->addWidget(field);
        return field;
    }
    // ASSERT_TRUE in a void helper returns only from this helper on failure, so the calling test
    // keeps running and reports its own failures too.
    void show() {
        layout->addWidget(elsewhere);
        layout->addStretch(1);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }
    ScopedWindow window;
    QWidget* column;
    QVBoxLayout* layout;
    QLineEdit* elsewhere;
};

std::shared_ptr<const ExtendedTextFieldFormatter> realFormatter(std::optional<double> min = {},
                                                                std::optional<double> max = {},
                                                                std::optional<double> step = {}) {
    return std::make_shared<ExtendedTextFieldFormatterDouble>(min, max, step);
}

}  // namespace

// Price has min 0, so typing "-1,5e3x" drops the minus, comma, "e" and "x" one by one and leaves
// "153"; Offset has min -10 so it keeps a minus.
TEST(ExtendedTextField, TypedAndPastedTextIsFilteredCharacterByCharacter) {
    FieldColumn column;
    auto* price = column.add("", "Price", {.formatter = realFormatter(0)});
    auto* offset = column.add("", "Offset", {.formatter = realFormatter(-10)});
    column.show();

    price->lineEdit()->setFocus();
    QTest::keyClicks(price->lineEdit(), "-1,5e3x");
    EXPECT_EQ(price->text(), QStringLiteral("153"));

    // A paste keeps the allowed characters of the pasted text, in place.
    price->lineEdit()->setCursorPosition(1);
    // The cursor sits between "1" and "53"; of "a.2," only ".2" is kept and inserted there, giving
    // "1.253" with the cursor after the two inserted characters at 3.
    QApplication::clipboard()->setText(QStringLiteral("a.2,"));
    price->lineEdit()->paste();
    EXPECT_EQ(price->text(), QStringLiteral("1.253"));
    EXPECT_EQ(price->lineEdit()->cursorPosition(), 3);

    // With a negative min the minus stays; a lone minus is reported.
    offset->lineEdit()->setFocus();
    QTest::keyClicks(offset->lineEdit(), "-");
    EXPECT_EQ(offset->text(), QStringLiteral("-"));
    EXPECT_EQ(offset->validationMessage(), QStringLiteral("Invalid numeric value"));
    // Appending "2.5" gives "-2.5", a number inside the min of -10, so the field turns valid.
    QTest::keyClicks(offset->lineEdit(), "2.5");
    EXPECT_TRUE(offset->isValid());
}

// 0.35 is not a multiple of the 0.1 step, so the field starts invalid; the lambdas capture the
// lists by reference and collect every reported text.
TEST(ExtendedTextField, EnterOnAnInvalidTextCallsNothingAFixedTextSubmitsOnce) {
    FieldColumn column;
    QStringList submitted, changed;
    auto* field = column.add("0.35", "Step",
                             {.formatter = realFormatter({}, {}, 0.1),
                              .onSubmitted = [&](const QString& t) { submitted << t; },
                              .onChanged = [&](const QString& t) { changed << t; }});
    column.show();
    const PanelThemeRegistry& registry = column.window.scope->theme()->registry();

    // Invalid: red borders of 2 px in both looks; nothing submitted.
    EXPECT_EQ(field->validationMessage(), QStringLiteral("Must be a multiple of 0.1"));
    EXPECT_EQ(field->borderColor(), QColor::fromRgba(ExtendedTextField::errorColor));
    // While invalid, borderWidth gives 2 for both arguments; once valid, only borderWidth(true)
    // stays 2 and borderWidth(false) drops to 1.
    EXPECT_EQ(field->borderWidth(false), 2);
    EXPECT_EQ(field->borderWidth(true), 2);
    field->lineEdit()->setFocus();
    // Return on an invalid text must not reach onSubmitted.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(submitted.isEmpty());
    // The initial text set by code is no change.
    EXPECT_TRUE(changed.isEmpty());

    // Every edit reports its text, acceptable or not.
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    // Backspace removes the trailing "5"; "0.3" is a multiple of 0.1, so the border takes the
    // level1 hover color of the theme registry.
    EXPECT_EQ(changed, QStringList{"0.3"});
    EXPECT_TRUE(field->isValid());
    EXPECT_EQ(field->borderColor(), toQColor(registry.level1().hover.color()));
    EXPECT_EQ(field->borderWidth(false), 1);
    EXPECT_EQ(field->borderWidth(true), 2);

    // Leaving the field submits the fixed text once.
    column.elsewhere->setFocus();
    EXPECT_EQ(submitted, QStringList{"0.3"});
    // Focusing `elsewhere` again causes no second focus loss in the field, so the list still holds
    // one entry.
    column.elsewhere->setFocus();
    EXPECT_EQ(submitted, QStringList{"0.3"});
}

TEST(ExtendedTextField, TextSetByCodeIsFilteredAndExponentsBecomePlainDecimals) {
    FieldColumn column;
    // The int formatter filters the initial text too: "12ab3" is shown as "123".
    auto* count = column.add("12ab3", "Count", {.formatter = std::make_shared<ExtendedTextFieldFormatterInt>()});
    auto* tiny = column.add(std::nullopt, "Tiny", {.formatter = realFormatter()});
    auto* name = column.add("1e-7", "Name");
    column.show();

    EXPECT_EQ(count->text(), QStringLiteral("123"));
    tiny->setText(QStringLiteral("1e-7"));
    // The double formatter rewrites the exponent form "1e-7" as the plain decimal "0.0000001",
    // which still validates.
    EXPECT_EQ(tiny->text(), QStringLiteral("0.0000001"));
    EXPECT_TRUE(tiny->isValid());
    // Without a numeric formatter the text is kept as given.
    EXPECT_EQ(name->text(), QStringLiteral("1e-7"));
    // Code writing the line edit directly is filtered too.
    count->lineEdit()->setText(QStringLiteral("4x5"));
    EXPECT_EQ(count->text(), QStringLiteral("45"));
}

TEST(ExtendedTextField, AZeroStepShowsTheFieldInvalidAndIsLoggedOnce) {
    // TempSupportFolder lets the test read the log through logText().
    TempSupportFolder folder;
    FieldColumn column;
    int submits = 0;
    auto* field = column.add("1", "Broken", {.formatter = realFormatter({}, {}, 0.0),
                                             .onSubmitted = [&](const QString&) { ++submits; }});
    column.show();
    field->lineEdit()->setFocus();
    // The step of zero is checked at construction, after each of the two keys and again on Return,
    // yet the message must be logged only once.
    QTest::keyClicks(field->lineEdit(), "23");
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);

    EXPECT_FALSE(field->isValid());
    EXPECT_EQ(field->validationMessage(), QStringLiteral("The factor cannot be zero"));
    EXPECT_EQ(field->borderColor(), QColor::fromRgba(ExtendedTextField::errorColor));
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(folder.logText().count(QStringLiteral("The factor cannot be zero")), 1);
}

TEST(ExtendedTextField, ObscuredReadOnlyAndSizes) {
    FieldColumn column;
    auto* secret = column.add("", "Password", {.obscureText = true});
    auto* fixed = column.add("42", "Fixed", {.isEditable = false});
    auto* small = column.add("", "Small", {.size = ExtendedTextFieldSize::small});
    column.show();

    secret->lineEdit()->setFocus();
    // text() returns the typed characters while displayText() shows one bullet (U+2022) for each
    // of the seven characters.
    QTest::keyClicks(secret->lineEdit(), "hunter2");
    EXPECT_EQ(secret->text(), QStringLiteral("hunter2"));
    EXPECT_EQ(secret->lineEdit()->displayText(), QString(7, QChar(0x2022)));

    // Read only: shown through the disabling wrapper, taking no input.
    EXPECT_TRUE(fixed->disableWrapper()->isDisabled());
    fixed->lineEdit()->setFocus();
    QTest::keyClicks(fixed->lineEdit(), "7");
    EXPECT_EQ(fixed->text(), QStringLiteral("42"));

    // The default size gives a height of 23 and the small size 17; the small field is still no
    // narrower than minimumWidth.
    EXPECT_EQ(secret->height(), 23);
    EXPECT_EQ(small->height(), 17);
    EXPECT_GE(small->width(), static_cast<int>(ExtendedTextField::minimumWidth));
}

TEST(ExtendedTextField, Screenshots) {
    // Four runs, dark and light times English and French, each saving
    // text_fields_<look>_<language>.png to screenshotFolder() after resizing to 260 by 240.
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            FieldColumn column(dark, *texts);
            column.add(std::nullopt, TextId::layoutName);
            column.add("0.35", "Step 0.1", {.formatter = realFormatter({}, {}, 0.1)});
            column.add("125.50", "Price", {.formatter = realFormatter(0), .suffixIcon = Icons::close});
            column.add("secret", "Password", {.obscureText = true});
            column.add("42", "Fixed", {.isEditable = false});
            column.add("", TextId::enterYourCategories, {.size = ExtendedTextFieldSize::small});
            column.window.scope->resize(260, 240);
            column.show();
            const QString name = QStringLiteral("text_fields_%1_%2.png").arg(dark ? "dark" : "light", texts->languageCode());
            EXPECT_TRUE(column.window.scope->grab().save(screenshotFolder() + QLatin1Char('/') + name));
        }
    }
}
