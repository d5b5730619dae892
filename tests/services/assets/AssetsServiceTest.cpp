/*
 * Tests AssetsService against AssetsStandIn, a local HTTP server that plays Binance's price list
 * and exchange information endpoints and the backend's public currency reference file. A FakeClock
 * drives both the pauses between batches and the age of the shared currencies file. The fixture
 * serves a seven-entry reference file and four prices, plus 450 symbols that no known asset
 * splits. Those must be looked up through exchange information in batches. The initialize helper
 * advances the fake clock to each pending sleep until start-up ends. Other helpers read and write
 * the shared file at local/currencies.json under the temporary home.
 */
#include "services/assets/AssetsService.h"
#include "services/assets/CurrencySymbols.h"

#include "core/http/SmartHttpClient.h"
#include "core/json/JsonRead.h"
#include "core/result/ServerException.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_storage/UserIdSource.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <QUrlQuery>
#include <cmath>

namespace zt {
namespace {

using test::ReceivedRequest;
using test::ScriptedReply;

// The same path is used both to build the reference URL and to route requests in answer().
constexpr const char* referencePath = "/storage/v1/object/public/markets_data/currencies.json";

ScriptedReply jsonReply(int status, const Json& body) {
    // The body is the compact dump of the JSON value, sent with a JSON content type.
    return ScriptedReply{status, {{"Content-Type", "application/json;charset=UTF-8"}}, QByteArray::fromStdString(body.dump())};
}

// Binance's public price list and exchange information, and the backend's public reference
// file, on 127.0.0.1. It refuses what Binance refuses (over 200 symbols a batch) and notes
// anything a real peer would mind in `problems`.
class AssetsStandIn {
public:
    explicit AssetsStandIn(test::FakeClock& clock) : clock_(clock) {
        // Every request the server receives is answered by answer(), which reads the fields below
        // when it runs, so tests can change them between services.
        server.respond = [this](const ReceivedRequest& request) { return answer(request); };
    }

    QString binanceUrl() const { return server.url(QString()).toString(); }
    QUrl referenceUrl() const { return server.url(QLatin1String(referencePath)); }

    // Served at /api/v3/ticker/price while pricesStatus is 200; any other status gets an error
    // body instead.
    Json prices = Json::array();
    int pricesStatus = 200;
    // Symbol to base and quote asset; a symbol missing here is left out of the exchange
    // information answer.
    std::map<std::string, std::pair<std::string, std::string>> exchangeInfo;
    int failBatch = -1;  // the batch answered 400, counting from 0
    Json reference = Json::object();
    int referenceStatus = 200;

    // Filled by each exchange information request, including refused ones, so their counts show
    // how many batches were sent.
    std::vector<qint64> batchTimes;
    std::vector<std::size_t> batchSizes;
    // Every symbol asked about, in order, from the batches that were answered normally.
    QStringList lookedUp;
    int referenceRequests = 0;
    // Empty after a start-up that behaved as Binance requires.
    QStringList problems;

private:
    ScriptedReply answer(const ReceivedRequest& request) {
        const QByteArray target = request.target;
        // Query strings are cut off so routing depends only on the path.
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        // A failed price list answers with a JSON error body rather than an array.
        if (path == "/api/v3/ticker/price") return jsonReply(pricesStatus, pricesStatus == 200 ? prices : Json{{"code", -1}});
        if (path == "/api/v3/exchangeInfo") return batch(target);
        if (path == referencePath) {
            ++referenceRequests;
            return referenceStatus == 200 ? jsonReply(200, reference) : ScriptedReply{referenceStatus, {}, "<html>down</html>"};
        }
        return ScriptedReply{404, {}, "not found"};
    }

    ScriptedReply batch(const QByteArray& target) {
        const QByteArray query = target.mid(target.indexOf('?') + 1);
        // Raw brackets, quotes or commas in the query mean the JSON list was not percent-encoded.
        if (query.contains('[') || query.contains('"') || query.contains(','))
            problems << "symbols not percent-encoded: " + QString::fromUtf8(query);
        const QString text = QUrlQuery(QString::fromUtf8(query)).queryItemValue("symbols", QUrl::FullyDecoded);
        // With exceptions turned off, unparseable text yields a discarded value instead of
        // throwing, and it is answered 400 below.
        const Json symbols = Json::parse(text.toStdString(), nullptr, false);
        if (!symbols.is_array()) return jsonReply(400, {{"code", -1100}, {"msg", "Illegal characters in symbols"}});
        // Two batches less than 300 ms apart on the fake clock are flagged as a problem.
        if (!batchTimes.empty() && clock_.nowMs() - batchTimes.back() < 300) problems << "batches closer than 300 ms";
        batchTimes.push_back(clock_.nowMs());
        batchSizes.push_back(symbols.size());
        if (symbols.size() > 200) {
            problems << "more than 200 symbols in a batch";
            return jsonReply(400, {{"code", -1128}, {"msg", "Too many symbols"}});
        }
        // batchSizes.size() - 1 is the index of the current batch, so failBatch = 1 fails the
        // second batch.
        if (static_cast<int>(batchSizes.size()) - 1 == failBatch) return jsonReply(400, {{"code", -1121}});
        Json found = Json::array();
        for (const Json& symbol : symbols) {
            lookedUp << QString::fromStdString(symbol.get<std::string>());
            auto it = exchangeInfo.find(symbol.get<std::string>());
            if (it == exchangeInfo.end()) continue;
            found.push_back({{"symbol", it->first}, {"status", "TRADING"}, {"baseAsset", it->second.first},
                             {"quoteAsset", it->second.second}});
        }
        return jsonReply(200, {{"timezone", "UTC"}, {"symbols", found}});
    }

    test::FakeClock& clock_;

public:
    test::LocalHttpServer server;
};

class SignedInUser final : public UserIdSource {
public:
    // A signed-in user gives the per-user folder a name, so the tests can check that the
    // currencies file is not written there.
    std::optional<QString> getUserId() const override { return QStringLiteral("user-7"); }
};

Json referenceFixture() {
    // It has five forex entries and one crypto entry. XXX has no rate, so its entry fails to read.
    // CHF's rate is written as an integer.
    return Json::parse(R"({"currencies": [
        {"code": "EUR", "symbol": "€", "name": "Euro", "rate": 1.1, "image": null, "type": "forex"},
        {"code": "GBP", "symbol": "£", "name": "British Pound", "rate": 1.27, "image": "gbp.png", "type": "forex"},
        {"code": "JPY", "symbol": "¥", "name": "Japanese Yen", "rate": 0.0067, "image": null, "type": "forex"},
        {"code": "CHF", "symbol": "Fr", "name": "Swiss Franc", "rate": 1, "image": null, "type": "forex"},
        {"code": "CAD", "symbol": "C$", "name": "Canadian Dollar", "rate": 0.74, "image": null, "type": "forex"},
        {"code": "BTC", "symbol": "B", "name": "Bitcoin", "rate": 50000, "image": null, "type": "crypto"},
        {"code": "XXX", "symbol": "?", "name": "No rate", "image": null, "type": "forex"}
    ]})");
}

class AssetsServiceTest : public ::testing::Test {
protected:
    AssetsServiceTest() {
        standIn.reference = referenceFixture();
        standIn.prices = Json::parse(R"([
            {"symbol": "BTCUSDT", "price": "50000.00000000"},
            {"symbol": "ETHBTC", "price": "0.05000000"},
            {"symbol": "DOGEUSDT", "price": "0.10000000"},
            {"symbol": "LTCUSDT", "price": "abc"}
        ])");
        // 450 symbols no known asset splits: three batches.
        for (int i = 0; i < 450; ++i) {
            // Zero-padded to three digits, e.g. i = 7 gives base ZZ007 and symbol ZZ007QZ.
            const std::string base = QStringLiteral("ZZ%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
            standIn.prices.push_back({{"symbol", base + "QZ"}, {"price", "2.0"}});
            standIn.exchangeInfo[base + "QZ"] = {base, "QZ"};
        }
    }

    // value_or only replaces a missing URL. An empty QUrl passed on purpose is kept, and the tests
    // use it to mean no account service.
    std::unique_ptr<AssetsService> makeService(std::optional<QUrl> reference = std::nullopt, QString bundled = {}) {
        return std::make_unique<AssetsService>(AssetsService::Dependencies{
            .local = local,
            .http = std::make_shared<SmartHttpClient>(QStringLiteral("assets"), nullptr,
                                                      SmartHttpClient::Options{.clock = clock}),
            .referenceFileUrl = reference.value_or(standIn.referenceUrl()),
            .bundledReferenceFile = std::move(bundled),
            .binanceRestUrl = standIn.binanceUrl(),
            .clock = clock,
            .currencySymbol = {}});
    }
    // Runs initialize to its end, moving the fake clock over the pauses between batches.
    void initialize(AssetsService& service) {
        auto outcome = test::startTask(service.initialize());
        ASSERT_TRUE(test::pumpUntil([&] {
            // The clock moves only while the task waits on a sleep, so the pauses between batches
            // pass at once and keep their fake timestamps.
            if (!outcome->done && clock->hasPendingSleep()) clock->advanceToNextSleep();
            return outcome->done;
        }, 20000));
        outcome->get();
    }
    QString sharedFile() const { return QDir(home.path()).filePath("local/currencies.json"); }
    void writeSharedFile(const QByteArray& text) {
        QDir().mkpath(QDir(home.path()).filePath("local"));
        QFile file(sharedFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    Json readSharedFile() const {
        QFile file(sharedFile());
        // A missing file reads as null rather than failing the test.
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        return Json::parse(file.readAll().toStdString());
    }
    static QStringList codesOf(const auto& assets) {
        QStringList codes;
        for (const auto& asset : assets) codes << asset->code;
        return codes;
    }

    test::TempSupportFolder home;
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    AssetsStandIn standIn{*clock};
    SignedInUser user;
    // Local storage sits under the temporary home and reads the fake clock, which the file's age
    // checks depend on.
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path(), &user), clock};
};

TEST_F(AssetsServiceTest, ConvertsBetweenCurrenciesAndCryptoAssetsAlongTheShortestPath) {
    auto service = makeService();
    initialize(*service);
    // Only the forex entries with a rate are kept, and USD is added last.
    EXPECT_EQ(codesOf(service->currenciesService().currencies()), (QStringList{"EUR", "GBP", "JPY", "CHF", "CAD", "USD"}));
    EXPECT_EQ(service->currenciesService().findCurrency(" usd ")->code, "USD");
    EXPECT_EQ(service->currenciesService().findCurrency("gbp")->image, "gbp.png");
    EXPECT_FALSE(service->currenciesService().findCurrency("BTC"));  // a crypto entry of the reference file
    EXPECT_THAT(home.logText().toStdString(), ::testing::HasSubstr("Json serialization error"));  // the one without a rate

    // BTC→USDT is 50000, USDT→USD is 1, and EUR→USD is walked backward.
    EXPECT_DOUBLE_EQ(service->getConverter("BTC", "EUR")->rate, 50000 * 1 * (1 / 1.1));
    // 127 EUR × 1.1 = 139.7 USD, and 139.7 / 1.27 = 110 GBP.
    EXPECT_NEAR(service->getConverter("eur", "gbp")->convert(127), 110, 1e-9);
    EXPECT_EQ(service->getConverter("EUR", "EUR")->rate, 1);
    EXPECT_DOUBLE_EQ(service->getConverter("ETH", "USD")->rate, 0.05 * 50000);
    EXPECT_DOUBLE_EQ(service->getConverter("DOGE", "USDT")->rate, 0.1);
    // ZZ007QZ was split only through exchange information, then priced at 2.0.
    EXPECT_DOUBLE_EQ(service->getConverter("ZZ007", "QZ")->rate, 2);

    // "abc" adds no rate; two known assets without a path have none either, never 1.
    ASSERT_TRUE(service->cryptosService().findCrypto("ltc"));
    // LTC is known from splitting LTCUSDT, but its price "abc" adds no edge, so the converter
    // exists without a rate.
    EXPECT_FALSE(service->getConverter("LTC", "USDT")->hasRate());
    EXPECT_TRUE(std::isnan(service->getConverter("ZZ007", "EUR")->convert(10)));
    try {
        // An unknown code throws instead of returning a converter.
        service->getConverter("XYZ", "EUR");
        ADD_FAILURE() << "no exception";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.toString(), "Currency not found: XYZ or EUR");
    }
}

TEST_F(AssetsServiceTest, SymbolsAreLookedUpTwoHundredAtATimeThreeHundredMillisecondsApart) {
    auto service = makeService();
    initialize(*service);
    EXPECT_TRUE(standIn.problems.isEmpty()) << standIn.problems.join('\n').toStdString();
    // 450 symbols in batches of at most 200 give 200 + 200 + 50.
    EXPECT_EQ(standIn.batchSizes, (std::vector<std::size_t>{200, 200, 50}));
    ASSERT_EQ(standIn.batchTimes.size(), 3u);
    EXPECT_EQ(standIn.batchTimes[1] - standIn.batchTimes[0], 300);
    EXPECT_EQ(standIn.batchTimes[2] - standIn.batchTimes[1], 300);
    // Six-character symbols split in the middle, known assets without asking.
    for (const char* symbol : {"ETHBTC", "BTCUSDT", "DOGEUSDT", "LTCUSDT"}) EXPECT_FALSE(standIn.lookedUp.contains(symbol));
    EXPECT_EQ(standIn.lookedUp.first(), "ZZ000QZ");
    // Only the 450 symbols that known assets cannot split are asked about.
    EXPECT_EQ(standIn.lookedUp.size(), 450);
    EXPECT_EQ(codesOf(service->cryptosService().cryptos()).mid(0, 5), (QStringList{"BTC", "USDT", "ETH", "DOGE", "LTC"}));
}

TEST_F(AssetsServiceTest, AConverterIsCachedUntilAnyRateChanges) {
    auto service = makeService();
    initialize(*service);
    const AssetConverterPtr first = service->getConverter("BTC", "EUR");
    // The cache returns the same object even when the codes are given in another case or with
    // spaces.
    EXPECT_EQ(service->getConverter("BTC", "EUR"), first);
    EXPECT_EQ(service->getConverter(" btc", "EUR "), first);
    service->addConversion("GBP", "USD", 1.27);  // the same rate again: nothing changed
    EXPECT_EQ(service->getConverter("BTC", "EUR"), first);
    service->addConversion("USDT", "USD", 0.999);  // on the path, not the pair itself
    const AssetConverterPtr second = service->getConverter("BTC", "EUR");
    EXPECT_NE(second, first);
    // The new USDT rate is on the BTC–EUR path, so the rate becomes 50000 × 0.999 / 1.1.
    EXPECT_DOUBLE_EQ(second->rate, 50000 * 0.999 / 1.1);
    EXPECT_DOUBLE_EQ(first->rate, 50000 / 1.1);  // a converter in hand keeps its rate
}

TEST_F(AssetsServiceTest, CurrencySymbolsAreThoseOfTheLocaleDataAsNodeFormatsThem) {
    auto service = makeService();
    initialize(*service);
    Json codes = Json::array();
    for (const auto& currency : service->currenciesService().currencies()) codes.push_back(currency->code.toStdString());
    // Node's Intl data gives the narrow symbol for each code in en-US, which serves as the
    // expected value.
    const QByteArray output = test::runNode(
        {"-e",
         "const out = {};"
         "for (const code of JSON.parse(process.argv[1])) out[code] = new Intl.NumberFormat('en-US', {style: "
         "'currency', currency: code, currencyDisplay: 'narrowSymbol'}).formatToParts(1)"
         ".find((part) => part.type === 'currency').value;"
         "console.log(JSON.stringify(out));",
         QString::fromStdString(codes.dump())});
    const Json expected = Json::parse(output.toStdString());
    ASSERT_EQ(expected.size(), 6u);
    for (const auto& currency : service->currenciesService().currencies())
        EXPECT_EQ(currency->symbol.toStdString(), expected[currency->code.toStdString()].get<std::string>())
            << currency->code.toStdString();
    // A code the table lacks is returned as its own symbol.
    EXPECT_EQ(CurrencySymbols::narrowSymbol("nope"), "nope");
}

TEST_F(AssetsServiceTest, TheRebuiltCurrenciesAreKeptInTheSharedFile) {
    auto service = makeService();
    initialize(*service);
    const Json stored = readSharedFile();
    ASSERT_TRUE(stored.is_object());
    // With no date stored, "updated" stays null.
    EXPECT_TRUE(stored["updated"].is_null());
    ASSERT_EQ(stored["currencies"].size(), 6u);
    EXPECT_EQ(stored["currencies"][0], Json::parse(R"({"code": "EUR", "symbol": "€", "name": "Euro", "image": "",
                                                   "type": "forex", "exchgRateToUSD": 1.1})"));
    // Index 3 is CHF, whose integer 1 in the reference file is stored as 1.0.
    EXPECT_EQ(stored["currencies"][3]["exchgRateToUSD"], 1.0);
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath("user-7/currencies.json")));
}

TEST_F(AssetsServiceTest, ADamagedSharedFileIsDeletedWhereItLiesAndRebuilt) {
    writeSharedFile("{\"updated\": null, \"currencies\": [");
    standIn.referenceStatus = 404;
    auto service = makeService();
    initialize(*service);
    // The damaged file is removed even though the reference file cannot be fetched; the currencies
    // then stay empty.
    EXPECT_FALSE(QFile::exists(sharedFile()));
    EXPECT_TRUE(service->currenciesService().currencies().empty());
    EXPECT_THAT(home.logText().toStdString(), ::testing::HasSubstr("Unable to update the currencies"));

    // A file whose date does not parse and which lists nothing is replaced by the six rebuilt
    // currencies.
    writeSharedFile("{\"updated\": \"yesterday\", \"currencies\": []}");
    standIn.referenceStatus = 200;
    auto second = makeService();
    initialize(*second);
    EXPECT_EQ(readSharedFile()["currencies"].size(), 6u);
    EXPECT_EQ(second->currenciesService().currencies().size(), 6u);
}

TEST_F(AssetsServiceTest, ARecentFileSkipsTheCurrencyRebuildButCryptoAssetsAreRebuiltAtEveryStart) {
    const struct {
        qint64 ageMinutes;
        int referenceRequests;
    } cases[] = {{4 * 60, 0}, {5 * 60 - 1, 0}, {5 * 60, 1}, {26 * 60, 1}};
    for (const auto& c : cases) {
        const QDateTime updated = QDateTime::fromMSecsSinceEpoch(clock->nowMs() - c.ageMinutes * 60'000, Qt::UTC);
        const Json file = {{"updated", JsonRead::isoText(updated)},
                           {"currencies", Json::array({{{"code", "EUR"}, {"symbol", "€"}, {"name", "Euro"}, {"image", ""},
                                                        {"type", "forex"}, {"exchgRateToUSD", 1.25}}})}};
        writeSharedFile(QByteArray::fromStdString(file.dump()));
        standIn.referenceRequests = 0;
        auto service = makeService();
        initialize(*service);
        EXPECT_EQ(standIn.referenceRequests, c.referenceRequests) << c.ageMinutes;
        EXPECT_EQ(service->updated(), updated) << c.ageMinutes;
        EXPECT_FALSE(service->cryptosService().cryptos().empty()) << c.ageMinutes;
        // A rebuilt list takes EUR at 1.1 from the reference file; a kept file gives 1.25.
        const double eurToUsd = c.referenceRequests ? 1.1 : 1.25;
        EXPECT_DOUBLE_EQ(service->getConverter("BTC", "EUR")->rate, 50000 / eurToUsd) << c.ageMinutes;
    }
}

// The copy of the reference file a release carries: it serves when neither the local copy nor an
// account service has newer currencies, and asks nothing.
TEST_F(AssetsServiceTest, TheReleasesCopyServesWhenNeitherTheLocalCopyNorTheAccountServiceIsNewer) {
    const qint64 day = 86'400'000;
    QTemporaryDir release;
    const QString bundled = release.filePath("currencies.json");
    {
        // The bundled copy is ten days old and prices EUR at 1.17.
        const Json copy = {{"updated", JsonRead::isoText(QDateTime::fromMSecsSinceEpoch(clock->nowMs() - 10 * day, Qt::UTC))},
                           {"currencies", Json::array({{{"code", "EUR"}, {"symbol", "€"}, {"name", "Euro"}, {"rate", 1.17},
                                                        {"image", nullptr}, {"type", "forex"}}})}};
        QFile file(bundled);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(copy.dump()));
    }
    const struct {
        const char* what;
        std::optional<qint64> localAgeDays;  // none: no local copy
        bool accountService;
        double eurToUsd;
        int referenceRequests;
    } cases[] = {
        {"no local copy, no account service", std::nullopt, false, 1.17, 0},
        {"an older local copy, no account service", 30, false, 1.17, 0},
        {"a newer local copy, no account service", 2, false, 1.25, 0},
        {"no local copy, the account service answers", std::nullopt, true, 1.1, 1},
    };
    for (const auto& c : cases) {
        QFile::remove(sharedFile());
        if (c.localAgeDays) {
            const QDateTime updated = QDateTime::fromMSecsSinceEpoch(clock->nowMs() - *c.localAgeDays * day, Qt::UTC);
            const Json file = {{"updated", JsonRead::isoText(updated)},
                               {"currencies", Json::array({{{"code", "EUR"}, {"symbol", "€"}, {"name", "Euro"},
                                                            {"image", ""}, {"type", "forex"}, {"exchgRateToUSD", 1.25}},
                                                           {{"code", "USD"}, {"symbol", "$"}, {"name", "Dollar"},
                                                            {"image", ""}, {"type", "forex"}, {"exchgRateToUSD", 1.0}}})}};
            writeSharedFile(QByteArray::fromStdString(file.dump()));
        }
        standIn.referenceRequests = 0;
        // An empty URL means no account service, so only the local copy and the bundled copy
        // compete.
        auto service = makeService(c.accountService ? standIn.referenceUrl() : QUrl(), bundled);
        initialize(*service);
        EXPECT_EQ(standIn.referenceRequests, c.referenceRequests) << c.what;
        EXPECT_DOUBLE_EQ(service->getConverter("EUR", "USD")->rate, c.eurToUsd) << c.what;
    }
}

TEST_F(AssetsServiceTest, FailedLookupsLeaveNoCryptoAssetsAndStartUpGoesOn) {
    const struct {
        int pricesStatus;
        int failBatch;
        const char* logged;
    } cases[] = {{500, -1, "Failed to fetch Binance prices"}, {200, 1, "Failed to fetch batch: 400"}};
    for (const auto& c : cases) {
        standIn.pricesStatus = c.pricesStatus;
        standIn.failBatch = c.failBatch;
        standIn.batchSizes.clear();
        standIn.batchTimes.clear();
        auto service = makeService();
        initialize(*service);
        EXPECT_TRUE(service->cryptosService().cryptos().empty()) << c.logged;
        EXPECT_EQ(service->currenciesService().currencies().size(), 6u);
        // Currencies still load, but no crypto node enters the graph, so converting BTC throws.
        EXPECT_FALSE(service->graph().node("BTC")) << c.logged;
        EXPECT_THAT(home.logText().toStdString(), ::testing::HasSubstr("Unable to update the crypto assets"));
        EXPECT_THAT(home.logText().toStdString(), ::testing::HasSubstr(c.logged));
        EXPECT_THROW(service->getConverter("BTC", "USD"), ServerException);
    }
}

TEST_F(AssetsServiceTest, DestroyingTheServiceWhileItInitializesIsSafe) {
    auto service = makeService();
    auto outcome = test::startTask(service->initialize());
    // Pumping stops once the first batch has arrived, so the service is destroyed mid-way through
    // start-up.
    ASSERT_TRUE(test::pumpUntil([&] { return !standIn.batchTimes.empty(); }));
    service.reset();
    ASSERT_TRUE(test::pumpUntil([&] {
        if (!outcome->done && clock->hasPendingSleep()) clock->advanceToNextSleep();
        return outcome->done;
    }));
    // The task still runs to its end after the service is gone, and its outcome holds no
    // exception.
    EXPECT_NO_THROW(outcome->get());
}

}  // namespace
}  // namespace zt
