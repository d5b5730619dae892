/*
 * Renders the charting section in four looks, dark or light in English or French, and saves PNG
 * screenshots to the test screenshot folder. Along the way it checks that no visible button is
 * narrower than its size hint. It also checks that the chart-type menu has 14 entries with a
 * localized first label. A second test drops the orders area below Tools and checks the resulting
 * docking shape and widths.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "pages/workspace/charting/ChartingSectionFixture.h"
#include "pages/workspace/charting/ReplayWidget.h"
#include "presentation/widgets/docking/internal/widgets/ContentWrapperBase.h"
#include "pages/workspace/charting/TradingTabToolbar.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"

namespace zt {
namespace {

// One theme and language pair; name tags the trace and the screenshot file names.
struct ChartingLook {
    bool dark;
    const AppLocalizations* texts;
    const char* name;
};

const std::vector<ChartingLook> chartingLooks{{true, &AppLocalizations::english(), "dark_en"},
                                              {false, &AppLocalizations::english(), "light_en"},
                                              {true, &AppLocalizations::french(), "dark_fr"},
                                              {false, &AppLocalizations::french(), "light_fr"}};

// Every button shows its whole face.
void expectButtonsWhole(QWidget* root, const std::string& where) {
    // A visible item narrower than its size hint would show a clipped face; hidden items are
    // skipped since their width is not laid out.
    for (ClickableItem* item : root->findChildren<ClickableItem*>()) {
        if (!item->isVisible()) continue;
        EXPECT_GE(item->width(), item->sizeHint().width()) << where << ": " << item->text().toStdString();
    }
}

TEST(ChartingScreenshots, DefaultLayoutChartTypeMenuAndReplayControls) {
    for (const ChartingLook& look : chartingLooks) {
        SCOPED_TRACE(look.name);
        // Two views, so the saved layout shows more than one chart view.
        test::ChartingSectionFixture f(2, look.dark, *look.texts);
        BrokerSupport support(true);
        // Set before show, which copies this builder into the section's dependencies; f and
        // support outlive the section within this iteration.
        f.toolbar = [&f, &support](const TradingWidgetControllerPtr& controller) {
            TradingTabToolbarServices services;
            services.repositoryEvents = &f.sink->stream;
            services.brokerSupport = [&support](const QString&) { return &support; };
            services.section = [&f] { return f.section; };
            return new TradingTabToolbar(controller, services);
        };
        f.section->resetBookmarkedTimeFrames();
        f.show(QSize(1800, 760));
        ChartingPanel* panel = f.view->chartingPanel("v1");
        ASSERT_NE(panel, nullptr);
        // Waits for v1's candles before grabbing, so the screenshot shows bars rather than an
        // empty chart.
        test::pumpUntil([&] { return panel->controller()->candles && panel->controller()->candles->initialized(); });
        f.settle();
        const QString folder = test::screenshotFolder();
        const QString name = QString::fromLatin1(look.name);
        // save returns false when the file cannot be written, which fails the check without
        // stopping the loop.
        EXPECT_TRUE(f.window.scope->grab().save(folder + "/charting_section_" + name + ".png"));
        expectButtonsWhole(f.view, std::string("layout ") + look.name);

        // The replay controls, on.
        auto* toolbar = panel->tradingWidget()->findChild<TradingTabToolbar*>();
        ASSERT_NE(toolbar, nullptr);
        // Switches the replay controls on, so the toolbar is checked and captured in its wider
        // replay state.
        toolbar->replayWidget()->onReplayTap();
        f.settle();
        expectButtonsWhole(toolbar, std::string("toolbar ") + look.name);
        EXPECT_TRUE(toolbar->grab().save(folder + "/charting_toolbar_replay_" + name + ".png"));

        // The chart-type menu of the chart tabs area.
        auto* menu = new DropdownMenuPopup(f.view, f.view->chartTypeMenuItems(panel->controller()->chartingContext()), {.width = 180});
        menu->show();
        f.settle();
        ASSERT_EQ(menu->count(), 14);
        // The first entry's text shows that the menu follows the look's language.
        EXPECT_EQ(menu->itemText(0), look.texts == &AppLocalizations::french() ? QStringLiteral("Chandeliers japonais")
                                                                               : QStringLiteral("Japanese Candlesticks"));
        EXPECT_TRUE(menu->grab().save(folder + "/charting_chart_type_menu_" + name + ".png"));
        // Deleted here so that one popup per look does not pile up under the view before the
        // fixture goes.
        delete menu;
    }
}

// Orders dropped below Tools: a column as wide as Tools was, the chart as wide as before.
TEST(ChartingScreenshots, OrdersDroppedBelowTools) {
    // Only dark English and light French, which still covers both themes and both languages.
    for (const ChartingLook& look : {chartingLooks[0], chartingLooks[3]}) {
        SCOPED_TRACE(look.name);
        test::ChartingSectionFixture f(1, look.dark, *look.texts);
        f.show(QSize(1280, 800));
        DockingViewBase* tools = f.viewOf(QStringLiteral("tools"));
        ASSERT_NE(tools, nullptr);
        // Taken before the drop, so the chart's width can be compared afterwards.
        const QRect chartBefore = f.viewOf(QStringLiteral("charting_view_v1"))->geometry();
        ContentWrapperBase* content = tools->tabContent();
        // A point three quarters down the middle of Tools' content, for a 100 by 400 content (50,
        // 300), lies in its lower part and so asks for a drop below.
        const QPoint bottom = content->mapTo(tools, QPoint(content->width() / 2, content->height() * 3 / 4));
        ASSERT_TRUE(tools->dropAt(bottom, f.view->controller().findDockingItem(QStringLiteral("orders"))));
        f.settle();
        // Orders now shares a column with Tools, and the chart area and both tab groups stay where
        // they were.
        EXPECT_EQ(f.shape(), QStringLiteral("C(R(C(tools,orders),charting_view_v1,T0(watch_list,properties)),"
                                            "T0(brokers,indicators,positions))"));
        EXPECT_EQ(f.viewOf(QStringLiteral("orders"))->width(), 105);
        // Equal widths show the new column took only the room Tools had.
        EXPECT_EQ(f.viewOf(QStringLiteral("charting_view_v1"))->width(), chartBefore.width());
        EXPECT_TRUE(f.window.scope->grab().save(test::screenshotFolder() + "/charting_orders_below_tools_" +
                                                QString::fromLatin1(look.name) + ".png"));
    }
}

}  // namespace
}  // namespace zt
