/*
 * Exercises TradingIconsService::getIcon, which picks an icon by the ticker's market. Crypto
 * tickers share one downloaded SVG picture per broker and lower-cased base asset, stored under a
 * "broker.code" key. Forex uses a built-in currency image named by the first three letters, stocks
 * get a fresh generic image, and an undefined market gets none. A download starts loading and
 * settles as ready or failed; a failure, including ten seconds on the injected clock, swaps the
 * stored entry for the fallback. The fixture pumps the event loop until an icon settles, and
 * free-standing tests check the SVG filter and broker logo scaling.
 */
#include "services/brokers/icons/TradingIconsService.h"

#include "support/AsyncTestSupport.h"
#include "support/CoinIconStandIn.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using test::CoinIconStandIn;
using State = TickerIcon::PictureState;

// Fills only the broker, symbol, base asset and market; every other field keeps its default.
Ticker tickerOf(const QString& broker, const QString& symbol, const QString& base, TickerMarket market) {
    Ticker ticker;
    ticker.brokerId = broker;
    ticker.symbol = symbol;
    ticker.baseAsset = base;
    ticker.market = market;
    return ticker;
}

class TradingIconsServiceTest : public ::testing::Test {
protected:
    test::TempSupportFolder home;
    CoinIconStandIn standIn;
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    // With the second setting false the service refuses standIn's address, as the strict test
    // shows, so true here lets pictures be fetched from it.
    TradingIconsService service{{.settings = {standIn.baseUrl(), true}, .clock = clock, .loadImage = {}}};
    TickerIconPtr logo = TickerIcon::fromImage(QImage(16, 16, QImage::Format_ARGB32));

    // Asks for the crypto icon of base against USDT. The broker defaults to Binance, so the stored
    // key is "binance." plus the lower-cased code.
    TickerIconPtr coin(const QString& base, const TickerIconPtr& fallback, const QString& broker = "Binance") {
        return service.getIcon(tickerOf(broker, base + "USDT", base, TickerMarket::crypto), fallback);
    }
    // Runs the event loop until the icon leaves loading. False means pumpUntil gave up, which
    // callers turn into a fatal assertion.
    static bool settled(const TickerIconPtr& icon) {
        return test::pumpUntil([&] { return icon->state() != State::loading; });
    }
};

TEST_F(TradingIconsServiceTest, TickersOfOneBrokerAndCoinShareOnePictureFetchedOnce) {
    const TickerIconPtr usdt = service.getIcon(tickerOf("Binance", "BTCUSDT", "BTC", TickerMarket::crypto), logo);
    const TickerIconPtr eur = service.getIcon(tickerOf("Binance", "BTCEUR", "BTC", TickerMarket::crypto), logo);
    const TickerIconPtr other = service.getIcon(tickerOf("Coinbase", "BTC-USD", "btc", TickerMarket::crypto), logo);
    ASSERT_TRUE(usdt);
    EXPECT_EQ(usdt, eur);
    EXPECT_NE(usdt, other);
    EXPECT_EQ(usdt->kind(), TickerIcon::Kind::picture);
    EXPECT_EQ(usdt->state(), State::loading);
    // The icon is stored before its download ends, so a later call for the same key gets this same
    // object while it is still loading.
    EXPECT_EQ(service.storedIcon("binance.btc"), usdt);
    ASSERT_TRUE(settled(usdt));
    EXPECT_EQ(usdt->state(), State::ready);
    EXPECT_EQ(usdt->svg(), CoinIconStandIn::picture("btc"));
    ASSERT_TRUE(settled(other));
    // BTCUSDT and BTCEUR at Binance share one fetch. Coinbase's "btc" makes the second because the
    // key includes the broker.
    EXPECT_EQ(standIn.requestsFor("btc"), 2);  // once per broker
}

TEST_F(TradingIconsServiceTest, AStockGetsANewGenericImageAtEachCallAndAnUnknownMarketNone) {
    const Ticker apple = tickerOf("Alpaca", "AAPL", "AAPL", TickerMarket::stock);
    const TickerIconPtr first = service.getIcon(apple, logo);
    const TickerIconPtr second = service.getIcon(apple, logo);
    ASSERT_TRUE(first && second);
    // Stocks are not stored, so each call wraps the same generic image in a new icon object.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->image().isNull());
    EXPECT_EQ(first->image(), TradingIconsService::builtInImage("images/symbols/generic.png"));
    EXPECT_FALSE(service.storedIcon("alpaca.aapl"));
    EXPECT_FALSE(service.getIcon(tickerOf("Alpaca", "X", "X", TickerMarket::undefined), logo));
}

TEST_F(TradingIconsServiceTest, ForexShowsTheImageOfItsFirstThreeLettersElseTheFallback) {
    const TickerIconPtr eur = service.getIcon(tickerOf("OKX", "EURUSD", "EURUSD", TickerMarket::forex), logo);
    ASSERT_TRUE(eur);
    EXPECT_FALSE(eur->image().isNull());
    EXPECT_EQ(eur->image(), TradingIconsService::builtInImage("images/symbols/currency/eur.png"));
    EXPECT_EQ(service.storedIcon("okx.eurusd"), eur);

    // No image for the Swiss franc: the fallback, or the generic image without one.
    EXPECT_EQ(service.getIcon(tickerOf("OKX", "CHFJPY", "CHFJPY", TickerMarket::forex), logo), logo);
    // The fallback object itself is what ends up stored under the key.
    EXPECT_EQ(service.storedIcon("okx.chfjpy"), logo);
    // Called without a fallback, getIcon gives an icon holding the generic image instead.
    const TickerIconPtr generic = service.getIcon(tickerOf("Kraken", "CHFJPY", "CHF", TickerMarket::forex));
    EXPECT_EQ(generic->image(), TradingIconsService::builtInImage("images/symbols/generic.png"));

    // A code under three letters has no image: the fallback, stored nowhere.
    EXPECT_EQ(service.getIcon(tickerOf("OKX", "EU", "EU", TickerMarket::forex), logo), logo);
    EXPECT_FALSE(service.storedIcon("okx.eu"));
    // With neither an image nor a fallback, a too-short code gives a null icon.
    EXPECT_FALSE(service.getIcon(tickerOf("OKX", "EU", "EU", TickerMarket::forex)));
}

TEST_F(TradingIconsServiceTest, APictureThatCannotBeHadLeavesTheFallbackToLaterCalls) {
    // Over 256 KB, a picture reaching for a local file, and a coin without a picture.
    for (const QString code : {"huge", "linked", "nosuchcoin"}) {
        const TickerIconPtr icon = coin(code, logo);
        ASSERT_TRUE(settled(icon)) << code.toStdString();
        EXPECT_EQ(icon->state(), State::failed) << code.toStdString();
        EXPECT_EQ(icon->fallback(), logo);
        // After the failure the stored entry is swapped for the fallback, so the next call returns
        // logo itself rather than the failed icon.
        EXPECT_EQ(service.storedIcon("binance." + code), logo) << code.toStdString();
        EXPECT_EQ(coin(code, logo), logo);
    }
    // Without a fallback the failed picture stays, showing nothing.
    const TickerIconPtr bare = coin("huge", {}, "Bybit");
    ASSERT_TRUE(settled(bare));
    // An empty fallback leaves nothing to swap in, so the failed icon stays stored under
    // bybit.huge.
    EXPECT_EQ(service.storedIcon("bybit.huge"), bare);
}

TEST_F(TradingIconsServiceTest, APictureThatNeverArrivesFailsAfterTenSecondsOnTheClock) {
    const TickerIconPtr icon = coin("silent", logo);
    // Waits until the request has reached standIn, so the clock moves only once the download is
    // under way.
    ASSERT_TRUE(test::pumpUntil([&] { return standIn.requestsFor("silent") == 1; }));
    // At 9,999 ms the picture is still loading and stored. One more millisecond reaches the
    // ten-second limit, the icon fails, and its entry becomes logo.
    clock->advance(std::chrono::milliseconds(9'999));
    QCoreApplication::processEvents();
    EXPECT_EQ(icon->state(), State::loading);
    EXPECT_EQ(service.storedIcon("binance.silent"), icon);
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(settled(icon));
    EXPECT_EQ(icon->state(), State::failed);
    EXPECT_EQ(service.storedIcon("binance.silent"), logo);
}

TEST_F(TradingIconsServiceTest, PicturesComeOverHttpsOnlyAndTheCodeStaysOnePathSegment) {
    // With the second setting false, standIn's address is refused outright: there is no icon and
    // nothing is stored.
    TradingIconsService strict({.settings = {standIn.baseUrl(), false}, .clock = clock, .loadImage = {}});
    EXPECT_FALSE(strict.getIcon(tickerOf("Binance", "BTCUSDT", "BTC", TickerMarket::crypto), logo));
    EXPECT_FALSE(strict.storedIcon("binance.btc"));

    const TickerIconPtr odd = coin("../btc", logo);
    ASSERT_TRUE(settled(odd));
    EXPECT_EQ(odd->state(), State::failed);
    // The slash is percent-encoded, so "../btc" stays one segment under /svg/ and never reaches
    // the btc picture, whose request count stays zero.
    EXPECT_EQ(standIn.server.received().last().target, "/svg/..%2Fbtc.svg");
    EXPECT_EQ(standIn.requestsFor("btc"), 0);
}

// isPlainSvg accepts a well-formed svg root whose use links point inside the document. It refuses
// external links, embedded images even as data URLs, scripts, foreignObject, DTD entities, a
// non-svg root, an unclosed tag and empty text.
TEST(CoinIconFetcher, OnlyPlainPicturesPass) {
    const struct {
        const char* document;
        bool plain;
    } cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><circle r="4"/></svg>)", true},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><defs><path id="a"/></defs><use xlink:href="#a"/></svg>)", true},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><use xlink:href="other.svg#a"/></svg>)", false},
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><image href="data:image/png;base64,AAAA"/></svg>)", false},
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>)", false},
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><foreignObject/></svg>)", false},
        {R"(<!DOCTYPE svg [<!ENTITY a "aaaa">]><svg xmlns="http://www.w3.org/2000/svg"><text>&a;</text></svg>)", false},
        {R"(<html><svg/></html>)", false},
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><circle r="4"></svg>)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CoinIconFetcher::isPlainSvg(c.document), c.plain) << c.document;
    EXPECT_TRUE(CoinIconFetcher::isPlainSvg(CoinIconStandIn::picture("eth")));
}

// Whether some pixel of the picture shows.
bool showsSomething(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

TEST(TradingIconsService, EveryBrokerHasALogoKeptAtSixtyFourPixels) {
    for (const char* name : {"alpaca", "binance", "coinbase", "okx", "myokx", "kucoin", "kraken", "bitget", "bybit",
                             "bitfinex"}) {
        const QString path = QStringLiteral("images/broker_logo_") + QLatin1String(name) + QStringLiteral("64.png");
        const QImage kept = TradingIconsService::builtInImage(path);
        ASSERT_FALSE(kept.isNull()) << name;
        EXPECT_EQ(kept.size(), QSize(64, 64)) << name;
        // brokerLogo loads the file at 64 pixels and scaledLogo shrinks it to 16. showsSomething
        // then checks that the shrinking left some visible pixel.
        const QImage small = TradingIconsService::scaledLogo(TradingIconsService::brokerLogo(path, 64), 16);
        EXPECT_EQ(small.size(), QSize(16, 16)) << name;
        EXPECT_TRUE(showsSomething(small)) << name;
    }
    // A missing file: a transparent square of the asked size.
    const QImage missing = TradingIconsService::brokerLogo(QStringLiteral("images/broker_logo_nowhere64.png"), 24);
    EXPECT_EQ(missing.size(), QSize(24, 24));
    EXPECT_FALSE(showsSomething(missing));
}

}  // namespace
}  // namespace zt
