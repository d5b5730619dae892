#include <gtest/gtest.h>

#include <QDir>

#include "pages/workspace/charting/ChartingSectionFixture.h"
#include "pages/workspace/charting/ReplayWidget.h"
#include "pages/workspace/charting/TradingTabToolbar.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"

namespace zt {
namespace {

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
    for (ClickableItem* item : root->findChildren<ClickableItem*>()) {
        if (!item->isVisible()) continue;
        EXPECT_GE(item->width(), item->sizeHint().width()) << where << ": " << item->text().toStdString();
    }
}

TEST(ChartingScreenshots, DefaultLayoutChartTypeMenuAndReplayControls) {
    for (const ChartingLook& look : chartingLooks) {
        SCOPED_TRACE(look.name);
        test::ChartingSectionFixture f(2, look.dark, *look.texts);
        BrokerSupport support(true);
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
        test::pumpUntil([&] { return panel->controller()->candles && panel->controller()->candles->initialized(); });
        f.settle();
        const QString folder = test::screenshotFolder();
        const QString name = QString::fromLatin1(look.name);
        EXPECT_TRUE(f.window.scope->grab().save(folder + "/charting_section_" + name + ".png"));
        expectButtonsWhole(f.view, std::string("layout ") + look.name);

        // The replay controls, on.
        auto* toolbar = panel->tradingWidget()->findChild<TradingTabToolbar*>();
        ASSERT_NE(toolbar, nullptr);
        toolbar->replayWidget()->onReplayTap();
        f.settle();
        expectButtonsWhole(toolbar, std::string("toolbar ") + look.name);
        EXPECT_TRUE(toolbar->grab().save(folder + "/charting_toolbar_replay_" + name + ".png"));

        // The chart-type menu of the chart tabs area.
        auto* menu = new DropdownMenuPopup(f.view, f.view->chartTypeMenuItems(panel->controller()->chartingContext()), {.width = 180});
        menu->show();
        f.settle();
        ASSERT_EQ(menu->count(), 14);
        EXPECT_EQ(menu->itemText(0), look.texts == &AppLocalizations::french() ? QStringLiteral("Chandeliers japonais")
                                                                               : QStringLiteral("Japanese Candlesticks"));
        EXPECT_TRUE(menu->grab().save(folder + "/charting_chart_type_menu_" + name + ".png"));
        delete menu;
    }
}

}  // namespace
}  // namespace zt
