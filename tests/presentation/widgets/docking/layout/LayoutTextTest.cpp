/*
 * Checks the layout text in both directions. stringify writes a header with the version and the
 * area count followed by numbered areas, and buildFromLayout reads such text back through a
 * builder. A worked example and a tree with awkward ids must round-trip exactly. Other tests show
 * how empty, lenient and out-of-range numbers are read, and that each malformed or over-limit text
 * raises its own error while leaving the controller's tree and items untouched. The last shows
 * that the writer refuses a parent whose children lie in no layout.
 */
#include <gtest/gtest.h>

#include "DockingTestSupport.h"
#include "presentation/widgets/docking/layout/LayoutFactory.h"
#include "presentation/widgets/docking/layout/LayoutStringify.h"

namespace zt {
namespace {

using namespace docking_test;

// The host's side of reading: areas as the defaults make them, each built id recorded.
class RecordingBuilder : public LayoutParserMixin, public AreaBuilderMixin {
public:
    DockingItemPtr buildDockingItem(const AreaValues& values, bool maximized) override {
        built << (values.id ? values.id->toString() : QStringLiteral("<none>"));
        return AreaBuilderMixin::buildDockingItem(values, maximized);
    }
    // Logs the tabs id and its selected index. The children arrive already built, so an item's
    // entry comes before that of its tabs.
    DockingTabsPtr buildDockingTabs(std::vector<DockingItemPtr> children, const AreaValues& values, bool maximized,
                                    int selectedIndex) override {
        built << QStringLiteral("tabs %1 shows %2").arg(values.id ? values.id->toString() : QString()).arg(selectedIndex);
        return AreaBuilderMixin::buildDockingTabs(std::move(children), values, maximized, selectedIndex);
    }
    // Only items and tabs are logged, since rows and columns are not overridden.
    QStringList built;
};

// V1:5: gives the version and the area count. Each area is its number, then its kind letter, id
// length, id, weight, size, min and max. Tabs add the maximized flag and the selected index before
// their child numbers, and items end with the flag. The id length counts UTF-16 units: "area id:
// 321" and "trading_tabs" are each 12.
const QString workedExample = QStringLiteral(
    "V1:5:1(R;12;area id: 321;1.0;;;;2,3),2(I;5;tools;;105.0;100.0;;F),3(T;12;trading_tabs;1.0;;;;F;1;4,5),"
    "4(I;10;watch_list;;350.0;100.0;;F),5(I;6;orders;2.5;;;800.0;F)");

TEST(LayoutText, TheWorkedExampleWritesItsTextAndReadsBackEqual) {
    DockingController controller;
    // The same values as the text: watch_list has size 350 and minimum 100, and orders has weight
    // 2.5 and maximum 800.
    auto tabs = DockingTabs::create({item(QStringLiteral("watch_list"), {.size = 350, .min = 100}),
                                     item(QStringLiteral("orders"), {.flex = 2.5, .max = 800})},
                                    {.id = QStringLiteral("trading_tabs"), .selectedIndex = 1, .flex = 1.0});
    // An automatic id of 321 is written as the 12-character id "area id: 321".
    controller.buildFromRoot(DockingRow::create({item(QStringLiteral("tools"), {.size = 105, .min = 100}), tabs},
                                                {.id = DockingId::automatic(321)}));
    EXPECT_EQ(controller.stringify(LayoutParserMixin()), workedExample);

    RecordingBuilder builder;
    DockingController read;
    // The builder serves both as the area builder and as the parser settings.
    read.buildFromLayout(builder, workedExample, builder);
    // Items are built before the tabs holding them, and the row is not logged.
    EXPECT_EQ(builder.built, (QStringList{QStringLiteral("tools"), QStringLiteral("watch_list"), QStringLiteral("orders"),
                                          QStringLiteral("tabs trading_tabs shows 1")}));
    // An automatic id, once written, reads back as a plain id with the same text, so the round
    // trip is not automatic.
    EXPECT_EQ(read.root()->id(), DockingId(QStringLiteral("area id: 321")));
    EXPECT_FALSE(read.root()->id().isAutomatic());
    EXPECT_EQ(read.stringify(builder), workedExample);
}

// The ids are the separators themselves and a surrogate pair. The values are a weight of 0 and of
// a third, a tiny minimum, the largest length, a selected index of 5 with two tabs, and a
// maximized item. The id length prefix lets the reader take any characters as the id.
TEST(LayoutText, ATreeOfEveryKindRoundTripsByteForByte) {
    DockingController controller;
    auto tabs = DockingTabs::create({item(QStringLiteral(")"), {.maximized = true, .min = 1e-7}),
                                     item(QStringLiteral("a\U0001F600"), {.size = 16777215})},
                                    {.id = QStringLiteral("t,1"), .selectedIndex = 5, .flex = 1.0 / 3});
    auto column = DockingColumn::create({item(QStringLiteral(",")), tabs}, {.id = QStringLiteral("c"), .size = 300, .max = 900});
    controller.buildFromRoot(DockingRow::create({item(QStringLiteral(";"), {.flex = 0, .max = 0}), column},
                                                {.id = QStringLiteral("r"), .min = 0}));
    const QString text = controller.stringify(LayoutParserMixin());
    // A third is written with six significant digits as 0.333333 and 1e-7 in exponent form, while
    // whole values gain ".0". The row, given only a minimum of 0, is written with weight 1.0.
    EXPECT_EQ(text, QStringLiteral("V1:7:1(R;1;r;1.0;;0.0;;2,3),2(I;1;;;0.0;;;0.0;F),3(C;1;c;;300.0;;900.0;4,5),"
                                   "4(I;1;,;1.0;;;;F),5(T;3;t,1;0.333333;;;;F;5;6,7),6(I;1;);1.0;;1e-7;;T),"
                                   "7(I;3;a\U0001F600;;16777215.0;;;F)"));
    RecordingBuilder builder;
    DockingController read;
    read.buildFromLayout(builder, text, builder);
    // Rewriting must give the same text even though 0.333333 is no longer exactly a third.
    EXPECT_EQ(read.stringify(builder), text);
    EXPECT_EQ(read.maximizedArea()->area().id(), DockingId(QStringLiteral(")")));
}

TEST(LayoutText, EmptyLayoutsLenientNumbersAndUnnamedAreas) {
    RecordingBuilder builder;
    DockingController controller;
    // "V1:0:" is the empty layout. The root becomes null and writing gives the same text back.
    controller.buildFromLayout(builder, QStringLiteral("V1:0:"), builder);
    EXPECT_EQ(controller.root(), nullptr);
    EXPECT_EQ(controller.stringify(builder), QStringLiteral("V1:0:"));

    // Numbers without a fraction or with a trailing zero are accepted: 1, 2.50, 0 and 7.
    controller.buildFromLayout(builder, QStringLiteral("V1:4:1(R;0;;1;;;;2,4),2(I;1;a;2.50;;0;;F),3(I;1;x;;;;;F),4(I;1;b;;7;;;F)"), builder);
    EXPECT_EQ(builder.built, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));  // 3 is named by no parent
    EXPECT_EQ(shape(controller.root()), QStringLiteral("R(a,b)"));
    EXPECT_TRUE(controller.root()->id().isAutomatic());  // the empty id text gives a new automatic id
    // Writing renumbers the areas, so b becomes 3, and normalizes the numbers to 2.5, 0.0 and 7.0.
    EXPECT_TRUE(controller.stringify(builder).endsWith(QStringLiteral("2(I;1;a;2.5;;0.0;;F),3(I;1;b;;7.0;;;F)")));
}

// Lengths past the largest widget, as a damaged or hand-made text may hold them, are brought
// back to it; the text written again holds the values read.
TEST(LayoutText, PaneValuesPastTheirRangeAreBroughtBackIntoIt) {
    // read is the value expected after reading. 1e308 and 99999999 are brought down to
    // maxPaneLength, while 16777214.5, just below it, is kept exactly.
    const struct {
        const char* value;
        std::optional<double> read;
    } cases[] = {
        {"1e308", maxPaneLength},
        {"99999999", maxPaneLength},
        {"16777214.5", 16777214.5},
    };
    RecordingBuilder builder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The value as the size, the minimum and the maximum of an item, and as a row's weight.
        const QString value = QString::fromLatin1(c.value);
        // Area 1 holds the row's weight; area 2 holds the item's size, min and max.
        const QString text = QStringLiteral("V1:3:1(R;1;r;%1;;;;2,3),2(I;1;a;;%1;%1;%1;F),3(I;1;b;1.0;;;;F)").arg(value);
        DockingController controller;
        controller.buildFromLayout(builder, text, builder);
        const auto row = controller.root();
        const auto a = controller.findDockingItem(QStringLiteral("a"));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->min(), c.read);
        EXPECT_EQ(a->max(), c.read);
        EXPECT_EQ(a->size(), c.read);
        // An item read with a size has no weight. Every case here has a read value, so the 1.0
        // branch is not reached.
        EXPECT_EQ(a->flex(), c.read ? std::nullopt : std::optional<double>(1.0));
        // The row's weight is brought back to the same bound as the lengths, so 1e308 reads as
        // maxPaneLength.
        EXPECT_EQ(row->flex(), c.read.value_or(1.0));
        const QString written = controller.stringify(builder);
        DockingController again;
        again.buildFromLayout(builder, written, builder);
        // Writing, reading and writing again must agree, so the brought-back values stay stable.
        EXPECT_EQ(again.stringify(builder), written);
    }
    DockingController controller;
    controller.buildFromLayout(builder, QStringLiteral("V1:1:1(I;1;a;;1e308;;;F)"), builder);
    // maxPaneLength is written as 16777215.0.
    EXPECT_EQ(controller.stringify(builder), QStringLiteral("V1:1:1(I;1;a;;16777215.0;;;F)"));
}

// One bad text, the kind of error it must raise ("state" or "argument"), and its exact message.
struct ReadCase {
    QString text;
    QString kind;
    QString message;
};

// Each level adds a parent numbered index with children index+1, the item i<index>, and index+2,
// the next level. The header count is the final index. For example, nested(2) gives V1:5: with
// 1(R…;2,3), 2(I;2;i1…), 3(C…;4,5), 4(I;2;i3…), 5(I;4;last…).
QString nested(int depth) {
    // Rows and columns in turn, each with an item beside the next level.
    QString areas;
    int index = 1;
    for (int level = 0; level < depth; ++level, index += 2) {
        const QString id = QStringLiteral("i") + QString::number(index);
        areas += QString::number(index) + (level % 2 ? QStringLiteral("(C") : QStringLiteral("(R")) + QStringLiteral(";0;;;;;;") +
                 QString::number(index + 1) + u',' + QString::number(index + 2) + QStringLiteral("),") + QString::number(index + 1) +
                 QStringLiteral("(I;") + QString::number(id.size()) + u';' + id + QStringLiteral(";;;;;F),");
    }
    areas += QString::number(index) + QStringLiteral("(I;4;last;;;;;F)");
    return QStringLiteral("V1:") + QString::number(index) + u':' + areas;
}

// Each bad text is read into a controller that already holds a row of kept and other. The read
// must raise the listed error and leave that tree and its items as they were.
TEST(LayoutText, EveryReadingErrorNamesItsFaultAndChangesNothing) {
    const QString state = QStringLiteral("state");
    // The cases follow the reading order: version, area count and its limit of 10000, each area's
    // fields in turn, child numbers, the rules the areas themselves enforce, and the depth and
    // length limits. Only multiple maximized areas raises an argument error; all the others are
    // state errors.
    const ReadCase cases[] = {
        {QStringLiteral("layout"), state, QStringLiteral("Unable to identify layout version.")},
        {QStringLiteral("V2:1:1(I;1;a;;;;;F)"), state, QStringLiteral("Unsupported layout version.")},
        {QStringLiteral("V1"), state, QStringLiteral("Unsupported layout version.")},
        {QStringLiteral("V1:"), state, QStringLiteral("The number of areas could not be identified.")},
        {QStringLiteral("V1:-1:"), state, QStringLiteral("The number of areas could not be identified.")},
        {QStringLiteral("V1:99999999999:"), state, QStringLiteral("The number of areas could not be identified.")},
        {QStringLiteral("V1:10001:"), state, QStringLiteral("The layout has more than 10000 areas.")},
        {QStringLiteral("V1:0:x"), state, QStringLiteral("Unrecognized syntax: x")},
        {QStringLiteral("V1:1:x(I;0;;;;;;F)"), state, QStringLiteral("The area index could not be identified: 1")},
        {QStringLiteral("V1:1:1"), state, QStringLiteral("The area index could not be identified: 1")},
        {QStringLiteral("V1:2:1(R;0;;;;;;2,3),3(I;1;a;;;;;F)"), state, QStringLiteral("Unexpected index: 3")},
        {QStringLiteral("V1:1:1(I"), state, QStringLiteral("The area acronym could not be identified.")},
        {QStringLiteral("V1:1:1(I;x;"), state, QStringLiteral("Error reading area 1. Not found: id length.")},
        {QStringLiteral("V1:1:1(I;99999999999;a"), state, QStringLiteral("Error reading area 1. Not found: id length.")},
        {QStringLiteral("V1:1:1(I;9;ab;"), state, QStringLiteral("Error reading area 1. Not found: id.")},
        {QStringLiteral("V1:1:1(I;1;\U0001F600;;;;;F)"), state, QStringLiteral("Error reading area 1. Not found: id.")},  // half a surrogate pair
        {QStringLiteral("V1:1:1(I;1;a;x;;;;F)"), state, QStringLiteral("Invalid weight.")},
        {QStringLiteral("V1:1:1(I;1;a;;-1;;;F)"), state, QStringLiteral("Invalid size.")},
        {QStringLiteral("V1:1:1(I;1;a;;;nan;;F)"), state, QStringLiteral("Invalid min.")},
        {QStringLiteral("V1:1:1(I;1;a;;;;Infinity;F)"), state, QStringLiteral("Invalid max.")},
        {QStringLiteral("V1:1:1(I;1;a;;;;1e999;F)"), state, QStringLiteral("Invalid max.")},
        {QStringLiteral("V1:1:1(I;1;a;;+1;;;F)"), state, QStringLiteral("Invalid size.")},
        {QStringLiteral("V1:1:1(I;1;a;;;nano;;F)"), state, QStringLiteral("Invalid min.")},
        {QStringLiteral("V1:1:1(I;1;a;;;;--1;F)"), state, QStringLiteral("Invalid max.")},
        {QStringLiteral("V1:1:1(I;1;a;;;;.5;F)"), state, QStringLiteral("Invalid max.")},
        {QStringLiteral("V1:1:1(I;1;a;;;"), state, QStringLiteral("Invalid min.")},
        {QStringLiteral("V1:1:1(I;1;a;;;;;X)"), state, QStringLiteral("Error reading area 1. Not found: maximized.")},
        {QStringLiteral("V1:1:1(I;1;a;;;;;F"), state, QStringLiteral("Error reading area 1. Not found: maximized.")},
        {QStringLiteral("V1:2:1(T;0;;;;;;X;0;2),2(I;1;a;;;;;F)"), state, QStringLiteral("Unrecognized syntax.")},
        {QStringLiteral("V1:2:1(T;0;;;;;;F;-1;2),2(I;1;a;;;;;F)"), state, QStringLiteral("Error reading tabs selectedIndex")},
        {QStringLiteral("V1:1:1(R;0;;;;;;2,3"), state, QStringLiteral("Invalid children indexes.")},
        {QStringLiteral("V1:1:1(R;0;;;;;;)"), state, QStringLiteral("Parent without child.")},
        {QStringLiteral("V1:1:1(R;0;;;;;;2,,3)"), state, QStringLiteral("Invalid index: ")},
        {QStringLiteral("V1:1:1(R;0;;;;;;2,x)"), state, QStringLiteral("Invalid index: x")},
        {QStringLiteral("V1:1:1(Q;1;a;;;;;F)"), state, QStringLiteral("Invalid area acronym: Q")},
        {QStringLiteral("V1:2:1(I;1;a;;;;;F)"), state, QStringLiteral("Insufficient characters.")},
        {QStringLiteral("V1:2:1(I;1;a;;;;;F);2"), state, QStringLiteral("Unrecognized syntax. Area separator not found.")},
        {QStringLiteral("V1:1:1(I;1;a;;;;;F)x"), state, QStringLiteral("Unrecognized syntax: x")},
        {QStringLiteral("V1:3:1(R;0;;;;;;2,9),2(I;1;a;;;;;F),3(I;1;b;;;;;F)"), state, QStringLiteral("Area index not found: 9")},
        // Child numbers of outside texts: a tree, never a loop or a shared area.
        {QStringLiteral("V1:2:1(R;0;;;;;;2),2(R;0;;;;;;1)"), state,
         QStringLiteral("Area 2 names area 1 as a child; a child must come after its parent.")},
        {QStringLiteral("V1:1:1(R;0;;;;;;1)"), state, QStringLiteral("Area 1 names area 1 as a child; a child must come after its parent.")},
        {QStringLiteral("V1:3:1(R;0;;;;;;2,2),2(I;1;a;;;;;F),3(I;1;b;;;;;F)"), state,
         QStringLiteral("Area 2 is named as a child more than once.")},
        {QStringLiteral("V1:4:1(R;0;;;;;;2,3),2(C;0;;;;;;4,3),3(I;1;a;;;;;F),4(I;1;b;;;;;F)"), state,
         QStringLiteral("Area 3 is named as a child more than once.")},
        // What the areas refuse.
        {QStringLiteral("V1:2:1(R;0;;;;;;2),2(I;1;a;;;;;F)"), state, QStringLiteral("Insufficient number of children")},
        {QStringLiteral("V1:1:1(I;1;a;1;2;;;F)"), state, QStringLiteral("A pane cannot have both flex and size.")},
        {QStringLiteral("V1:1:1(I;1;a;;;5;4;F)"), state, QStringLiteral("A pane's max cannot be below its min.")},
        {QStringLiteral("V1:3:1(R;0;;;;;;2,3),2(I;1;a;;;;;F),3(I;1;a;;;;;F)"), state,
         QStringLiteral("The panes of a row or column must have distinct ids: a")},
        {QStringLiteral("V1:4:1(T;0;;;;;;F;0;2),2(R;0;;;;;;3,4),3(I;1;a;;;;;F),4(I;1;b;;;;;F)"), state,
         QStringLiteral("A tabs area can hold only items.")},
        {QStringLiteral("V1:3:1(R;0;;;;;;2,3),2(I;1;a;;;;;T),3(I;1;b;;;;;T)"), QStringLiteral("argument"),
         QStringLiteral("Multiple maximized areas.")},
        // Limits of outside text.
        {nested(64), state, QStringLiteral("The layout is nested deeper than 64 levels.")},
        {QStringLiteral("V1:1:1(I;%1;%2;;;;;F)").arg(1024 * 1024).arg(QString(1024 * 1024, u'x')), state,
         QStringLiteral("The layout text is longer than 1 MB.")},
    };
    RecordingBuilder builder;
    for (const ReadCase& c : cases) {
        // Only the first 120 characters are traced, since the longest case is over a million.
        SCOPED_TRACE(c.text.left(120).toStdString());
        DockingController controller;
        auto kept = item(QStringLiteral("kept"));
        // This tree is in place before the read, so a failed read can be shown to keep it.
        controller.buildFromRoot(DockingRow::create({kept, item(QStringLiteral("other"))}));
        const QString before = controller.stringify(builder);
        const Raised r = raised([&] { controller.buildFromLayout(builder, c.text, builder); });
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(controller.stringify(builder), before);
        // A failed read must not dispose the items of the tree it would have replaced.
        EXPECT_FALSE(kept->disposed());
    }
    // One level less than the limit reads.
    DockingController controller;
    controller.buildFromLayout(builder, nested(63), builder);
    // nested(63) has 63 parents, 63 side items and last, 127 areas in all, and reads without
    // error.
    EXPECT_EQ(controller.layoutAreas().size(), 127u);
}

// A row created outside any controller has children in no layout, so stringify refuses it.
TEST(LayoutText, TheWriterRefusesAChildInNoTree) {
    auto row = DockingRow::create({item(QStringLiteral("a")), item(QStringLiteral("b"))});
    const Raised r = raised([&] { LayoutStringify::stringify({row}, LayoutParserMixin()); });
    EXPECT_EQ(r.message, QStringLiteral("Child does not belong to any layout."));
    // stringifyArea writes a single area's fields without its number or kind: id length, id,
    // weight, and empty size, min and max.
    EXPECT_EQ(LayoutStringify::stringifyArea(*row->children()[0], LayoutParserMixin()), QStringLiteral("1;a;1.0;;;"));
}

}  // namespace
}  // namespace zt
