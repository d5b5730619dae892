#include "services/indicators/IndicatorsService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <map>

#include "core/json/JSonSupport.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_storage/PlainName.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

template <typename T>
T await(QCoro::Task<T> task) {
    auto outcome = test::startTask(std::move(task));
    EXPECT_TRUE(test::pumpUntil([&] { return outcome->done; }));
    return outcome->get();
}

IndicatorPtr userIndicator(const char* key, const char* name = "Mine") {
    auto indicator = std::make_shared<Indicator>();
    indicator->key = QString::fromLatin1(key);
    indicator->name = QString::fromLatin1(name);
    indicator->code = QStringLiteral("Property.int(\"n\", 3);");
    indicator->author = QStringLiteral("me");
    indicator->categories = {QStringLiteral("trend")};
    indicator->needOwnSpace = true;
    return indicator;
}

// The service over a temporary home folder; each service is one run of the terminal.
class IndicatorsServiceTest : public ::testing::Test {
protected:
    test::TempSupportFolder home;
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path()), std::make_shared<test::FakeClock>()};
    std::map<QString, QString> assets;  // the built-in scripts there are

    std::unique_ptr<IndicatorsService> start() {
        auto service = std::make_unique<IndicatorsService>(IndicatorsService::Dependencies{
            local, [this](const QString& path) -> std::optional<QString> {
                auto it = assets.find(path);
                if (it == assets.end()) return std::nullopt;
                return it->second;
            }});
        await(service->initialize());
        return service;
    }

    QString folder() const { return QDir(home.path()).filePath(QStringLiteral("local/indicators")); }
    QString document(const QString& name) const {
        QFile file(QDir(folder()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void writeDocument(const QString& name, const std::string& text) {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(text));
    }
    // Every file below the home folder, except the log.
    QStringList files() const {
        QStringList out;
        QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(home.path()).relativeFilePath(it.next());
            if (!path.startsWith(QStringLiteral("logs/"))) out << path;
        }
        out.sort();
        return out;
    }
    static QStringList keys(const IndicatorsService& service) {
        QStringList out;
        for (const auto& indicator : service.indicators()) out << indicator->key;
        return out;
    }
};

TEST_F(IndicatorsServiceTest, TheFourteenBuiltInsComeFirstInCatalogueOrder) {
    assets[QStringLiteral("jscore/indicator_rsi.js")] = QStringLiteral("Property.int(\"Length\", 14);");
    IndicatorsService idle({local});
    EXPECT_TRUE(idle.indicators().empty()) << "empty until initialised";

    auto service = start();
    struct Expected {
        const char* key;
        const char* name;
        bool ownSpace;
        const char* asset;
    };
    const Expected expected[] = {
        {"d30f416c-8ca3-4959-b6df-60dd86d97b7f", "Volume indicator", true, "volume"},
        {"651f661d-e527-4e55-8c44-a97d6724d64a", "SMA - Simple Moving Average", false, "sma"},
        {"354552cd-4832-44ec-a87d-af5545b3f5a3", "WMA - Weighted Moving Average", false, "wma"},
        {"94c6d796-96b9-4826-b76a-c5ec5c229a61", "EMA - Exponential Moving Average", false, "ema"},
        {"3838dc7c-f43d-40dc-96b7-41b463f95543", "RMA - Relative Moving Average", false, "rma"},
        {"253c0046-3ec4-421f-9382-2cec1b5f4703", "MACD - Moving Average Convergence / Divergence", true, "macd"},
        {"b1861b27-cea4-4cd5-b3bc-0c440538a5d7", "RSI - Relative Strength Index", true, "rsi"},
        {"71e84a99-e3f4-4cda-9370-8dbc445704e9", "Standard Deviation", true, "stdev"},
        {"27f98e40-b17d-47ca-bedb-3d65b469dd88", "Average True Range", true, "atr"},
        {"4d1586db-8e8f-4fdb-84cb-3bf430dc7858", "Pivots", false, "pivots"},
        {"287ea023-c296-4c19-a645-d3b48347bbea", "Super Trend", false, "supertrend"},
        {"b521de8c-e4ac-4032-bc62-4c75d3eda313", "Choppiness Index", true, "choppiness_index"},
        {"66dcb00d-97db-486d-ba15-18f8b41ddfd8", "Bollinger Bands", false, "bollinger_bands"},
        {"074cd8ab-00b2-4bf7-be0f-11179adfd7df", "Market Structure - RSI", false, "swing"},
    };
    ASSERT_EQ(service->indicators().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& indicator = dynamic_cast<const BuiltInIndicator&>(*service->indicators()[i]);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(indicator.key, QString::fromLatin1(expected[i].key));
        EXPECT_EQ(indicator.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(indicator.needOwnSpace, expected[i].ownSpace);
        EXPECT_EQ(indicator.assetPath(), QStringLiteral("jscore/indicator_%1.js").arg(expected[i].asset));
        EXPECT_TRUE(indicator.builtIn);
        EXPECT_FALSE(indicator.editable);
        EXPECT_EQ(indicator.author, QStringLiteral("DurazodAzodiza"));
        EXPECT_EQ(indicator.version, QStringLiteral("1.0"));
        EXPECT_TRUE(indicator.categories.contains(QStringLiteral("technical")));
        EXPECT_TRUE(indicator.properties.empty());
    }
    EXPECT_EQ(service->indicators()[7]->categories,
              (QStringList{"technical", "oscillator", "volatility"}));

    // The asset there is becomes the code; the thirteen missing ones are logged in one line.
    EXPECT_EQ(service->indicators()[6]->code, QStringLiteral("Property.int(\"Length\", 14);"));
    EXPECT_TRUE(service->indicators()[0]->code.isEmpty());
    const QString log = home.logText();
    EXPECT_EQ(log.count(QStringLiteral("Indicator scripts not found")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("jscore/indicator_volume.js")));
    EXPECT_FALSE(log.contains(QStringLiteral("jscore/indicator_rsi.js")));
}

TEST_F(IndicatorsServiceTest, TheIndicatorJsonCarriesItsEightKeysOnlyAndReadsStrictly) {
    auto indicator = userIndicator("k-1");
    indicator->addProperty(QStringLiteral("n"), std::make_shared<IntValue>(3), {}, {});
    const Json written = indicator->toJson();
    EXPECT_EQ(written.dump(), R"({"key":"k-1","name":"Mine","version":"1.0","code":"Property.int(\"n\", 3);",)"
                              R"("description":"","author":"me","categories":["trend"],"needOwnSpace":true})");
    auto read = Indicator::fromJson(written);
    EXPECT_EQ(read->toJson(), written);
    EXPECT_FALSE(read->builtIn);
    EXPECT_TRUE(read->editable);
    EXPECT_TRUE(read->properties.empty());

    for (const char* key : {"key", "name", "version", "code", "description", "author", "categories", "needOwnSpace"}) {
        Json missing = written;
        missing.erase(key);
        EXPECT_THROW(Indicator::fromJson(missing), JsonFieldError) << key;
        Json mistyped = written;
        mistyped[key] = std::string(key) == "needOwnSpace" ? Json("true") : Json(1);
        EXPECT_THROW(Indicator::fromJson(mistyped), JsonFieldError) << key;
    }
    Json category = written;
    category["categories"] = Json::array({"a", 2});
    EXPECT_THROW(Indicator::fromJson(category), JsonFieldError);
}

TEST_F(IndicatorsServiceTest, ASavedIndicatorIsInTheCatalogueAfterTheNextStartAfterTheBuiltIns) {
    {
        auto first = start();
        auto mine = userIndicator("1f0c7a2e-0000-1000-8000-00aa00bb00cc");
        mine->addProperty(QStringLiteral("n"), std::make_shared<IntValue>(3), {}, {});
        first->saveIndicator(mine);
        EXPECT_EQ(first->indicators().back(), mine);
        EXPECT_EQ(Json::parse(document(mine->key).toStdString()), mine->toJson()) << "no properties stored";
    }
    auto second = start();
    ASSERT_EQ(second->indicators().size(), 15u);
    const IndicatorPtr loaded = second->indicators().back();
    EXPECT_EQ(loaded->key, QStringLiteral("1f0c7a2e-0000-1000-8000-00aa00bb00cc"));
    EXPECT_EQ(loaded->name, QStringLiteral("Mine"));
    EXPECT_TRUE(loaded->needOwnSpace);
    EXPECT_FALSE(loaded->builtIn);
    EXPECT_TRUE(loaded->properties.empty());
}

TEST_F(IndicatorsServiceTest, BuiltInsAreNeitherSavedNorDeleted) {
    auto service = start();
    const QStringList before = keys(*service);
    const IndicatorPtr volume = service->indicators()[0];
    service->saveIndicator(volume);
    service->deleteIndicator(volume);
    // Even a copy built in elsewhere with a key of its own.
    auto stray = std::make_shared<IndicatorSMA>(AssetReader{});
    stray->key = QStringLiteral("stray");
    service->saveIndicator(stray);
    EXPECT_EQ(keys(*service), before);
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

TEST_F(IndicatorsServiceTest, SavingIsByObjectAndDeletingTakesTheDocumentAndTheEntry) {
    auto service = start();
    auto mine = userIndicator("k-1");
    service->saveIndicator(mine);
    mine->name = QStringLiteral("Renamed");
    service->saveIndicator(mine);
    EXPECT_EQ(keys(*service).count(QStringLiteral("k-1")), 1);
    EXPECT_TRUE(document(QStringLiteral("k-1")).contains(QStringLiteral("Renamed")));

    // Another object with that key is a second entry over the same document.
    auto twin = userIndicator("k-1", "Twin");
    service->saveIndicator(twin);
    EXPECT_EQ(keys(*service).count(QStringLiteral("k-1")), 2);
    EXPECT_TRUE(document(QStringLiteral("k-1")).contains(QStringLiteral("Twin")));

    service->deleteIndicator(mine);
    EXPECT_EQ(keys(*service).count(QStringLiteral("k-1")), 1);
    EXPECT_EQ(service->indicators().back(), twin);
    EXPECT_TRUE(files().isEmpty());
    // Deleting again, with no document left, only takes the entry.
    service->deleteIndicator(twin);
    EXPECT_EQ(keys(*service).count(QStringLiteral("k-1")), 0);
}

TEST_F(IndicatorsServiceTest, DocumentsThatDoNotReadOrWhoseKeyIsNoPlainNameAreSkippedAtStart) {
    auto good = userIndicator("good");
    Json escaping = userIndicator("../x")->toJson();
    Json incomplete = good->toJson();
    incomplete.erase("code");
    writeDocument(QStringLiteral("a-escaping"), escaping.dump());
    writeDocument(QStringLiteral("b-not-json"), "{\"key\": ");
    writeDocument(QStringLiteral("c-incomplete"), incomplete.dump());
    writeDocument(QStringLiteral("d-good"), good->toJson().dump());
    const QStringList before = files();

    auto service = start();
    ASSERT_EQ(service->indicators().size(), 15u);
    EXPECT_EQ(service->indicators().back()->key, QStringLiteral("good"));
    const QString log = home.logText();
    for (const char* name : {"a-escaping", "b-not-json", "c-incomplete"})
        EXPECT_TRUE(log.contains(QStringLiteral("The indicator document %1 is skipped").arg(name))) << name;

    // Nothing is written or deleted outside the folder, whatever the key.
    auto outside = userIndicator("../x");
    EXPECT_THROW(service->saveIndicator(outside), InvalidNameError);
    EXPECT_THROW(service->deleteIndicator(outside), InvalidNameError);
    EXPECT_EQ(service->indicators().size(), 15u);
    EXPECT_EQ(files(), before);
}

TEST_F(IndicatorsServiceTest, AStartWithoutAnIndicatorsFolderHasTheBuiltInsOnly) {
    auto service = start();
    EXPECT_EQ(service->indicators().size(), 14u);
    EXPECT_FALSE(QDir(folder()).exists());
}

// A chart whose panes have the given visual orders, the first showing the prices.
ChartingContextPtr chartWithPanes(std::initializer_list<int> orders) {
    auto chart = ChartingContext::create();
    bool first = true;
    for (int order : orders) {
        chart->subWindowsContext.push_back(std::make_shared<SubWindowContext>(
            nullptr, 100, order, first ? std::nullopt : std::optional(QStringLiteral("other"))));
        first = false;
    }
    return chart;
}

IndicatorContextPtr contextOf(const char* key) {
    return std::make_shared<IndicatorContext>(QString::fromLatin1(key), QStringLiteral("me"), QStringLiteral("I"),
                                              QStringLiteral("1.0"));
}

TEST_F(IndicatorsServiceTest, PlacingAndRemovingIndicatorsOnAChart) {
    IndicatorsService service({local});
    int events = 0;
    auto subscription = service.subscribeToContextEvents([&](const IndicatorContextEvent&) { ++events; });
    auto chart = chartWithPanes({0, 3});
    auto own = contextOf("own");
    auto overlay = contextOf("overlay");

    service.addContext(*chart, own, true);
    EXPECT_EQ(events, 0) << "announced after the call returns";
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 1);
    ASSERT_EQ(chart->subWindowsContext.size(), 3u);
    const SubWindowContextPtr pane = chart->subWindowsContext.back();
    EXPECT_EQ(pane->visualOrder, 4);
    EXPECT_EQ(pane->height, 100.0);
    EXPECT_EQ(pane->indicatorKey, QStringLiteral("own"));
    EXPECT_TRUE(pane->isAutoFit());

    service.addContext(*chart, overlay, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(chart->subWindowsContext.size(), 3u) << "no pane without own space";
    EXPECT_EQ(chart->indicatorsContext.contexts, (std::vector<IndicatorContextPtr>{own, overlay}));

    Indicator asked;
    asked.key = QStringLiteral("overlay");
    EXPECT_EQ(service.getContext(*chart, asked), overlay);
    asked.key = QStringLiteral("Overlay");
    EXPECT_EQ(service.getContext(*chart, asked), nullptr);

    // Removing an indicator without a pane leaves the panes alone; the other takes exactly its own.
    overlay->addProperty(QStringLiteral("n"), std::make_shared<IntValue>(3), {}, {});
    service.removeContext(*chart, overlay);
    EXPECT_TRUE(overlay->properties.empty());
    EXPECT_EQ(chart->subWindowsContext.size(), 3u);
    service.removeContext(*chart, own);
    ASSERT_EQ(chart->subWindowsContext.size(), 2u);
    EXPECT_EQ(chart->subWindowsContext[1]->indicatorKey, QStringLiteral("other"));
    EXPECT_TRUE(chart->indicatorsContext.contexts.empty());

    service.updateContext();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 5);
    subscription.cancel();
    service.updateContext();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 5);
}

TEST_F(IndicatorsServiceTest, AnOwnPaneOnAChartWithoutPanesGetsOrderOne) {
    IndicatorsService service({local});
    auto chart = ChartingContext::create();
    service.addContext(*chart, contextOf("own"), true);
    ASSERT_EQ(chart->subWindowsContext.size(), 1u);
    EXPECT_EQ(chart->subWindowsContext[0]->visualOrder, 1);
}

}  // namespace
}  // namespace zt
