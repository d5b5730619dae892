/*
 * Checks the tabbed-view theme values. The classic theme's greys must match the grey swatch that
 * Node reports for the material-colors package. Separately built values must compare and hash
 * equal, while any one changed field breaks both. A widget finds its nearest enclosing theme, or
 * else one shared classic value. Replacing a theme with an equal value sends no appearance event,
 * and a changed value reaches only the widgets whose nearest theme it is.
 */
#include "presentation/theming/TabbedViewTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Counts the appearance events that reach it.
class AppearanceProbe : public QWidget {
public:
    using QWidget::QWidget;
    // Number of AppearanceChangeEvent events received; the tests read it as the count of
    // refreshes.
    int refreshes = 0;

protected:
    // Counts before passing the event on, so the widget's normal handling is unchanged.
    bool event(QEvent* e) override {
        if (e->type() == AppearanceChangeEvent::eventType()) ++refreshes;
        return QWidget::event(e);
    }
};

// Turns a "#rrggbb" palette string into opaque ARGB: mid(1) drops the '#', the rest parses as hex,
// and the top byte is forced to 0xFF.
uint32_t greyArgbOf(const QJsonObject& palette, const char* shade) {
    return 0xFF000000u | palette[shade].toString().mid(1).toUInt(nullptr, 16);
}

}  // namespace

TEST(TabbedViewThemes, ClassicGreysAreThoseOfTheMaterialColorsPackage) {
    // Asks Node for the package's grey swatch as JSON; if the run or the parse gives nothing, the
    // object is empty and the assert below stops the test.
    const QByteArray json = runNode({"-e", "process.stdout.write(JSON.stringify(require('material-colors').grey))"});
    const QJsonObject grey = QJsonDocument::fromJson(json).object();
    ASSERT_FALSE(grey.isEmpty());
    const TabbedViewThemeData classic = ClassicTheme::build();
    // The shade keys are the swatch's own names; each colour is compared as ARGB, so alpha counts
    // too.
    EXPECT_EQ(toArgb(classic.tab.decoration.color), greyArgbOf(grey, "50"));
    EXPECT_EQ(toArgb(classic.contentArea.decoration.color), greyArgbOf(grey, "50"));
    EXPECT_EQ(toArgb(classic.tab.highlightedStatus.decoration->color), greyArgbOf(grey, "300"));
    EXPECT_EQ(toArgb(classic.tabsArea.hoverButtonBackground.color), greyArgbOf(grey, "300"));
    EXPECT_EQ(toArgb(classic.tabsArea.disabledButtonColor), greyArgbOf(grey, "400"));
    EXPECT_EQ(toArgb(classic.tab.textStyle.color), greyArgbOf(grey, "900"));
    EXPECT_EQ(toArgb(classic.tabsArea.normalButtonColor), greyArgbOf(grey, "900"));

    // Lines: the selected tab is open at the bottom, the content area at the top.
    EXPECT_TRUE(classic.tab.decoration.border.bottom.isDrawn());
    // The selected tab drops its bottom line and draws a top one, so it opens into the content
    // area, whose top line is off.
    EXPECT_FALSE(classic.tab.selectedStatus.decoration->border.bottom.isDrawn());
    EXPECT_TRUE(classic.tab.selectedStatus.decoration->border.top.isDrawn());
    EXPECT_FALSE(classic.contentArea.decoration.border.top.isDrawn());
    // With the layout placing each tab at the previous x plus width plus gap, a gap of -1 makes
    // neighbouring tabs overlap by one pixel.
    EXPECT_EQ(classic.tabsArea.tabsGap, -1);
    EXPECT_EQ(classic.tabsArea.gapBottomBorder.width, 1);
}

// Equality and hash must agree: two builds from the same swatch are distinct objects that must be
// equal values with equal hashes.
TEST(TabbedViewThemes, ValuesBuiltApartWithEqualFieldsAreEqualWithOneHash) {
    const MaterialColor swatch = MaterialColorGenerator::from(colorFromArgb(0xFF607D8B));
    const TabbedViewThemeData a = DarkTheme::build(swatch), b = DarkTheme::build(swatch);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(ClassicTheme::build(), ClassicTheme::build());
    EXPECT_EQ(ClassicTheme::build().hash(), ClassicTheme::build().hash());

    // One field anywhere, a status theme's included, makes them differ.
    TabbedViewThemeData c = b;
    // A field nested inside a status theme must be seen by both operator== and hash().
    c.tab.highlightedStatus.fontColor = colorFromArgb(0xFF112233);
    EXPECT_NE(a, c);
    EXPECT_NE(a.hash(), c.hash());
    TabbedViewThemeData d = b;
    // A plain number in the tabs area counts as well.
    d.tabsArea.minimalFinalGap = 3;
    EXPECT_NE(a, d);
    EXPECT_NE(a, ClassicTheme::build());
    EXPECT_NE(a.hash(), ClassicTheme::build().hash());

    // The status themes by status; normal tabs take the value's normal status.
    c.normalStatus.fontColor = colorFromArgb(0xFF445566);
    // Selected and highlighted statuses return references into tab, so they are checked by
    // address.
    EXPECT_EQ(&c.getTabThemeFor(TabStatus::selected), &c.tab.selectedStatus);
    EXPECT_EQ(&c.getTabThemeFor(TabStatus::highlighted), &c.tab.highlightedStatus);
    // Normal status resolves to the top-level normalStatus rather than a field under tab, so the
    // colour just set comes back.
    EXPECT_EQ(c.getTabThemeFor(TabStatus::normal).fontColor, colorFromArgb(0xFF445566));
}

// Widgets with no theme above them get the very same classic object, checked by address, and it
// equals a fresh ClassicTheme build.
TEST(TabbedViewThemes, NearestThemeAnswersElseTheSharedClassicAndOnlyAChangeRefreshes) {
    QWidget loneA, loneB;
    EXPECT_EQ(&TabbedViewTheme::of(&loneA), &TabbedViewTheme::of(&loneB));
    EXPECT_EQ(TabbedViewTheme::of(&loneA), ClassicTheme::build());

    const MaterialColor swatch = MaterialColorGenerator::from(colorFromArgb(0xFF607D8B));
    // The outer theme lives on the stack and takes column through setChild; the inner classic
    // theme sits inside column and is the nearest theme of its own children.
    TabbedViewTheme outer(DarkTheme::build(swatch));
    auto* column = new QWidget();
    outer.setChild(column);
    auto* probe = new AppearanceProbe(column);
    auto* inner = new TabbedViewTheme(ClassicTheme::build(), column);
    auto* shielded = new AppearanceProbe(inner);
    // probe's nearest theme is outer; shielded's is inner, which holds the classic value.
    EXPECT_EQ(TabbedViewTheme::of(probe), outer.data());
    EXPECT_EQ(TabbedViewTheme::of(shielded), ClassicTheme::build());

    outer.setData(DarkTheme::build(swatch));  // equal: nothing to redo
    EXPECT_EQ(probe->refreshes, 0);
    TabbedViewThemeData changed = DarkTheme::build(swatch);
    changed.normalStatus.fontColor = colorFromArgb(0xFFFF0000);
    // Only a value that differs sends the event, and probe receives exactly one.
    outer.setData(changed);
    EXPECT_EQ(probe->refreshes, 1);
    EXPECT_EQ(shielded->refreshes, 0);  // its nearest theme did not change
}
