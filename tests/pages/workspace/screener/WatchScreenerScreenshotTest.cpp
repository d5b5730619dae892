#include "models/user_context/ChartingSectionContext.h"
#include "pages/workspace/charting/watchlist/WatchListPanel.h"
#include "pages/workspace/screener/ScreenerGrid.h"
#include "pages/workspace/screener/ScreenerSection.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"
#include "presentation/widgets/datatable/ExtDataTableHeader.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/ticker_selector/MarketStandIn.h"
#include "presentation/widgets/ticker_selector/TickerSelectorBrokersPanel.h"
#include "presentation/widgets/ticker_selector/TickerSelectorDialog.h"
#include "presentation/widgets/ticker_selector/TickerSelectorPanel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QPainter>
#include <gtest/gtest.h>

namespace zt::test {
namespace {

// One rendering variant: the name goes into the screenshot file names, the flag picks the dark or
// light theme, and the texts pick the language.
struct Look {
    const char* name;
    bool dark;
    const AppLocalizations& texts;
};

// The four combinations of theme and language; each test runs its whole sequence once per entry.
const Look looks[] = {{"dark_en", true, AppLocalizations::english()},
                      {"light_en", false, AppLocalizations::english()},
                      {"dark_fr", true, AppLocalizations::french()},
                      {"light_fr", false, AppLocalizations::french()}};

// Every header title of the table shows whole.
void expectTitlesWhole(ExtendedDataTable& table, const char* where) {
    // Counts the titles actually checked, so a header with no visible titles fails instead of
    // passing vacuously.
    int shown = 0;
    for (ExtHeaderTitle* title : table.header()->findChildren<ExtHeaderTitle*>()) {
        if (!title->isVisibleTo(table.header()) || title->width() <= 0) continue;  // a column without a header
        ++shown;
        // A title is whole when the text it paints equals its full text, meaning it was not
        // shortened to fit.
        EXPECT_EQ(title->shownText(), title->text()) << where;
    }
    EXPECT_GT(shown, 0) << where;
}

void save(QWidget* root, const QString& name) {
    // Pending layout and paint events run first, so the grab shows the settled widget.
    settleEvents();
    EXPECT_TRUE(root->grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The root with a dialog (and an optional popup) painted over it.
void saveWithDialog(QWidget* root, QWidget* dialog, const QString& name, QWidget* popup = nullptr) {
    settleEvents();
    // The dialog and the optional popup are grabbed on their own and drawn over the root's grab,
    // so the saved image shows them together; the dialog is drawn at the origin and the popup at
    // its position mapped into the root's window.
    QImage image = root->grab().toImage();
    QPainter painter(&image);
    painter.drawPixmap(0, 0, dialog->grab());
    if (popup) painter.drawPixmap(popup->mapTo(root->window(), QPoint(0, 0)), popup->grab());
    painter.end();
    EXPECT_TRUE(image.save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Lists eight instruments on one broker with made-up statistics, then connects only that broker,
// so the other broker in the market stays disconnected.
MarketStandIn& filledMarket(MarketStandIn& market) {
    const char* symbols[] = {"BTCUSDT", "ETHUSDT", "SOLUSDT", "WBTC", "BNBUSDT", "XRPUSDT", "DOGEUSDT", "ADAUSDT"};
    // Each symbol's price is the previous one divided by 3.7: 67234.5, about 18171, 4911, 1327,
    // 359, then about 97, 26 and 7. So the first five are above 100 and get a rising change, and
    // the last three get a falling one.
    double price = 67234.5;
    for (const char* symbol : symbols) {
        InstrumentPtr i = MarketStandIn::list(market.binance, symbol, "Binance Spot", TickerMarket::crypto,
                                              QString(symbol).left(3) + " / Tether");
        i->stats.current.close = price;
        i->stats.priceChange = price * 0.012 * (price > 100 ? 1 : -1);
        i->stats.priceChangeRatio = price > 100 ? 0.012 : -0.034;
        i->stats.volume24h = price * 1234.5;
        price /= 3.7;
    }
    market.connect("Binance");
    return market;
}

TEST(WatchScreenerScreenshots, SelectorStepsAndTheDisconnectedView) {
    for (const Look& look : looks) {
        MarketStandIn market;
        filledMarket(market);
        DialogWindow w(look.dark, look.texts, QSize(800, 720));
        // A zero fade time lets the screenshots be taken without waiting for an animation.
        auto* selector = new TickerSelectorDialog(market.brokers, {}, TickerSelectorType::add, {.fadeMs = 0});
        // The dialog runs as a task whose outcome is awaited at the end of the look, after the
        // dialog is dismissed.
        auto outcome = startTask(showExtendedDialog(w.host, selector, {.width = 600, .dialogTop = 100}));
        ExtendedDialog* dialog = w.openDialog();
        ASSERT_NE(dialog, nullptr);
        saveWithDialog(w.root(), dialog, QStringLiteral("ticker_selector_brokers_%1").arg(look.name));

        selector->showTickers(market.binance);
        auto* panel = qobject_cast<TickerSelectorPanel*>(selector->stepPanel());
        // The ticker table is created after showTickers returns, so the test waits until it exists
        // before checking its header.
        ASSERT_TRUE(pumpUntil([&] { return panel->table() != nullptr; }));
        settleEvents();
        expectTitlesWhole(*panel->table(), look.name);
        saveWithDialog(w.root(), dialog, QStringLiteral("ticker_selector_tickers_%1").arg(look.name));

        // The selector goes back to the broker step and then opens the broker that filledMarket
        // left disconnected, which makes the panel show its disconnected view.
        selector->showBrokers();
        settleEvents();
        selector->showTickers(market.coinbase);
        settleEvents();
        auto* off = qobject_cast<TickerSelectorPanel*>(selector->stepPanel())->disconnectedView();
        ASSERT_NE(off, nullptr);
        // The box must lie inside the view on the left, right and bottom; its top is not checked.
        const QRectF box = off->boxRect();
        EXPECT_GE(box.left(), 0) << look.name;
        EXPECT_LE(box.right(), off->width()) << look.name;
        EXPECT_LE(box.bottom(), off->height()) << look.name;
        saveWithDialog(w.root(), dialog, QStringLiteral("ticker_selector_disconnected_%1").arg(look.name));
        dialog->dismiss();
        // Waiting for the outcome lets the dialog's task finish before the window is destroyed at
        // the end of the loop body.
        pumpUntil([&] { return outcome->done; });
    }
}

TEST(WatchScreenerScreenshots, WatchListWithItsListMenuAndTheScreener) {
    for (const Look& look : looks) {
        MarketStandIn market;
        filledMarket(market);
        // Two lists: the first holds every instrument of the connected broker, and the second,
        // "Majors", is empty.
        auto section = std::make_shared<ChartingSectionContext>();
        auto top = std::make_shared<WatchListContext>();
        top->name = "Top Crypto";
        for (const auto& i : *market.binance->instruments()) top->symbols.push_back(i);
        auto other = std::make_shared<WatchListContext>();
        other->name = "Majors";
        section->watchLists = {top, other};
        {
            // The block scope destroys the watch-list window before the screener's window is
            // created.
            DialogWindow w(look.dark, look.texts, QSize(420, 560));
            WatchListPanelServices services;
            services.brokers = &market.brokers;
            // The panel reads the charting section through this function, which returns the
            // section built above.
            services.chartingSection = [section] { return section; };
            services.host = &w.host;
            auto* panel = new WatchListPanel(services);
            w.window.scope->setContent(panel);
            settleEvents();
            expectTitlesWhole(*panel->table(), look.name);
            save(w.root(), QStringLiteral("watch_list_%1").arg(look.name));
            DropdownMenuPopup* menu = panel->listsDropdown()->openDropdown();
            ASSERT_NE(menu, nullptr);
            // The menu lists the section's watch lists in their order, so the second item (index
            // 1) is "Majors".
            ASSERT_EQ(menu->count(), 2);
            EXPECT_EQ(menu->itemText(1), "Majors");
            settleEvents();
            QImage image = w.root()->grab().toImage();
            QPainter painter(&image);
            // The popup's offset from the root is the difference of their global positions; its
            // grab is drawn there so the saved image shows the open menu over the panel.
            painter.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) - w.root()->mapToGlobal(QPoint(0, 0)), menu->grab());
            painter.end();
            EXPECT_TRUE(image.save(screenshotFolder() + QStringLiteral("/watch_list_menu_%1.png").arg(look.name)));
            // Closing the menu before the block ends keeps it from outliving its window.
            menu->close();
        }
        ScopedWindow window(look.dark, look.texts);
        auto* screener = new ScreenerSection({&market.brokers, {}, Clock::system()});
        window.scope->setContent(screener);
        window.scope->resize(1100, 360);
        window.show();
        // The screener's table appears only after the window is shown and the event loop runs,
        // hence the wait.
        ASSERT_TRUE(pumpUntil([&] { return screener->grid()->table() != nullptr; }));
        // The selection is highlighted only after the listeners are notified, which the screenshot
        // then shows.
        screener->grid()->controller().setSelectedRowIndex(2);
        screener->grid()->controller().notifyListeners();
        settleEvents();
        expectTitlesWhole(*screener->grid()->table(), look.name);
        save(window.scope, QStringLiteral("screener_%1").arg(look.name));

        // The change column's tooltip, whole, over the screener.
        ReorderableColumnCell* chg = screener->grid()->table()->header()->group(ScreenerColumns::chg)->titleBox();
        const QPoint at = chg->rect().center();
        // A synthesized tooltip request at the centre of the change column's title box, in both
        // local and global coordinates, as a real hover would send it.
        QHelpEvent hover(QEvent::ToolTip, at, chg->mapToGlobal(at));
        QApplication::sendEvent(chg, &hover);
        settleEvents();
        QLabel* tip = nullptr;
        // The tooltip is found as a visible top-level widget of Qt's tooltip label class.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible()) tip = qobject_cast<QLabel*>(top);
        ASSERT_NE(tip, nullptr) << look.name;
        EXPECT_EQ(tip->text(), ScreenerTexts::sortsArrivedFigures.in(look.texts)) << look.name;
        // The label must be at least as wide as its size hint, so the tip's text is not cut off.
        EXPECT_GE(tip->width(), tip->sizeHint().width()) << look.name;
        QImage image = window.scope->grab().toImage();
        QPainter painter(&image);
        painter.drawPixmap(tip->mapToGlobal(QPoint(0, 0)) - window.scope->mapToGlobal(QPoint(0, 0)), tip->grab());
        painter.end();
        EXPECT_TRUE(image.save(screenshotFolder() + QStringLiteral("/screener_tooltip_%1.png").arg(look.name)));
        // Hides the tip so the next look does not find this one.
        QToolTip::hideText();
    }
}

}  // namespace
}  // namespace zt::test
