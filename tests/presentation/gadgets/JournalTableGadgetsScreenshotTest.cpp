/*
 * Builds a journal page of four gadgets over a seeded account and captures it in five looks of
 * theme and language. addScreenshotAccount adds 250 trades over ten symbols and 50 other
 * transactions to the fake broker, and ScreenshotAccount answers nine balances at fixed US dollar
 * rates. JournalPage lays the spots table, distribution, profitable tickers and assets ring out in
 * a grid, waits for the assets to load and stops the ring's animation before capture. The test
 * analyses once, then per look checks row and ticker counts, a localized status cell and that
 * every visible column title shows whole, and saves a screenshot named after the look.
 */
#include "presentation/gadgets/GadgetJournalAnalysisSpots.h"
#include "presentation/gadgets/GadgetJournalAssets.h"
#include "presentation/gadgets/GadgetJournalDistribution.h"
#include "presentation/gadgets/GadgetJournalProfitableTickers.h"

#include "presentation/gadgets/GadgetTestSupport.h"
#include "presentation/gadgets/JournalAccountPort.h"
#include "presentation/gadgets/JournalAssetsRing.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"
#include "support/AsyncTestSupport.h"
#include "support/QtPrinters.h"

#include <QGridLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Nine balances, one of them locked in part, answered at once.
class ScreenshotAccount final : public UsdRatedAccount {
public:
    ScreenshotAccount() {
        // Each balance asset has a rate to the user's US dollars, so every row can be converted.
        rates = {{"USDT", 1},  {"BTC", 42000}, {"ETH", 2300}, {"SOL", 95},   {"BNB", 310},
                 {"ADA", 0.55}, {"XRP", 0.6},   {"DOT", 7.2},  {"DOGE", 0.09}};
    }
    bool isConnected() const override { return true; }
    QCoro::Task<std::vector<Balance>> getBalances() override {
        co_return std::vector<Balance>{{"USDT", 5200, 300, {}}, {"BTC", 0.12, 0.03, {}}, {"ETH", 1.8, 0, {}},
                                       {"SOL", 40, 5, {}},      {"BNB", 3, 0, {}},       {"ADA", 2500, 0, {}},
                                       {"XRP", 900, 100, {}},   {"DOT", 60, 0, {}},      {"DOGE", 7000, 0, {}}};
    }
};

// Ten tickers, 300 entries: 250 trades and 50 fees, deposits, withdrawals, dividends and exchanges.
void addScreenshotAccount(GadgetFixture& fixture) {
    // Stepping by 7 over ten symbols visits all ten, since 7 and 10 share no factor.
    static const char* const symbols[] = {"AAPL", "MSFT", "TSLA", "NVDA", "AMZN", "BTCUSDT", "ETHUSDT", "GOOG", "META", "NFLX"};
    for (int i = 0; i < 250; ++i) {
        // The move ranges from -9 to 13, so exits run from 86.5 to 119.5 against an entry of 100,
        // giving both wins and losses.
        const int move = (i * 37) % 23 - 9;
        // Trades close from 120 days back down to about 8 days back (120 - 249 * 0.45).
        fixture.addTrade(QString::fromLatin1(symbols[(i * 7) % 10]), "100", QString::number(100 + move * 1.5), 120 - i * 0.45);
    }
    const TransactionType kinds[] = {TransactionType::feeOrCommission, TransactionType::deposit,
                                     TransactionType::withdrawal, TransactionType::dividend, TransactionType::exchange};
    for (int i = 0; i < 50; ++i) {
        Transaction t;
        t.type = kinds[i % 5];
        // Transactions fall from 119 days back down to 6.3 days back (119 - 49 * 2.3), within the
        // trades' span.
        t.datetime = QDateTime::fromMSecsSinceEpoch(fixture.clock->nowMs() - static_cast<qint64>((119 - i * 2.3) * 86'400'000));
        t.symbol = QString::fromLatin1(symbols[i % 10]);
        // Withdrawals are -250, exchanges alternate -25 on odd and 40 on even indices, and the
        // rest are 12.5 plus the index.
        const double amount = t.type == TransactionType::withdrawal ? -250 : (t.type == TransactionType::exchange ? (i % 2 ? -25 : 40) : 12.5 + i);
        t.amount = BigFloat::parse(QString::number(amount).toStdString());
        t.amountCurrency = QStringLiteral("USD");
        // Only fees carry a note.
        t.notes = t.type == TransactionType::feeOrCommission ? QStringLiteral("Commission on ") + t.symbol : QString();
        fixture.sources->transactionList.push_back(t);
    }
}

struct JournalPage {
    JournalPage(GadgetFixture& fixture, ScreenshotAccount& account, bool dark, const AppLocalizations& texts)
        : window(dark, texts) {
        GadgetEnvironment environment = fixture.environment();
        // The assets gadget takes its balances from this account, not from the fake broker.
        environment.account = &account;
        auto* body = new QWidget();
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setSpacing(6);
        // The spots table spans the whole top row; the distribution fills the left of the two
        // lower rows, with profitable tickers and assets stacked on its right.
        spots = new GadgetJournalAnalysisSpots(fixture.item(GadgetJournalAnalysisSpots::type), fixture.section, environment);
        distribution = new GadgetJournalDistribution(fixture.item(GadgetJournalDistribution::type), fixture.section, environment);
        profitable = new GadgetJournalProfitableTickers(fixture.item(GadgetJournalProfitableTickers::type), fixture.section,
                                                        environment);
        // The assets gadget gets no section, so it does not follow the period.
        assets = new GadgetJournalAssets(fixture.item(GadgetJournalAssets::type), nullptr, environment);
        grid->addWidget(spots, 0, 0, 1, 2);
        grid->addWidget(distribution, 1, 0, 2, 1);
        grid->addWidget(profitable, 1, 1);
        grid->addWidget(assets, 2, 1);
        grid->setRowMinimumHeight(0, 420);
        grid->setRowMinimumHeight(1, 300);
        grid->setRowMinimumHeight(2, 260);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        window.scope->setContent(new PanelTheme(PanelThemeLevel::level2, body));
        window.scope->resize(1500, 1010);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
        // The balances arrive through a coroutine, so events are pumped until the assets view
        // shows content.
        EXPECT_TRUE(pumpUntil([&] { return assets->view() == GadgetJournalAssets::View::content; }));
        // A still picture: the ring drawn whole, not mid-animation.
        if (JournalAssetsRing* ring = assets->ring()) {
            ring->setAnimated(false);
            // Setting the ring's own sections again after turning animation off redraws them at
            // their final state.
            ring->setSections(ring->sections());
        }
        QCoreApplication::processEvents();
    }
    ScopedWindow window;
    GadgetJournalAnalysisSpots* spots = nullptr;
    GadgetJournalDistribution* distribution = nullptr;
    GadgetJournalProfitableTickers* profitable = nullptr;
    GadgetJournalAssets* assets = nullptr;
};

}  // namespace

TEST(JournalTableGadgetsScreenshotTest, DarkLightAndFrenchWithNoTitleCut) {
    GadgetFixture fixture;
    addScreenshotAccount(fixture);
    // One finished analysis serves every look's page.
    fixture.analyseNow();
    ScreenshotAccount account;
    struct Look {
        const char* name;
        bool dark;
        const AppLocalizations& texts;
    };
    for (const Look& look : {Look{"dark", true, AppLocalizations::english()}, Look{"light", false, AppLocalizations::english()},
                             Look{"french", true, AppLocalizations::french()},
                             Look{"spanish", true, AppLocalizations::spanish()},
                             Look{"spanish_light", false, AppLocalizations::spanish()}}) {
        JournalPage page(fixture, account, look.dark, look.texts);
        ASSERT_EQ(page.spots->stateView(), GadgetStateDataAnalysisSupport::StateView::content);
        // 250 trades plus 50 other transactions make the 300 rows.
        EXPECT_EQ(page.spots->controller()->rows().length(), 300u);
        EXPECT_EQ(page.distribution->kept().size(), 10u);
        EXPECT_EQ(page.profitable->tickers().size(), 10u);
        // One row for each of the nine balances.
        EXPECT_EQ(page.assets->rows().size(), 9u);
        // French cells in the French look.
        ExtCellPtr status = page.spots->table()->cellBuilder().build(
            page.spots, *page.spots->controller()->columns()[3], *page.spots->controller()->rows()[1], false, Qt::white);
        // The status text is checked only in the French look.
        if (look.dark && &look.texts == &AppLocalizations::french()) {
            EXPECT_TRUE(status->text() == "GAIN" || status->text() == "PERTE");
        }
        // Every column title shows whole.
        for (ExtHeaderTitle* title : page.window.scope->findChildren<ExtHeaderTitle*>()) {
            if (title->isVisible()) {
                EXPECT_EQ(title->shownText(), title->text()) << look.name;
            }
        }
        const QImage shot = page.window.scope->grab().toImage();
        // Each look is saved under its own name in the screenshot folder.
        EXPECT_TRUE(shot.save(screenshotFolder() + QStringLiteral("/journal_tables_%1.png").arg(QLatin1String(look.name))));
    }
}
