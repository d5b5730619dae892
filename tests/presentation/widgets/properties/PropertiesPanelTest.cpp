#include "presentation/widgets/properties/PropertiesPanel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "models/addin/dynamic/PropertyValues.h"
#include "presentation/PresentationFakes.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"

namespace zt {
namespace {

// Counts the property-change announcements.
class CountingSink final : public RepositoryEventSink {
public:
    int changes = 0;
    void post(RepositoryEvent event) override { changes += event.type == RepositoryEventType::propertyChanged; }
};

struct PanelFixture {
    PanelFixture() : window(true, AppLocalizations::english()) {
        object.addProperty("Source", std::make_shared<OptionsValue>("close", QStringList{"open", "close"}), "settings", "");
        object.addProperty("Length", std::make_shared<IntValue>(14, 1, 200), "settings", "");
        object.addProperty("Factor", std::make_shared<DoubleValue>(2.0, 0.5, 4.0), "settings", "");
        object.addProperty("Filled", std::make_shared<BoolValue>(false), "style", "");
        object.addProperty("Colour", std::make_shared<RGBAColorValue>(Color::fromArgb32(0xFF2196F3)), "style", "");
        object.addProperty("Line", std::make_shared<BorderValue>(1, Color::fromArgb32(0xFFFFFFFF)), "style", "");
        object.setEventSink(sink);
    }
    DynamicObject object;
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    test::ScopedWindow window;
};

TEST(PropertiesPanel, OneEditorPerPropertyByKindAndEachEditWritesAndAnnounces) {
    PanelFixture f;
    auto* panel = new PropertiesPanel(f.object);
    f.window.scope->setContent(panel);
    f.window.show();
    ASSERT_EQ(panel->editors().size(), 6u);
    EXPECT_TRUE(qobject_cast<QComboBox*>(panel->editorOf("Source")));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(panel->editorOf("Filled")));
    EXPECT_TRUE(qobject_cast<FastColorPicker*>(panel->editorOf("Colour")));
    EXPECT_TRUE(panel->editorOf("Line")->findChild<ExtendedTextField*>());

    qobject_cast<QComboBox*>(panel->editorOf("Source"))->setCurrentText("open");
    EXPECT_EQ(f.object.findValue<OptionsValue>("Source")->value, "open");
    qobject_cast<QCheckBox*>(panel->editorOf("Filled"))->setChecked(true);
    EXPECT_TRUE(f.object.findValue<BoolValue>("Filled")->value);
    auto* length = qobject_cast<ExtendedTextField*>(panel->editorOf("Length"));
    length->setText("30");
    length->submit();
    EXPECT_EQ(f.object.findValue<IntValue>("Length")->number, 30);
    EXPECT_EQ(f.sink->changes, 3);

    // A number outside the bounds is refused and writes nothing.
    length->setText("500");
    length->submit();
    EXPECT_EQ(f.object.findValue<IntValue>("Length")->number, 30);
    auto* factor = qobject_cast<ExtendedTextField*>(panel->editorOf("Factor"));
    factor->setText("2.5");
    factor->submit();
    EXPECT_DOUBLE_EQ(f.object.findValue<DoubleValue>("Factor")->number, 2.5);
    EXPECT_EQ(f.sink->changes, 4);
}

TEST(PropertiesPanel, AGroupShowsOnlyItsProperties) {
    PanelFixture f;
    PropertiesPanel panel(f.object, QStringLiteral("style"));
    ASSERT_EQ(panel.editors().size(), 3u);
    EXPECT_EQ(panel.editors().front().first->name, "Filled");
}

}  // namespace
}  // namespace zt
