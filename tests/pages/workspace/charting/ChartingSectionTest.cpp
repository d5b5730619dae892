/*
 * Drives a shown charting section through its fixture and checks the docking layout it builds, the
 * layout text it writes, and how chart views and panels live through tab clicks, drops, closings
 * and rebuilds. Most tests compare two readings of the fixture: shape(), a compact tree of
 * columns, rows and tabs, and text(), the stored layout string. Helpers make the text comparable,
 * measure how much of a widget a window really shows, and build layout trees from the section's
 * own items so that a saved text can be planted before refresh(). A test usually calls show()
 * first, then acts, then calls settle() or refresh() before it reads the layout back.
 */
#include <gtest/gtest.h>

#include "pages/workspace/charting/ChartingSectionFixture.h"
#include "pages/workspace/charting/ChartingPanelFactory.h"
#include "support/QtPrinters.h"

#include <QFont>
#include <QRawFont>
#include <QRegularExpression>
#include <set>

#include "core/drawing/IconFonts.h"
#include "pages/workspace/charting/ChartTypeMenu.h"
#include "pages/workspace/charting/ChartingPanel.h"
#include "presentation/widgets/SvgIcon.h"
#include "addin_default/AddInDefault.h"
#include "models/addin/AddInsRepository.h"
#include "pages/workspace/charting/sidepanel/SidePanel.h"
#include "services/drawing/DrawingCommandService.h"
#include "presentation/widgets/tradingwidget/ChartViewFixture.h"
#include "presentation/widgets/docking/internal/widgets/ContentWrapperBase.h"
#include "presentation/widgets/multi_split_view/MultiSplitView.h"

namespace zt {
namespace {

using test::ChartingSectionFixture;

// The layout text with each automatic id and its length written as "#".
QString withoutAutomaticIds(QString text) {
    // The pattern matches digits, a semicolon, "area id: " and more digits, which is how an
    // automatic id is written after its length. The expected text therefore stays fixed however
    // ids are numbered, while named items keep their length, e.g. "5;tools".
    return text.replace(QRegularExpression(QStringLiteral("\\d+;area id: \\d+")), QStringLiteral("#"));
}

// The default layout with the chart views ("C" column, "R" row, "T<selected>" tabs).
const QString defaultShape = QStringLiteral(
    "C(R(tools,T0(%1),T0(watch_list,properties)),T0(brokers,indicators,positions,orders))");

TEST(ChartingSection, FirstStartShowsTheDefaultLayoutAndOneTabClickStoresIt) {
    ChartingSectionFixture f;
    f.show();
    // Before any tab click, the shape comes from the default layout, with the single chart view in
    // the middle tabs.
    EXPECT_EQ(f.shape(), defaultShape.arg("charting_view_v1"));
    EXPECT_EQ(f.text(), QString()) << "nothing is written before the first change";
    // A tab click is the first change, so it makes the section write its layout.
    f.clickTab("charting_view_v1");
    // Each entry ends with the indexes of its children: column 1 holds row 2 and tabs 9, and row 2
    // holds tools 3, tabs 4 and tabs 6. The number just before a tabs entry's children matches the
    // selected tab of the shape, 0 here.
    EXPECT_EQ(withoutAutomaticIds(f.text()),
              "V1:13:1(C;#;1.0;;;;2,9),2(R;#;1.0;;;;3,4,6),3(I;5;tools;;105.0;100.0;;F),"
              "4(T;12;trading_tabs;1.0;;;;F;0;5),5(I;16;charting_view_v1;1.0;;100.0;;F),"
              "6(T;#;;350.0;100.0;;F;0;7,8),7(I;10;watch_list;;350.0;100.0;;F),8(I;10;properties;;350.0;100.0;;F),"
              "9(T;#;;200.0;100.0;;F;0;10,11,12,13),10(I;7;brokers;;200.0;100.0;;F),"
              "11(I;10;indicators;;200.0;100.0;;F),12(I;9;positions;;200.0;100.0;;F),13(I;6;orders;;200.0;100.0;;F)")
        << withoutAutomaticIds(f.text()).toStdString();
    // The click also makes its view current; the id is the item name without the "charting_view_"
    // prefix.
    EXPECT_EQ(f.section->currentChartingViewId(), QStringLiteral("v1"));
    // The tree read back is the same tree.
    EXPECT_EQ(f.shape(), defaultShape.arg("charting_view_v1"));
}

// The part of a widget the window shows, in window coordinates.
QRect shownRect(const QWidget* widget, const QWidget* window) {
    // Starts from the widget's rectangle in window coordinates and intersects it with the
    // rectangle of each ancestor, so a widget clipped by a smaller parent counts only by the part
    // left. For example, a 300 px wide view inside a 200 px parent at the same origin yields 200.
    QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        rect &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    // Clipping to the window's rect also drops whatever lies beyond the window edge.
    return rect & window->rect();
}

// What a drop left on the screen that is wrong: a pane shown shorter than its minimum, or a
// chart too small to use (at least 400 by 200 in a window of 1280 by 800).
QStringList layoutFaults(const test::ChartingSectionFixture& f) {
    QStringList faults;
    QWidget* window = f.window.scope;
    // Each visible split view measures its panes along its own axis: width for horizontal splits,
    // height for the others.
    for (const MultiSplitView* split : f.view->container()->findChildren<MultiSplitView*>()) {
        if (!split->isVisible()) continue;
        const auto& panes = split->controller().panes();
        // Panes and drawn views are paired by index, so the loop stops at the shorter of the two
        // lists.
        for (size_t i = 0; i < panes.size() && i < split->views().size(); ++i) {
            const QRect shown = shownRect(split->views()[i], window);
            const int length = split->axis() == Qt::Horizontal ? shown.width() : shown.height();
            // A pane with no minimum counts as minimum 0, so it is never reported.
            if (length < panes[i].settings.min().value_or(0))
                faults << QStringLiteral("%1 shown %2 px, below its minimum %3")
                              .arg(panes[i].id.toString()).arg(length).arg(*panes[i].settings.min());
        }
    }
    // Chart views are checked by their shown size, after clipping by their parents, rather than by
    // their pane settings.
    for (const ChartingViewPtr& view : f.section->chartingViews) {
        const QString id = QStringLiteral("charting_view_") + view->id();
        const QRect chart = shownRect(f.viewOf(id), window);
        if (chart.width() < 400 || chart.height() < 200)
            faults << QStringLiteral("%1 %2 x %3 px").arg(id).arg(chart.width()).arg(chart.height());
    }
    return faults;
}

// Every panel and chart view dropped on each side of every other area of the default layout,
// with one chart view and with two: each pane keeps its minimum and every chart stays usable.
TEST(ChartingSection, EverySingleDropInTheDefaultLayoutKeepsPanesAtTheirMinimumAndTheChartsUsable) {
    // Every panel of the default layout is dragged; chart views are added to the dragged list in
    // each round.
    const QStringList panels = {"tools", "watch_list", "properties", "brokers", "indicators", "positions", "orders"};
    // The drawn areas of the default layout, each by an item it shows.
    const QStringList targets = {"tools", "charting_view_v1", "watch_list", "brokers"};
    // Each side is paired with a drop point given as fractions of the target's tab content, e.g.
    // left at 12.5% across and halfway down, near that side's edge.
    const std::pair<DropPosition, QPointF> sides[] = {{DropPosition::left, {0.125, 0.5}},
                                                      {DropPosition::right, {0.875, 0.5}},
                                                      {DropPosition::top, {0.5, 0.25}},
                                                      {DropPosition::bottom, {0.5, 0.75}}};
    // Names for the trace, indexed by the numeric value of the DropPosition.
    const char* sideNames[] = {"top", "bottom", "left", "right"};
    // Runs once with one chart view and once with two, so chart views are also dropped beside each
    // other.
    for (int views : {1, 2}) {
        QStringList dragged = panels;
        for (int v = 1; v <= views; ++v) dragged << QStringLiteral("charting_view_v%1").arg(v);
        for (const QString& item : dragged) {
            for (const QString& target : targets) {
                for (const auto& [side, at] : sides) {
                    const QString name = QStringLiteral("%1 views: %2 %3 of %4")
                                             .arg(views).arg(item, sideNames[static_cast<int>(side)], target);
                    SCOPED_TRACE(name.toStdString());
                    // A fresh fixture for each drop keeps every case free of the layout that
                    // earlier drops left behind.
                    ChartingSectionFixture f(views);
                    f.show(QSize(1280, 800));
                    DockingViewBase* view = f.viewOf(target);
                    ASSERT_NE(view, nullptr);
                    // Only a target drawn as a lone DockingItemWidget can be the dragged item
                    // itself.
                    auto* single = dynamic_cast<DockingItemWidget*>(view);
                    if (single && single->item()->id().toString() == item) continue;  // its own bands refuse it
                    ContentWrapperBase* content = view->tabContent();
                    ASSERT_NE(content, nullptr);
                    // The fractions are taken of the tab content's size and mapped into the view,
                    // because dropAt takes view coordinates.
                    const QPoint point = content->mapTo(view, QPoint(static_cast<int>(content->width() * at.x()),
                                                                     static_cast<int>(content->height() * at.y())));
                    // The drop must be accepted, or the layout check below would prove nothing.
                    ASSERT_TRUE(view->dropAt(point, f.view->controller().findDockingItem(item)));
                    // settle() lets the rebuild and the layout finish before anything is measured.
                    f.settle();
                    const QStringList faults = layoutFaults(f);
                    // On failure the message gives the resulting shape next to each fault.
                    EXPECT_TRUE(faults.isEmpty()) << f.shape().toStdString() << ": " << faults.join("; ").toStdString();
                }
            }
        }
    }
}

TEST(ChartingSection, EveryTabSelectionWritesTheText) {
    ChartingSectionFixture f(2);
    f.show();
    // Selecting orders, the fourth tab of the lower tabs, writes its index 3 before that area's
    // children, which are numbered 11 to 14 because the second chart view takes one more id.
    f.clickTab("orders");
    EXPECT_TRUE(f.text().contains("F;3;11,12,13,14")) << f.text().toStdString();
    f.clickTab("charting_view_v2");
    EXPECT_EQ(f.section->currentChartingViewId(), QStringLiteral("v2"));
    // Both views share one tabs area; T1 marks the second as selected, and the text writes 1 for
    // trading_tabs.
    EXPECT_TRUE(f.shape().contains("T1(charting_view_v1,charting_view_v2)")) << f.shape().toStdString();
    EXPECT_TRUE(f.text().contains("trading_tabs;1.0;;;;F;1;")) << f.text().toStdString();
}

TEST(ChartingSection, ThePlusButtonAddsOneChartViewOnce) {
    ChartingSectionFixture f;
    f.show();
    const std::vector<TabButtonWidget*>& corner = f.viewOf("charting_view_v1")->tabbedView()->tabsArea()->corner()->buttons();
    ASSERT_EQ(corner.size(), 2u);  // chart type, add
    // A click at the centre of the add button makes one new chart view.
    QTest::mouseClick(corner[1], Qt::LeftButton, {}, corner[1]->rect().center());
    f.settle();
    ASSERT_EQ(f.section->chartingViews.size(), 2u);
    // The new view's id comes from the section, so the expected shape is built from it.
    const QString added = "charting_view_" + f.section->chartingViews[1]->id();
    EXPECT_EQ(f.shape(), defaultShape.arg("charting_view_v1," + added));
    EXPECT_EQ(f.section->currentChartingViewId(), QString()) << "the current view stays";
    f.clickTab("charting_view_v1");
    // refresh() rebuilds from the written text; the shape and the count check that this rebuild
    // neither drops nor doubles the added view.
    f.view->refresh();
    EXPECT_EQ(f.shape(), defaultShape.arg("charting_view_v1," + added));
    EXPECT_EQ(f.text().count(added), 1);
}

TEST(ChartingSection, TheLastChartViewCannotBeClosedAndClosingMakesTheFirstCurrent) {
    ChartingSectionFixture f(3);
    f.show();
    f.clickTab("charting_view_v2");
    ASSERT_EQ(f.section->currentChartingViewId(), QStringLiteral("v2"));
    // A weak pointer observes whether closing releases the third view's controller without keeping
    // it alive.
    const std::weak_ptr<TradingWidgetController> closed = f.global.getTradingWidgetController(*f.section->chartingViews[2]);
    // The call returns false for a chart view, unlike the panel at the end, yet the section still
    // removes the view once settled.
    EXPECT_FALSE(f.view->onClosingDockingTab(f.view->controller().findDockingItem("charting_view_v3")));
    f.settle();
    EXPECT_EQ(f.section->chartingViews.size(), 2u);
    // Closing makes the first view current even though v2 was the current one.
    EXPECT_EQ(f.section->currentChartingViewId(), QStringLiteral("v1"));
    // Without v3 the shape is the default with two views, with T1 because v2 stays the selected
    // tab.
    EXPECT_EQ(f.shape(), defaultShape.arg("charting_view_v1,charting_view_v2").replace("T0(charting", "T1(charting"));
    EXPECT_FALSE(f.text().contains("charting_view_v3"));
    EXPECT_TRUE(closed.expired()) << "the closed view's controller is released";

    // v2 closes, but v1 is now the last chart view and stays: the count remains 1 and its item is
    // still found.
    EXPECT_FALSE(f.view->onClosingDockingTab(f.view->controller().findDockingItem("charting_view_v2")));
    f.settle();
    EXPECT_FALSE(f.view->onClosingDockingTab(f.view->controller().findDockingItem("charting_view_v1")));
    f.settle();
    EXPECT_EQ(f.section->chartingViews.size(), 1u);
    EXPECT_NE(f.view->controller().findDockingItem("charting_view_v1"), nullptr);
    // Panels close as the docking view does.
    EXPECT_TRUE(f.view->onClosingDockingTab(f.view->controller().findDockingItem("orders")));
}

TEST(ChartingSection, AClosedViewDropsItsCandleSubscriptions) {
    ChartingSectionFixture f(2);
    f.show();
    f.clickTab("charting_view_v2");
    // Subscriptions start asynchronously, so events are pumped until both views' candle
    // subscriptions are live.
    test::pumpUntil([&] { return f.broker->liveSubscriptions() == 2; });
    ASSERT_EQ(f.broker->liveSubscriptions(), 2);
    f.view->onClosingDockingTab(f.view->controller().findDockingItem("charting_view_v2"));
    f.settle();
    // After v2 closes, only v1's subscription is left, and the global store no longer holds v2.
    test::pumpUntil([&] { return f.broker->liveSubscriptions() == 1; });
    EXPECT_EQ(f.broker->liveSubscriptions(), 1);
    EXPECT_FALSE(f.global.holds("v2"));
}

// Counts the paint events every widget of the application receives, by class.
class PaintCounter final : public QObject {
public:
    // A filter on the application instance sees events for every object before they are delivered;
    // the destructor removes it so later code is not counted.
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::map<QString, int> paints;
    QString report() const {
        QStringList lines;
        for (const auto& [name, count] : paints) lines << QStringLiteral("%1 x%2").arg(name).arg(count);
        return lines.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Counts are keyed by class name, so the report says which kind of widget keeps painting.
        if (event->type() == QEvent::Paint) ++paints[QString::fromLatin1(watched->metaObject()->className())];
        // Returning false lets every paint go on as normal; the filter only counts.
        return false;
    }
};

// A shown section with its candles and its SVG-faced buttons, left alone, paints nothing: no
// view keeps asking for paints of its own.
TEST(ChartingSection, AnIdleSectionPaintsNothingForASecond) {
    // Runs with the dark theme and then with the light one.
    for (bool dark : {true, false}) {
        ChartingSectionFixture f(1, dark);
        f.broker->bars = test::wavyBars();
        // Heikin-Ashi candles: the chart type button shows an SVG face, as do the tools.
        f.section->chartingViews.front()->currentChartingContext()->setChartingType(ChartingType::heikin_ashi);
        // The tools panel gets real services built from the default add-in's tools definition, so
        // its buttons draw SVG faces instead of showing the factory's placeholder.
        AddInsRepository addIns;
        addIns.add(std::make_shared<AddInDefault>());
        DrawingCommandService drawing(addIns.getDefaultToolsNodeDefinition().factory->create());
        ToolsPanelServices tools;
        tools.repositoryEvents = &f.sink->stream;
        tools.addIns = &addIns;
        tools.drawingCommands = &drawing;
        // The builder is set before show(), so the tools area is built with it.
        f.factory->setBuilder(QStringLiteral("tools"), [tools](const QString&, const ChartingPanelServices&) {
            return buildToolsDockingPanel(tools);
        });
        f.show();
        ChartingPanel* panel = f.view->chartingPanel("v1");
        ASSERT_TRUE(panel && panel->tradingWidget());
        const auto candles = [&] { return panel->tradingWidget()->controller()->candles; };
        // Waits until the chart has candles, so the idle second starts after the data has arrived.
        ASSERT_TRUE(test::pumpUntil([&] { return candles() && candles()->length() > 0; }));
        const auto icons = f.view->findChildren<SvgIcon*>();
        // At least one SVG icon must be visible, or the SVG-faced buttons would not be covered.
        ASSERT_TRUE(std::any_of(icons.begin(), icons.end(), [](SvgIcon* icon) { return icon->isVisible(); }));
        QTest::qWait(300);  // the first paints and the layout's settling
        // A screenshot is saved for each theme.
        EXPECT_TRUE(f.view->grab().save(test::screenshotFolder() + (dark ? "/charting_idle_dark.png" : "/charting_idle_light.png")));
        QTest::qWait(100);

        // The counter is made only after the waits, so the first paints and the grab are not
        // counted.
        PaintCounter counter;
        QTest::qWait(1000);
        EXPECT_TRUE(counter.paints.empty()) << counter.report().toStdString();
    }
}

TEST(ChartingSection, ClosingTheSectionTakesItsPanelsAndTheirListenersAlong) {
    ChartingSectionFixture f(2);
    f.show();
    // QPointer becomes null when its panel is deleted, so it watches the panels without owning
    // them.
    const QPointer<ChartingPanel> first = f.view->chartingPanel("v1");
    f.clickTab("charting_view_v2");
    const QPointer<ChartingPanel> second = f.view->chartingPanel("v2");
    ASSERT_TRUE(first && second);
    // The shown charts listen to the repository's event stream.
    ASSERT_TRUE(f.sink->stream.hasListeners());
    // Deleting the docking view closes the section; the fixture's pointer is cleared so that
    // nothing touches the view again.
    delete f.view;
    f.view = nullptr;
    f.settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(f.sink->stream.hasListeners()) << "a chart of the closed section still hears the repository";
}

// Writes a tree made of the section's own areas as the saved text.
QString layoutOf(ChartingSection& view, DockingAreaPtr root) {
    // A separate controller with counting ids builds the tree and writes it with the section's
    // stringify, giving a saved text without changing the shown layout.
    DockingController scratch(docking_test::countingIds());
    scratch.buildFromRoot(std::move(root));
    return scratch.stringify(view);
}

DockingItemPtr itemOf(ChartingSection& view, const char* id) {
    // Builds the item through the section itself, so it carries what the section gives to its
    // items.
    return view.buildDockingItem({DockingId(QString::fromLatin1(id)), {}}, false);
}

TEST(ChartingSection, ANewViewJoinsTheFirstChartAreaDepthFirstOrPairsWithALoneChartItem) {
    struct Case {
        const char* name;
        std::function<DockingAreaPtr(ChartingSection&)> tree;
        QString shape;  // %1: the new view's area
    };
    // In the first case, chart tabs sit in a column next to the lone chart item v3, and the new
    // view joins those tabs, the first chart area found depth first. In the second case, one chart
    // item stands alone and is wrapped in new tabs together with the added view.
    const std::vector<Case> cases{
        {"two chart tabs areas",
         [](ChartingSection& v) {
             return DockingRow::create({DockingTabs::create({itemOf(v, "orders"), itemOf(v, "tools")}),
                                        DockingColumn::create({DockingTabs::create({itemOf(v, "charting_view_v2"), itemOf(v, "charting_view_v1")}),
                                                               itemOf(v, "charting_view_v3")})});
         },
         "R(T0(orders,tools),C(T0(charting_view_v2,charting_view_v1,%1),charting_view_v3))"},
        {"a lone chart item",
         [](ChartingSection& v) { return DockingRow::create({itemOf(v, "orders"), itemOf(v, "charting_view_v1")}); },
         "R(orders,T0(charting_view_v1,%1))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartingSectionFixture f(3);
        // Only v1 is kept for the lone-item case, because views the text does not name would also
        // join the chart area.
        if (std::string(c.name) == "a lone chart item") f.section->chartingViews.resize(1);
        f.show();
        // The planted text replaces the layout once refresh() reads it.
        f.section->dockingLayout.dockingLayout = layoutOf(*f.view, c.tree(*f.view));
        f.view->refresh();
        ASSERT_TRUE(f.view->controller().findDockingItem("charting_view_v1"));
        // addChartingView places the new view; settle() lets the layout update and the text be
        // written.
        f.section->addChartingView(test::chartInstrument());
        f.settle();
        const QString added = "charting_view_" + f.section->chartingViews.back()->id();
        EXPECT_EQ(f.shape(), QString(c.shape).arg(added));
        EXPECT_TRUE(f.text().contains(added)) << "the placement is written";
    }
}

TEST(ChartingSection, ViewsTheTextDoesNotNameJoinTheFirstChartAreaOrTheDefaultLayoutIsBuilt) {
    ChartingSectionFixture f(2);
    f.show();
    // The text names only v1, so v2 joins v1's tabs.
    f.section->dockingLayout.dockingLayout =
        layoutOf(*f.view, DockingRow::create({itemOf(*f.view, "orders"), DockingTabs::create({itemOf(*f.view, "charting_view_v1")})}));
    f.view->refresh();
    EXPECT_EQ(f.shape(), QStringLiteral("R(orders,T0(charting_view_v1,charting_view_v2))"));

    // No chart view in the text: the default layout holds them all.
    f.section->dockingLayout.dockingLayout = layoutOf(*f.view, DockingRow::create({itemOf(*f.view, "orders"), itemOf(*f.view, "tools")}));
    f.view->refresh();
    EXPECT_EQ(f.shape(), defaultShape.arg("charting_view_v1,charting_view_v2"));
}

TEST(ChartingSection, AnUnreadableTextIsKeptAsideAndTheDefaultLayoutShown) {
    for (const QString& text : {QStringLiteral("V2:1:1(I;6;orders;1.0;;;;F)"), QStringLiteral("garbage"),
                               QStringLiteral("V1:2:1(I;6;orders;1.0;;;;F)")}) {
        SCOPED_TRACE(text.toStdString());
        ChartingSectionFixture f;
        f.section->dockingLayout.dockingLayout = text;
        f.show();
        EXPECT_EQ(f.shape(), defaultShape.arg("charting_view_v1"));
        // Each refused text is handed to the fixture's kept list exactly once, unchanged.
        ASSERT_EQ(f.kept.size(), 1u);
        EXPECT_EQ(f.kept[0], text);
    }
}

TEST(ChartingSection, AVanishedViewReadsAsARestoreTestPlaceholderNamedWithItsId) {
    ChartingSectionFixture f;
    f.show();
    // A text naming a view that is gone, as an earlier start wrote it.
    f.section->dockingLayout.dockingLayout =
        layoutOf(*f.view, DockingRow::create({itemOf(*f.view, "charting_view_v1"), itemOf(*f.view, "orders")}))
            .replace("6;orders", "18;charting_view_gone");
    ASSERT_TRUE(f.section->dockingLayout.dockingLayout.contains("charting_view_gone"));
    f.view->refresh();
    f.settle();
    DockingItemPtr placeholder;
    // The loop keeps the last item area with an automatic id as the placeholder.
    for (const DockingAreaPtr& area : f.view->controller().layoutAreas())
        if (area->kind() == DockingAreaKind::item && area->id().isAutomatic())
            placeholder = std::static_pointer_cast<DockingItem>(area);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->id().isAutomatic());
    EXPECT_EQ(placeholder->name(), QStringLiteral("charting_view_gone"));
    EXPECT_TRUE(placeholder->closable());
    // A placeholder may be drawn inside its parent's view, so the parent is tried when the item
    // has no view of its own.
    auto* drawn = f.view->container()->viewOf(*placeholder);
    if (!drawn && placeholder->parent()) drawn = f.view->container()->viewOf(*placeholder->parent());
    ASSERT_NE(drawn, nullptr);
    auto* panel = drawn->findChild<ChartingPanelPlaceholder*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("restore test"));
    // Unlike a chart view, the placeholder closes as a panel does.
    EXPECT_TRUE(f.view->onClosingDockingTab(placeholder));
}

TEST(ChartingSection, PositionsFollowTheConnectedBroker) {
    ChartingSectionFixture f;
    f.show();
    EXPECT_TRUE(f.view->controller().findDockingItem("positions")->isVisible());
    // The changed flag is seen through the next onConnected event that the broker events post.
    f.supportsPositions = false;
    f.brokerEvents.post(BrokersServiceEventType::onConnected);
    f.settle();
    EXPECT_FALSE(f.view->controller().findDockingItem("positions")->isVisible());
    // A tab click writes the text and refresh() reads it back, so the hidden state must survive
    // that rebuild.
    f.clickTab("orders");
    f.view->refresh();
    EXPECT_FALSE(f.view->controller().findDockingItem("positions")->isVisible()) << "also when read from the text";
}

TEST(ChartingSection, PanelsAreKeptPerAreaAcrossRebuilds) {
    ChartingSectionFixture f(2);
    f.show();
    ChartingPanel* panel = f.view->chartingPanel("v1");
    ASSERT_NE(panel, nullptr);
    // A running replay is the state that must survive the rebuilds below.
    panel->controller()->replayEnabled(true);
    panel->controller()->replaySwitchPlayPause();
    ASSERT_TRUE(panel->controller()->replayIsPlaying());
    // panelWidgetsMade counts the panel widgets made so far; the clicks below may add at most two,
    // for areas shown for the first time.
    const int made = f.view->container()->panelWidgetsMade();
    f.clickTab("orders");
    f.clickTab("charting_view_v2");
    f.clickTab("charting_view_v1");
    EXPECT_EQ(f.view->chartingPanel("v1"), panel);
    EXPECT_TRUE(panel->controller()->replayIsEnabled());
    EXPECT_LE(f.view->container()->panelWidgetsMade(), made + 2) << "only panels shown for the first time are made";

    // A tab dragged elsewhere: the chart keeps its view and its running replay.
    const QPointer<TradingWidget> chart = panel->tradingWidget();
    // Moves v1's item into the tabs that hold orders, at index 0, with the last argument left
    // empty.
    f.view->controller().moveItem(f.view->controller().findDockingItem("charting_view_v1"),
                                  f.view->controller().findDockingTabsWithItem("orders"), 0, std::nullopt);
    f.settle();
    // v1 now leads the lower tabs, ahead of brokers.
    EXPECT_TRUE(f.shape().contains("(charting_view_v1,brokers")) << f.shape().toStdString();
    EXPECT_TRUE(f.text().contains("charting_view_v1")) << "the move is written";
    EXPECT_EQ(f.view->chartingPanel("v1"), panel);
    EXPECT_EQ(panel->tradingWidget(), chart.data());
    EXPECT_TRUE(panel->controller()->replayIsEnabled());
    EXPECT_TRUE(panel->controller()->replayIsPlaying());
}

TEST(ChartingSection, TheChartTypeMenuActsOnTheAreasFirstChart) {
    ChartingSectionFixture f(2);
    f.show();
    f.clickTab("charting_view_v2");
    // The menu is built for the first view's context while v2 is the selected one.
    std::vector<DropdownMenuItem> items = f.view->chartTypeMenuItems(f.section->chartingViews[0]->currentChartingContext());
    ASSERT_EQ(items.size(), 14u);
    EXPECT_TRUE(items[2].divider);
    EXPECT_EQ(items[0].text.resolve(f.view), QStringLiteral("Japanese Candlesticks"));
    EXPECT_EQ(items[13].text.resolve(f.view), QStringLiteral("Heikin Ashi"));
    // Item 3 sets the line type for the first view only; the second view keeps Japanese
    // candlesticks.
    items[3].onTap();
    EXPECT_EQ(f.section->chartingViews[0]->currentChartingContext()->chartingType(), ChartingType::line);
    EXPECT_EQ(f.section->chartingViews[1]->currentChartingContext()->chartingType(), ChartingType::japanese_candlestick);
}

// Each chart type shows a glyph of its own that the icon font has (a missing one shows as a box).
TEST(ChartingSection, EachChartTypeHasADistinctGlyphOfTheIconFont) {
    // QRawFont lets the test ask whether the font has a glyph for a code point.
    const QRawFont font = QRawFont::fromFont(QFont(IconFonts::materialIconsFamily(), 16));
    ASSERT_TRUE(font.isValid());
    std::set<char32_t> seen;
    for (const ChartTypeEntry& entry : chartTypeEntries()) {
        // Entries with no type carry no glyph to check.
        if (!entry.type) continue;
        const char32_t glyph = chartTypeIcon(*entry.type).codePoint;
        EXPECT_TRUE(font.supportsCharacter(glyph)) << enumName(*entry.type);
        // insert returns false for a code point seen before, so two types that share a glyph fail.
        EXPECT_TRUE(seen.insert(glyph).second) << enumName(*entry.type);
    }
}

TEST(ChartingPanelFactory, BuildsPlaceholdersTitledWithTheirTabLabelUntilABuilderIsSet) {
    ChartingPanelFactory factory;
    ChartingPanelServices services;
    // Until a builder is set, a panel id gets a placeholder titled with its tab label, e.g.
    // "Orders" for orders.
    std::unique_ptr<QWidget> orders(factory.build("orders", services));
    auto* placeholder = dynamic_cast<ChartingPanelPlaceholder*>(orders.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Orders"));
    // A chart view id builds nothing from this factory.
    EXPECT_EQ(factory.build("charting_view_v1", services), nullptr);
    // A builder replaces the placeholder for its id; this one names its widget after the id it
    // receives.
    factory.setBuilder("orders", [](const QString& id, const ChartingPanelServices&) {
        auto* label = new QWidget;
        label->setObjectName(id);
        return label;
    });
    std::unique_ptr<QWidget> built(factory.build("orders", services));
    EXPECT_EQ(built->objectName(), QStringLiteral("orders"));
}

}  // namespace
}  // namespace zt
