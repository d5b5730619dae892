/*
 * Checks TickerIconView against a TradingIconsService served by CoinIconStandIn and timed by a
 * FakeClock. A view shows a placeholder while its icon loads. After four seconds of fake time, the
 * placeholder fades over 1500 ms and the service stores the fallback under that key, so later
 * lookups get the fallback while the shown icon keeps loading. A view destroyed earlier stores
 * nothing, and a loaded picture replaces the placeholder while a failed one shows the fallback.
 * The last test saves dark and light screenshots of a row of icons.
 */
#include "presentation/widgets/ticker_icon/TickerIconPlaceholder.h"
#include "presentation/widgets/ticker_icon/TickerIconView.h"

#include "presentation/PresentationFakes.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "services/brokers/icons/TradingIconsService.h"
#include "support/AsyncTestSupport.h"
#include "support/CoinIconStandIn.h"
#include "support/FakeClock.h"

#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

using State = TickerIcon::PictureState;

// The symbol is the base plus "USDT", on the given broker, Binance unless another is passed.
Ticker tickerOf(const QString& base, TickerMarket market, const QString& broker = QStringLiteral("Binance")) {
    Ticker ticker;
    ticker.brokerId = broker;
    ticker.symbol = base + QStringLiteral("USDT");
    ticker.baseAsset = base;
    ticker.market = market;
    return ticker;
}

// A broker logo as the connectors pass it: a 16-pixel image.
TickerIconPtr logo() {
    // One solid colour over all 16 by 16 pixels, so a grab of the fallback view can be checked by
    // a single pixel.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x3897F1));
    return TickerIcon::fromImage(image);
}

class TickerIconViewTest : public ::testing::Test {
protected:
    TempSupportFolder home;
    CoinIconStandIn standIn;
    // Time moves only through clock->advance, which is what crosses the four-second mark in these
    // tests.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    TradingIconsService service{{.settings = {standIn.baseUrl(), true}, .clock = clock, .loadImage = {}}};
    TickerIconPtr fallback = logo();

    // A crypto ticker on Binance with the logo as fallback; the tests look its stored entry up as
    // "binance." plus the code.
    TickerIconPtr coin(const QString& code) { return service.getIcon(tickerOf(code, TickerMarket::crypto), fallback); }
    // Pumps events until the icon leaves the loading state; false if pumpUntil gives up first.
    static bool settled(const TickerIconPtr& icon) {
        return pumpUntil([&] { return icon->state() != State::loading; });
    }
};

TEST_F(TickerIconViewTest, ASilentPicturesPlaceholderFadesAfterFourSecondsAndLeavesTheFallbackToLaterCalls) {
    const TickerIconPtr icon = coin(QStringLiteral("silent"));
    TickerIconView view(icon);
    TickerIconPlaceholder* placeholder = view.placeholder();
    ASSERT_TRUE(placeholder);
    // The placeholder's busy indicator matches the 16-pixel icon box.
    EXPECT_EQ(placeholder->indicator()->indicatorSize(), 16);
    EXPECT_FALSE(placeholder->faded());
    EXPECT_EQ(placeholder->opacity(), 1.0);

    // At 3999 ms nothing has faded and the service still holds the loading icon; one more
    // millisecond crosses four seconds.
    clock->advance(std::chrono::milliseconds(3999));
    EXPECT_FALSE(placeholder->faded());
    EXPECT_EQ(service.storedIcon(QStringLiteral("binance.silent")), icon);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(placeholder->faded());
    // The fade starts its 1500 ms animation, and the stored icon becomes the fallback at the same
    // moment, so a new getIcon call answers the fallback.
    EXPECT_EQ(placeholder->fadeAnimation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(placeholder->fadeAnimation().duration(), 1500);
    EXPECT_EQ(service.storedIcon(QStringLiteral("binance.silent")), fallback);
    EXPECT_EQ(coin(QStringLiteral("silent")), fallback);
    // The picture on screen keeps waiting for its file.
    EXPECT_EQ(icon->state(), State::loading);
    // The view keeps the same placeholder while it fades.
    EXPECT_EQ(view.placeholder(), placeholder);
    // Jumping the animation to its end leaves opacity 0.
    placeholder->fadeAnimation().setCurrentTime(1500);
    EXPECT_EQ(placeholder->opacity(), 0.0);
}

TEST_F(TickerIconViewTest, APlaceholderGoneBeforeItsTimeStoresNothing) {
    const TickerIconPtr icon = coin(QStringLiteral("silent"));
    {
        TickerIconView view(icon);
        // The view dies at 2000 ms; the 3000 ms that follow pass the four-second mark, yet the
        // stored icon stays the loading one.
        clock->advance(std::chrono::milliseconds(2000));
    }
    clock->advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(service.storedIcon(QStringLiteral("binance.silent")), icon);
    // A view built later starts its own four seconds.
    TickerIconView later(icon);
    clock->advance(std::chrono::milliseconds(3999));
    EXPECT_FALSE(later.placeholder()->faded());
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(later.placeholder()->faded());
}

TEST_F(TickerIconViewTest, AViewShowsThePictureWhenItArrivesAndTheFallbackWhenItCannot) {
    const TickerIconPtr btc = coin(QStringLiteral("btc"));
    const TickerIconPtr huge = coin(QStringLiteral("huge"));
    TickerIconView coinView(btc);
    TickerIconView hugeView(huge);
    EXPECT_TRUE(coinView.placeholder());
    // Both icons must first leave loading, and then both placeholders must be gone.
    ASSERT_TRUE(settled(btc) && settled(huge));
    ASSERT_TRUE(pumpUntil([&] { return !coinView.placeholder() && !hugeView.placeholder(); }));

    // The grab is the view's 16 by 16 box.
    const QImage shot = coinView.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(16, 16));
    EXPECT_EQ(shot.pixelColor(8, 2).rgb(), QColor(0xF7931A).rgb());  // the bitcoin orange at the top of its disc
    EXPECT_EQ(huge->state(), State::failed);
    // A failed picture gets a fallback view holding the service's fallback icon, whose solid
    // colour fills the centre pixel.
    ASSERT_TRUE(hugeView.fallbackView());
    EXPECT_EQ(hugeView.fallbackView()->icon(), fallback);
    EXPECT_EQ(hugeView.grab().toImage().pixelColor(8, 8).rgb(), QColor(0x3897F1).rgb());
}

TEST_F(TickerIconViewTest, ScreenshotOfARowOfIconsAndAFadingPlaceholder) {
    // Nine icons: three coins, two forex tickers and a stock on other brokers, the failing "huge",
    // and two views of "silent" that stay loading.
    const QList<TickerIconPtr> icons{
        coin(QStringLiteral("btc")),
        coin(QStringLiteral("eth")),
        coin(QStringLiteral("sol")),
        service.getIcon(tickerOf(QStringLiteral("EURUSD"), TickerMarket::forex, QStringLiteral("OKX")), fallback),
        service.getIcon(tickerOf(QStringLiteral("GBPJPY"), TickerMarket::forex, QStringLiteral("OKX")), fallback),
        service.getIcon(tickerOf(QStringLiteral("AAPL"), TickerMarket::stock, QStringLiteral("Alpaca")), fallback),
        coin(QStringLiteral("huge")),
        coin(QStringLiteral("silent")),
        coin(QStringLiteral("silent")),
    };
    // Only the three coins and the failing icon are awaited; the others are shot as they are.
    for (const auto& icon : icons.mid(0, 3)) ASSERT_TRUE(settled(icon));
    ASSERT_TRUE(settled(icons[6]));

    // The same row is built and shot once in a dark and once in a light window.
    for (bool dark : {true, false}) {
        ScopedWindow window(dark, AppLocalizations::english());
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(8);
        QList<TickerIconView*> views;
        for (const auto& icon : icons) {
            views << new TickerIconView(icon);
            layout->addWidget(views.last());
        }
        layout->addStretch();
        // The panel wraps the row and fills its background, so pixel (2, 2) in the margin shows
        // the level-1 background colour.
        auto* panel = new PanelTheme(PanelThemeLevel::level1, row);
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
        window.scope->resize(220, 32);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
        // Waits until the first coin and the failing icon have dropped their placeholders.
        ASSERT_TRUE(pumpUntil([&] { return !views[0]->placeholder() && !views[6]->placeholder(); }));

        // The last but one placeholder half-way through its fade, the last one still busy.
        TickerIconPlaceholder* fading = views[7]->placeholder();
        ASSERT_TRUE(fading && views[8]->placeholder());
        // Start then pause holds the fade still; 750 of 1500 ms gives an opacity near 0.5.
        fading->fadeAnimation().start();
        fading->fadeAnimation().pause();
        fading->fadeAnimation().setCurrentTime(750);
        EXPECT_NEAR(fading->opacity(), 0.5, 0.01);
        // Both spinners are paused at the same phase, so the shots do not depend on timing.
        views[8]->placeholder()->indicator()->animation()->pause();
        views[8]->placeholder()->indicator()->setPhase(0.8);
        fading->indicator()->animation()->pause();
        fading->indicator()->setPhase(0.8);

        const QImage shot = window.scope->grab().toImage();
        EXPECT_EQ(shot.pixelColor(2, 2).rgba(), window.scope->theme()->registry().level1().qbackground().rgba());
        const QString name = QStringLiteral("ticker_icons_%1").arg(dark ? "dark" : "light");
        // Saves the shot and a 4x enlargement without smoothing into the screenshot folder.
        ASSERT_TRUE(shot.save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
        ASSERT_TRUE(shot.scaled(shot.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation)
                        .save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral("_x4.png")));
        // Every icon fits its 16-pixel box inside the row.
        for (TickerIconView* view : views) {
            EXPECT_EQ(view->size(), QSize(16, 16));
            EXPECT_TRUE(row->rect().contains(view->geometry()));
        }
    }
}

}  // namespace
