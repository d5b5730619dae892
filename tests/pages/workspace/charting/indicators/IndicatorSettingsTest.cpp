/*
 * Tests the indicator settings dialog and the step that copies an indicator's declared properties
 * into a chart's context. A parsed user script supplies two declarations, and copyDeclarations is
 * checked directly on bare contexts. The dialog tests go through the fixture: it places the script
 * on charts and starts showIndicatorSettings as a task. The test then finds the opened dialog and
 * its properties panel, edits through the panel's editors, and closes it with the close button
 * before waiting for the task to finish.
 */
#include "IndicatorViewsFixture.h"

#include <QAbstractItemView>
#include <QComboBox>

#include "pages/workspace/charting/indicators/IndicatorSettingsPanel.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/properties/PropertiesPanel.h"
#include "services/indicators/PropertiesParser.h"

namespace zt {
namespace {

using test::IndicatorViewsFixture;

// Builds the fixture's script and lets PropertiesParser fill its properties from its code, giving
// the Length and Colour declarations the tests below assert on.
IndicatorPtr declared() {
    IndicatorPtr indicator = test::userScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
    PropertiesParser().parse(*indicator, indicator->code);
    return indicator;
}

TEST(IndicatorSettings, TheFirstOpeningCopiesEveryDeclarationInOrder) {
    const IndicatorPtr indicator = declared();
    ASSERT_EQ(indicator->properties.size(), 2u);
    IndicatorContext context;
    // An empty context takes every declaration, in the order they were declared.
    IndicatorSettingsPanel::copyDeclarations(*indicator, context, nullptr);
    ASSERT_EQ(context.properties.size(), 2u);
    EXPECT_EQ(context.properties[0]->name, "Length");
    EXPECT_EQ(context.properties[1]->name, "Colour");
    // Each copy must be its own object holding its own value object, yet equal in value, so an
    // edit on a chart cannot reach the catalogue's declaration.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(context.properties[i], indicator->properties[i]);
        EXPECT_NE(context.properties[i]->value(), indicator->properties[i]->value());
        EXPECT_TRUE(context.properties[i]->value()->equals(*indicator->properties[i]->value()));
    }
}

TEST(IndicatorSettings, LaterOpeningsKeepTheChartsValuesAndReplaceAPropertyWhoseKindChanged) {
    const IndicatorPtr indicator = declared();
    IndicatorContext context;
    // The stored order is Colour, Length, Removed, with Colour holding an integer although the
    // script now declares it as a colour.
    context.addProperty(QStringLiteral("Colour"), std::make_shared<IntValue>(7), QString(), QString());
    context.addProperty(QStringLiteral("Length"), std::make_shared<IntValue>(30), QString(), QString());
    context.addProperty(QStringLiteral("Removed"), std::make_shared<BoolValue>(true), QString(), QString());
    IndicatorSettingsPanel::copyDeclarations(*indicator, context, nullptr);
    // Three remain: the declared names keep their stored places, Length keeps its chart value 30,
    // and Removed, declared nowhere, is kept as it was.
    ASSERT_EQ(context.properties.size(), 3u);
    // The colour took its declaration's default in its own place; a value of the old kind is gone.
    EXPECT_EQ(context.properties[0]->name, "Colour");
    ASSERT_TRUE(context.properties[0]->valueAs<RGBAColorValue>());
    EXPECT_TRUE(context.properties[0]->value()->equals(*indicator->properties[1]->value()));
    EXPECT_EQ(context.properties[1]->valueAs<IntValue>()->number, 30);
    EXPECT_EQ(context.properties[2]->name, "Removed");
}

TEST(IndicatorSettings, AValueSetOnOneChartChangesNeitherAnotherChartNorTheCatalogue) {
    IndicatorViewsFixture f;
    const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
    f.place(0, mine);
    f.place(1, mine);
    // The task stays pending while the dialog is open, so its done flag is only read after
    // closing.
    auto shown = test::startTask(showIndicatorSettings(f.services, mine));
    ExtendedDialog* dialog = f.window.openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options().width, 350);
    // For a root 620 high this gives a dialog 372 high.
    EXPECT_DOUBLE_EQ(*dialog->options().height, f.window.root()->height() * 0.6);
    auto* panel = dialog->findChild<IndicatorSettingsPanel*>();
    ASSERT_TRUE(panel && panel->propertiesPanel());
    // Chart 0 is the current chart, so the dialog edits its context, and opening has filled that
    // context with the two declarations.
    const IndicatorContextPtr context = f.contextOn(0, *mine);
    ASSERT_EQ(context->properties.size(), 2u);

    auto* length = qobject_cast<ExtendedTextField*>(panel->propertiesPanel()->editorOf(QStringLiteral("Length")));
    ASSERT_TRUE(length);
    EXPECT_EQ(length->text(), "14");
    length->setText(QStringLiteral("30"));
    // Submitting writes the text into the current chart's value only; the second chart's context
    // stays empty and the catalogue indicator keeps its default 14.
    length->submit();
    EXPECT_EQ(context->findValue<IntValue>(QStringLiteral("Length"))->number, 30);
    EXPECT_TRUE(f.contextOn(1, *mine)->properties.empty());
    EXPECT_EQ(mine->findValue<IntValue>(QStringLiteral("Length"))->number, 14);
    f.window.screenshot(dialog, QStringLiteral("indicator_settings_dialog.png"));

    test::click(panel->closeButton());
    ASSERT_TRUE(test::pumpUntil([&] { return shown->done; }));
    EXPECT_EQ(context->findValue<IntValue>(QStringLiteral("Length"))->number, 30) << "closing keeps the edits";
}

// The "Source" box of a dark dialog is dark, of a light one light; a stored choice the options
// no longer hold shows the first option and is logged. Screenshots in French, for review.
TEST(IndicatorSettings, TheOptionBoxFollowsTheThemeAndAMissingChoiceShowsTheFirstOption) {
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Each pass builds its own fixture so the theme and the French texts apply from the start.
        IndicatorViewsFixture f(dark, AppLocalizations::french());
        IndicatorPtr mine = test::userScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
        mine->code += QStringLiteral("const s = Property.options(\"Source\", \"close\", {options: [\"close\", \"open\", \"hl2\"]});\n");
        f.indicators.saveIndicator(mine);
        f.place(0, mine);
        // The stored choice is not one of the three declared options, which opening the dialog
        // must detect and log.
        f.contextOn(0, *mine)->addProperty(
            QStringLiteral("Source"),
            std::make_shared<OptionsValue>(QStringLiteral("typical"), QStringList{"close", "open", "hl2"}), QString(),
            QString());
        auto shown = test::startTask(showIndicatorSettings(f.services, mine));
        ExtendedDialog* dialog = f.window.openDialog();
        ASSERT_TRUE(dialog);
        auto* panel = dialog->findChild<IndicatorSettingsPanel*>();
        ASSERT_TRUE(panel && panel->propertiesPanel());
        auto* box = qobject_cast<QComboBox*>(panel->propertiesPanel()->editorOf(QStringLiteral("Source")));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->currentText(), "close");
        EXPECT_TRUE(f.home.logText().contains(
            QStringLiteral("The choice \"typical\" of Source is not among its options: the first one is shown")));

        // In the dark look the face is under 128 lightness and its text over it, the reverse in
        // the light look; the popup list shares the face colour.
        const QColor face = box->palette().color(QPalette::Button);
        const QColor text = box->palette().color(QPalette::ButtonText);
        EXPECT_EQ(face.lightness() < 128, dark) << face.name().toStdString();
        EXPECT_EQ(text.lightness() > 128, dark) << text.name().toStdString();
        EXPECT_EQ(box->view()->palette().color(QPalette::Base), face);
        // What the box paints: its face in the theme's colour.
        const QImage painted = box->grab().toImage();
        EXPECT_EQ(painted.pixelColor(painted.width() / 3, painted.height() / 2).lightness() < 128, dark);
        f.window.screenshot(dialog, dark ? QStringLiteral("indicator_settings_dark_fr.png")
                                         : QStringLiteral("indicator_settings_light_fr.png"));
        // The popup is opened only to save an image of its list, then hidden before the dialog is
        // closed.
        box->showPopup();
        QApplication::processEvents();
        EXPECT_TRUE(box->view()->window()->grab().save(
            test::screenshotFolder() + (dark ? QStringLiteral("/indicator_settings_options_dark_fr.png")
                                             : QStringLiteral("/indicator_settings_options_light_fr.png"))));
        box->hidePopup();
        test::click(panel->closeButton());
        ASSERT_TRUE(test::pumpUntil([&] { return shown->done; }));
    }
}

// The built-in is never placed on a chart, so the task ends at once without opening a dialog.
TEST(IndicatorSettings, NothingOpensForAnIndicatorOffTheChart) {
    IndicatorViewsFixture f;
    auto shown = test::startTask(showIndicatorSettings(f.services, f.named(QStringLiteral("SMA - Simple Moving Average"))));
    EXPECT_TRUE(shown->done);
}

}  // namespace
}  // namespace zt
