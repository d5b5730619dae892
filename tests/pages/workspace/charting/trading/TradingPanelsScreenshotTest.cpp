/*
 * Renders the broker cards, the account balances, the orders table and the positions table in
 * dark, light and French looks, and saves each as a PNG in the screenshot folder. It also checks
 * that no header title or cell text is cut short. When a test needs the full card grid, it swaps
 * in a second BrokersService built from ten logo-only connectors. Otherwise it feeds portfolios,
 * orders or positions to the alpaca fake and connects it. It then shows one panel after another in
 * the same window, waiting with pumpUntil for each to hold its rows before saving. LogoConnector
 * supplies real logos without any connection.
 */
#include "TradingPanelsFixture.h"

#include "services/brokers/icons/TradingIconsService.h"

namespace zt {
namespace {

using test::makeOrder;
using test::makePosition;
using test::TradingPanelsFixture;

// A broker of the application with its built-in logo, not connectable.
class LogoConnector final : public BasicBrokerConnector {
public:
    LogoConnector(QString id, QString file) : BasicBrokerConnector(std::move(id)), file_(std::move(file)) {}
    QImage getBrokerIcon(int size) override {
        // The path is built from the file stem, e.g. file "okx" gives
        // "images/broker_logo_okx64.png", and is passed to brokerLogo with the requested size.
        return TradingIconsService::brokerLogo(QStringLiteral("images/broker_logo_") + file_ + QStringLiteral("64.png"), size);
    }
    // Always false; these connectors exist only for their cards.
    bool isConnected() const override { return false; }
    // Coinbase and Alpaca sign in through the account service.
    bool signsInThroughAccountService() const override { return file_ == "coinbase" || file_ == "alpaca"; }

private:
    QString file_;
};

void addAllBrokers(BrokersService& brokers) {
    // Ten id and file pairs: the id is the broker id on the card and the file is the logo's name
    // stem. AllTenCardsShowALogo relies on this count.
    const std::pair<const char*, const char*> all[] = {
        {"Binance", "binance"}, {"Coinbase", "coinbase"}, {"OKX", "okx"},     {"MyOKX", "myokx"}, {"KuCoin", "kucoin"},
        {"Kraken", "kraken"},   {"Bitget", "bitget"},     {"Bybit", "bybit"}, {"Bitfinex", "bitfinex"}, {"Alpaca", "alpaca"}};
    for (const auto& [id, file] : all)
        brokers.addConnector(std::make_unique<LogoConnector>(QString::fromLatin1(id), QString::fromLatin1(file)));
    // setup() runs once, after all ten are added.
    brokers.setup();
}

// True as soon as any pixel has non-zero alpha; a null or fully transparent image gives false.
bool showsPicture(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

TEST(BrokersPanel, AllTenCardsShowALogo) {
    TradingPanelsFixture f;
    // A separate service replaces the fixture's one through services.brokers before the panel is
    // built, so the panel sees the ten logo connectors and not the two fakes.
    BrokersService all{{}};
    addAllBrokers(all);
    f.services.brokers = &all;
    auto* panel = f.show(new BrokersPanel(f.services));
    ASSERT_EQ(panel->cards().size(), 10u);
    for (BrokerCardView* card : panel->cards()) {
        // Each logo must come back at 32×32 and must not be fully transparent.
        EXPECT_EQ(card->logo().size(), QSize(32, 32)) << card->brokerId().toStdString();
        EXPECT_TRUE(showsPicture(card->logo())) << card->brokerId().toStdString();
        // The card as painted: the logo's box is not the card's plain background.
        const QImage shot = card->grab().toImage();
        EXPECT_NE(shot.pixel(26, 22), shot.pixel(3, 3)) << card->brokerId().toStdString();
    }
}

// One look per loop pass: dark or light theme, a text set, and the suffix that keeps each look's
// screenshot names apart.
struct TradingLook {
    bool dark;
    const AppLocalizations& texts;
    const char* suffix;
};

// Every title and every value in view shows whole at the panel's first width: none is cut
// to an ellipsis ("Take Pr…", "Partially fi…", "0.000123…").
void expectNothingCut(ExtendedDataTable* table, const QString& where) {
    ASSERT_NE(table, nullptr);
    TradingPanelsFixture::settle();
    // A title fits when its width is at least its size hint, the width its whole text needs.
    for (TradingHeaderTitle* title : table->findChildren<TradingHeaderTitle*>()) {
        if (!title->isVisible()) continue;
        EXPECT_GE(title->width(), title->sizeHint().width()) << where.toStdString() << ": " << title->text().toStdString();
    }
    const auto views = table->rowList()->rowViews();
    ASSERT_FALSE(views.empty()) << where.toStdString();
    const auto& columns = table->controller().columns();
    for (const auto& [position, view] : views) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const ExtCellView* cell = view->cell(c);
            // Filler cells and empty slots carry no text that could be cut.
            if (!cell || cell->isFiller()) continue;
            // The natural width is rounded up before comparing, and 0.01 absorbs floating-point
            // error in the rect. For example, a natural width of 57.2 needs 58, which fails
            // against a 57.98 rect but passes against a 58.0 one.
            EXPECT_LE(std::ceil(cell->naturalSize().width()), view->cellRect(c).width() + 0.01)
                << where.toStdString() << ", row " << position << ": " << cell->text().toStdString();
        }
    }
}

void saveTradingShot(QWidget* root, const QString& name) {
    TradingPanelsFixture::settle();
    // The whole root window is grabbed, so the file shows the panel with its surroundings; a
    // failed save fails the test.
    EXPECT_TRUE(root->grab().save(test::screenshotFolder() + '/' + name));
}

TEST(TradingPanelsScreenshot, CardsAccountOrdersAndPositionsInBothLooksAndFrench) {
    // Three looks here; light French is not rendered by this test.
    for (const TradingLook& look : {TradingLook{true, AppLocalizations::english(), "dark"}, TradingLook{false, AppLocalizations::english(), "light"},
                             TradingLook{true, AppLocalizations::french(), "dark_fr"}}) {
        const QString suffix = QString::fromLatin1(look.suffix);
        {
            TradingPanelsFixture f(look.dark, look.texts, QSize(700, 260));
            BrokersService all{{}};
            addAllBrokers(all);
            f.services.brokers = &all;
            f.show(new BrokersPanel(f.services));
            saveTradingShot(f.window.root(), "brokers_cards_" + suffix + ".png");
        }
        TradingPanelsFixture f(look.dark, look.texts, QSize(1300, 300));
        const Ticker btc = f.ticker(f.btc), eth = f.ticker(f.eth);
        // The zero ETH balance sits next to non-zero ones, so the balances table also shows an
        // empty holding.
        f.alpaca->portfolios = {Portfolio{.name = "Main account", .id = "1",
                                          .balances = {{.asset = "BTC", .free = 3, .locked = 1},
                                                       {.asset = "USD", .free = 12500.5, .locked = 2500},
                                                       {.asset = "ETH", .free = 0, .locked = 0}}}};
        std::vector<OrderPtr> orders;
        // Each status gets its own order, one minute older than the last, and the first is already
        // one minute before this value. The timestamp doubles as the id, which keeps ids unique.
        qint64 at = 1765800000000;
        for (OrderStatus status : {OrderStatus::working, OrderStatus::partially_filled, OrderStatus::filled,
                                   OrderStatus::canceled, OrderStatus::pending_cancel, OrderStatus::replaced,
                                   OrderStatus::pending_replace, OrderStatus::rejected, OrderStatus::expired,
                                   OrderStatus::done_for_day, OrderStatus::failed, OrderStatus::undefined}) {
            at -= 60000;
            // orders.size() is read before push_back, and the lambda also runs before it, so it is
            // the new order's index. Index 0 gets btc and sell (0 % 3 == 0), 1 gets eth and buy, 2
            // gets btc and buy, and 3 gets eth and sell.
            orders.push_back(makeOrder(QString::number(at), orders.size() % 2 ? eth : btc, status, at, [&](OrderData& d) {
                d.side = orders.size() % 3 ? OrderSide::buy : OrderSide::sell;
                d.filledBaseQty = BigFloat::parse("0.5");
                d.filledAvgPrice = BigFloat::parse("98.75");
            }));
        }
        f.alpaca->ordersToFetch = orders;
        // p1's tiny quantity checks that a long decimal is shown whole; p2's negative quantity
        // makes it a short.
        f.alpaca->positionsToFetch = {makePosition("p1", btc, "0.00012345", "100", "100"),
                                      makePosition("p2", eth, "-2", "110", "100"),
                                      makePosition("p3", btc, "1.5", "120", "101.25")};
        f.connectAlpaca();
        auto* brokersPanel = f.show(new BrokersPanel(f.services));
        // The account loads after the panel is shown, so the shot waits until the panel stops
        // loading.
        ASSERT_TRUE(test::pumpUntil([&] { return !brokersPanel->isLoading(); }));
        saveTradingShot(f.window.root(), "brokers_account_" + suffix + ".png");
        expectNothingCut(brokersPanel->balancesTable(), "balances " + suffix);
        auto* ordersPanel = f.show(new OrdersPanel(f.services));
        // Waits until the controller holds every fed order, one per status, before the shot.
        ASSERT_TRUE(test::pumpUntil([&] { return ordersPanel->controller().rows().length() == orders.size(); }));
        saveTradingShot(f.window.root(), "orders_" + suffix + ".png");
        expectNothingCut(ordersPanel->table(), "orders " + suffix);
        auto* positionsPanel = f.show(new PositionsPanel(f.services));
        ASSERT_TRUE(test::pumpUntil([&] { return positionsPanel->controller().rows().length() == 3; }));
        saveTradingShot(f.window.root(), "positions_" + suffix + ".png");
        expectNothingCut(positionsPanel->table(), "positions " + suffix);
    }
}

// Without an account service: the OAuth 2 brokers' cards dimmed with the reason under the name.
TEST(TradingPanelsScreenshot, CardsWithoutAnAccountServiceInBothLooksAndFrench) {
    for (const TradingLook& look : {TradingLook{true, AppLocalizations::english(), "dark"},
                                    TradingLook{false, AppLocalizations::english(), "light"},
                                    TradingLook{true, AppLocalizations::french(), "dark_fr"},
                                    TradingLook{false, AppLocalizations::french(), "light_fr"}}) {
        TradingPanelsFixture f(look.dark, look.texts, QSize(700, 260));
        BrokersService all{{}};
        addAllBrokers(all);
        f.services.brokers = &all;
        // Without an account service, only the two connectors whose signsInThroughAccountService()
        // is true (coinbase and alpaca) become unavailable, hence the count of 2.
        f.services.accountService = false;
        auto* panel = f.show(new BrokersPanel(f.services));
        int unavailable = 0;
        for (BrokerCardView* card : panel->cards()) unavailable += card->isAvailable() ? 0 : 1;
        EXPECT_EQ(unavailable, 2);
        saveTradingShot(f.window.root(), QStringLiteral("brokers_cards_no_account_service_") +
                                             QString::fromLatin1(look.suffix) + QStringLiteral(".png"));
    }
}

// The positions of an exchange with derivatives: a perpetual swap long and a dated future short
// at the exchange's mark price and P&L, a spot holding with a live price, and a position whose
// price has not come yet.
TEST(TradingPanelsScreenshot, SwapFutureAndSpotPositionsInBothLooksAndFrench) {
    for (const TradingLook& look : {TradingLook{true, AppLocalizations::english(), "dark"},
                                    TradingLook{false, AppLocalizations::english(), "light"},
                                    TradingLook{true, AppLocalizations::french(), "dark_fr"},
                                    TradingLook{false, AppLocalizations::french(), "light_fr"}}) {
        const QString suffix = QString::fromLatin1(look.suffix);
        TradingPanelsFixture f(look.dark, look.texts, QSize(1300, 220));
        // All four tickers come from symbols listed on the alpaca fake, so every position belongs
        // to the broker that gets connected.
        const Ticker swap = f.alpaca->list(QStringLiteral("BTC/USDT:USDT"))->ticker();
        const Ticker future = f.alpaca->list(QStringLiteral("BTC/USDT:USDT-250328"))->ticker();
        const Ticker spot = f.alpaca->list(QStringLiteral("ETH/USDT"))->ticker();
        const Ticker unlisted = f.alpaca->list(QStringLiteral("SOL/USDT:USDT"))->ticker();
        auto swapLong = makePosition("swap", swap, "0.03", "50000", "51000");
        // The swap and the future carry a reported P&L. The spot holding has none, and its
        // expected 156 equals 1.5 × (2104 − 2000).
        swapLong->reportedPnL = BigFloat::num(30);
        auto futureShort = makePosition("future", future, "-0.04", "60000", "59000");
        futureShort->reportedPnL = BigFloat::num(40);
        auto holding = makePosition("spot", spot, "1.5", "2000", "2104");
        auto unpriced = makePosition("unpriced", unlisted, "10", "150", "0");
        // The current price is cleared rather than set to zero, and that empty price goes with the
        // blank P&L expected for this row.
        unpriced->currentPrice.reset();
        f.alpaca->positionsToFetch = {swapLong, futureShort, holding, unpriced};
        f.connectAlpaca();
        auto* panel = f.show(new PositionsPanel(f.services));
        ASSERT_TRUE(test::pumpUntil([&] { return panel->controller().rows().length() == 4; }));
        saveTradingShot(f.window.root(), "positions_derivatives_" + suffix + ".png");
        expectNothingCut(panel->table(), "derivative positions " + suffix);
        // Rows are compared in the order they were fed; the unpriced position expects an empty
        // string, not zero.
        EXPECT_EQ(test::shownTexts(panel, {"SYMBOL", "PNL"}),
                  (std::vector<QStringList>{{"BTC/USDT:USDT", "30"},
                                            {"BTC/USDT:USDT-250328", "40"},
                                            {"ETH/USDT", "156"},
                                            {"SOL/USDT:USDT", ""}}))
            << suffix.toStdString();
    }
}

}  // namespace
}  // namespace zt
