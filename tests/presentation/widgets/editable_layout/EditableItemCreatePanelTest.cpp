/*
 * Tests the panel that shows one toggleable entry per factory key and adds items through a
 * callback. A recording factory supplies three keys and logs every key it is asked to build. With
 * that log the test checks three things: the add button with nothing chosen only calls the close
 * callback and builds nothing; a chosen entry stays toggled and builds a fresh item on every add;
 * and the choice survives a rebuild.
 */
#include "presentation/widgets/editable_layout/EditableItemCreatePanel.h"

#include <gtest/gtest.h>

#include "presentation/PresentationFakes.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/editable_layout/EditableLayoutTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// Factory whose three keys become three entries. Each create call appends its key to created and
// returns a 2 x 2 item typed with that key, so the add callback can report which entry was chosen.
class RecordingFactory : public EditableLayoutItemFactory {
public:
    QStringList getKeys() const override { return {"Alpha", "Beta", "Gamma"}; }
    EditableLayoutItemPtr createEditableLayoutItem(const QString& key) const override {
        created << key;
        auto item = gridItem(0, 0, 2, 2);
        item->type = key;
        return item;
    }
    // Mutable because createEditableLayoutItem is const. It stays empty until a create call, which
    // is how the test proves that an add with no choice built nothing.
    mutable QStringList created;
};

}  // namespace

TEST(EditableItemCreatePanel, AddWithoutAChoiceOnlyClosesAndAChoiceStaysForTheNextAdd) {
    ScopedWindow window(true, AppLocalizations::english());
    auto factory = std::make_shared<RecordingFactory>();
    std::vector<QString> added;
    int closes = 0;
    auto* panel = new EditableItemCreatePanel(
        factory, [&](EditableLayoutItemPtr item) { added.push_back(item->type); }, [&] { ++closes; });
    window.scope->setContent(panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    ASSERT_EQ(panel->entries().size(), 3u);
    for (ClickableItem* entry : panel->entries()) EXPECT_FALSE(entry->isToggled()) << "nothing is chosen at first";

    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(factory->created.isEmpty());

    // Entry 1 is the second key, "Beta", so each later add should build and report "Beta".
    QTest::mouseClick(panel->entries()[1], Qt::LeftButton);
    EXPECT_TRUE(panel->entries()[1]->isToggled());
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_EQ(added, (std::vector<QString>{"Beta", "Beta"}));
    EXPECT_EQ(closes, 1) << "the panel never closes itself";

    // The choice is kept by name across a rebuild.
    panel->rebuild();
    EXPECT_TRUE(panel->entries()[1]->isToggled());
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 2);
}
