/*
 * Tests the indicator catalogue service over a temporary home folder with a fake clock. start()
 * builds a service whose script reader looks up the fixture's assets map, then awaits its
 * initialisation. Each start is a fresh run over the same folder, so documents written by one
 * service are read by the next. The helpers read and write documents directly under
 * local/indicators and list every non-log file, so the tests can check both the catalogue and the
 * disk. The last tests build charts by hand and check how contexts are placed, removed and
 * announced through the subscription.
 */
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
T awaitTask(QCoro::Task<T> task) {
    // Starts the coroutine and pumps the event loop until it reports done. A task that never
    // finishes fails the expectation before get() is called.
    auto outcome = test::startTask(std::move(task));
    EXPECT_TRUE(test::pumpUntil([&] { return outcome->done; }));
    return outcome->get();
}

IndicatorPtr userIndicator(const char* key, const char* name = "Mine") {
    // The indicator is user-made, with author, one category and own-space set. Its code declares
    // an int property, but properties stay empty because nothing parses the code here.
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
    // The storage is rooted at the temporary folder, so every file a service writes lands under
    // home.path().
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path()), std::make_shared<test::FakeClock>()};
    std::map<QString, QString> assets;  // the built-in scripts there are

    std::unique_ptr<IndicatorsService> start() {
        // The reader returns nullopt for any path missing from assets, which the service treats as
        // a missing script. The lambda reads assets when it is called, so entries must be added
        // before start().
        auto service = std::make_unique<IndicatorsService>(IndicatorsService::Dependencies{
            local, [this](const QString& path) -> std::optional<QString> {
                auto it = assets.find(path);
                if (it == assets.end()) return std::nullopt;
                return it->second;
            }});
        awaitTask(service->initialize());
        return service;
    }

    // The service creates this folder only when it saves. A start with no saved documents leaves
    // it absent.
    QString folder() const { return QDir(home.path()).filePath(QStringLiteral("local/indicators")); }
    // A file that cannot be opened reads as an empty string, so a missing document and an empty
    // one look the same.
    QString document(const QString& name) const {
        QFile file(QDir(folder()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void writeDocument(const QString& name, const std::string& text) {
        // The folder is created first, so documents can be planted before any service has run. The
        // file closes when it leaves scope.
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
            // The log is written under logs/ in the same home, and it is excluded so that "no
            // files" means no indicator data.
            if (!path.startsWith(QStringLiteral("logs/"))) out << path;
        }
        // Sorted so that comparisons do not depend on the order the directory iterator yields.
        out.sort();
        return out;
    }
    static QStringList keys(const IndicatorsService& service) {
        // The keys come in catalogue order: the fourteen built-ins, then the user documents.
        QStringList out;
        for (const auto& indicator : service.indicators()) out << indicator->key;
        return out;
    }
};

TEST_F(IndicatorsServiceTest, TheFourteenBuiltInsComeFirstInCatalogueOrder) {
    assets[QStringLiteral("jscore/indicator_rsi.js")] = QStringLiteral("Property.int(\"Length\", 14);");
    // This service has only the storage and has not been initialised, so its catalogue is still
    // empty.
    IndicatorsService idle({local});
    EXPECT_TRUE(idle.indicators().empty()) << "empty until initialised";

    auto service = start();
    struct Expected {
        const char* key;
        const char* name;
        bool ownSpace;
        const char* asset;
    };
    // The table order is the catalogue order asserted below, and each asset name expands to
    // jscore/indicator_<asset>.js.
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
        // A reference dynamic_cast throws if the entry is not a BuiltInIndicator, which fails the
        // test.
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
        // Built-ins start with no properties, because no script is parsed during initialisation.
        EXPECT_TRUE(indicator.properties.empty());
    }
    // Entry 7, Standard Deviation, is the one checked for carrying three categories.
    EXPECT_EQ(service->indicators()[7]->categories,
              (QStringList{"technical", "oscillator", "volatility"}));

    // The asset there is becomes the code; the thirteen missing ones are logged in one line.
    EXPECT_EQ(service->indicators()[6]->code, QStringLiteral("Property.int(\"Length\", 14);"));
    EXPECT_TRUE(service->indicators()[0]->code.isEmpty());
    const QString log = home.logText();
    // All thirteen missing paths share a single log line, which names volume but never the rsi
    // script that was found.
    EXPECT_EQ(log.count(QStringLiteral("Indicator scripts not found")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("jscore/indicator_volume.js")));
    EXPECT_FALSE(log.contains(QStringLiteral("jscore/indicator_rsi.js")));
}

TEST_F(IndicatorsServiceTest, TheIndicatorJsonCarriesItsEightKeysOnlyAndReadsStrictly) {
    auto indicator = userIndicator("k-1");
    indicator->addProperty(QStringLiteral("n"), std::make_shared<IntValue>(3), {}, {});
    // The property added above is not written: the JSON has eight keys in a fixed order. The
    // version defaults to "1.0" and the description to an empty string.
    const Json written = indicator->toJson();
    EXPECT_EQ(written.dump(), R"({"key":"k-1","name":"Mine","version":"1.0","code":"Property.int(\"n\", 3);",)"
                              R"("description":"","author":"me","categories":["trend"],"needOwnSpace":true})");
    // An indicator read back from JSON is user-made and editable, and has no properties.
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
        // Each key is either removed or given a value of the wrong type. needOwnSpace gets the
        // string "true" and every other key gets the number 1, and both must throw JsonFieldError.
        mistyped[key] = std::string(key) == "needOwnSpace" ? Json("true") : Json(1);
        EXPECT_THROW(Indicator::fromJson(mistyped), JsonFieldError) << key;
    }
    Json category = written;
    // A category list with one non-string element is rejected as a whole.
    category["categories"] = Json::array({"a", 2});
    EXPECT_THROW(Indicator::fromJson(category), JsonFieldError);
}

TEST_F(IndicatorsServiceTest, ASavedIndicatorIsInTheCatalogueAfterTheNextStartAfterTheBuiltIns) {
    {
        // The first service is destroyed at the end of this scope, before the second run starts.
        auto first = start();
        auto mine = userIndicator("1f0c7a2e-0000-1000-8000-00aa00bb00cc");
        mine->addProperty(QStringLiteral("n"), std::make_shared<IntValue>(3), {}, {});
        first->saveIndicator(mine);
        EXPECT_EQ(first->indicators().back(), mine);
        // A key in this form is stored under itself as the file name, and the stored JSON carries
        // no properties.
        EXPECT_EQ(Json::parse(document(mine->key).toStdString()), mine->toJson()) << "no properties stored";
    }
    auto second = start();
    // The count is the fourteen built-ins plus the one saved indicator.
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
    // Nothing is written at all, not even the indicators folder.
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

TEST_F(IndicatorsServiceTest, SavingIsByObjectAndDeletingTakesTheDocumentAndTheEntry) {
    auto service = start();
    auto mine = userIndicator("k-1");
    service->saveIndicator(mine);
    // Saving the same object again replaces its entry in place, so the key appears once.
    mine->name = QStringLiteral("Renamed");
    service->saveIndicator(mine);
    EXPECT_EQ(keys(*service).count(QStringLiteral("k-1")), 1);
    EXPECT_TRUE(document(QStringLiteral("k-1")).contains(QStringLiteral("Renamed")));

    // Another object with that key is a second entry over the same document.
    auto twin = userIndicator("k-1", "Twin");
    // Entries are matched by object, not by key, so the twin adds a second entry. It rewrites the
    // one document, and the last save wins.
    service->saveIndicator(twin);
    EXPECT_EQ(keys(*service).count(QStringLiteral("k-1")), 2);
    EXPECT_TRUE(document(QStringLiteral("k-1")).contains(QStringLiteral("Twin")));

    // Deleting one object removes its entry and the shared document. The twin's entry stays, as
    // the last one.
    service->deleteIndicator(mine);
    EXPECT_EQ(keys(*service).count(QStringLiteral("k-1")), 1);
    EXPECT_EQ(service->indicators().back(), twin);
    EXPECT_TRUE(files().isEmpty());
    // Deleting again, with no document left, only takes the entry.
    service->deleteIndicator(twin);
    EXPECT_EQ(keys(*service).count(QStringLiteral("k-1")), 0);
}

TEST_F(IndicatorsServiceTest, DocumentsThatDoNotReadAreSkippedAtStart) {
    auto good = userIndicator("good");
    Json incomplete = good->toJson();
    incomplete.erase("code");
    // The three documents are not JSON, JSON missing its code field, and a valid one.
    writeDocument(QStringLiteral("b-not-json"), "{\"key\": ");
    writeDocument(QStringLiteral("c-incomplete"), incomplete.dump());
    writeDocument(QStringLiteral("d-good"), good->toJson().dump());

    auto service = start();
    // Only the valid document is loaded. Each bad one is skipped and logged by its file name, and
    // the start still succeeds.
    ASSERT_EQ(service->indicators().size(), 15u);
    EXPECT_EQ(service->indicators().back()->key, QStringLiteral("good"));
    const QString log = home.logText();
    for (const char* name : {"b-not-json", "c-incomplete"})
        EXPECT_TRUE(log.contains(QStringLiteral("The indicator document %1 is skipped").arg(name))) << name;
}

// Any key, whatever it holds, is kept under a name of its own in the folder and found again.
TEST_F(IndicatorsServiceTest, EveryKeyIsSavedUnderANameOfItsOwnAndFoundAfterARestart) {
    // The keys include dots, path separators, names that differ only in case, reserved device
    // names, non-ASCII text, a space and a lone dash. "a_2Eb" is listed because it would share a
    // name with "a.b" if the underscore in a key were not escaped.
    const char* stored[] = {"a.b", "a_2Eb", "A.b", "../x", "a/b\\c", ".directory", "con", "CON", "clé €", "-", "x y"};
    {
        auto first = start();
        for (const char* key : stored) {
            auto indicator = userIndicator("placeholder");
            indicator->key = QString::fromUtf8(key);
            first->saveIndicator(indicator);
        }
    }
    QStringList names;
    for (const char* key : stored) {
        // Each name must be plain, contain no dot and map back to exactly its key.
        const QString name = IndicatorsService::documentName(QString::fromUtf8(key));
        SCOPED_TRACE(key);
        EXPECT_TRUE(PlainName::isPlain(name)) << name.toStdString();
        EXPECT_FALSE(name.contains(u'.'));
        EXPECT_EQ(IndicatorsService::keyOfDocumentName(name), QString::fromUtf8(key));
        // Names are lowercased before the duplicate check, so "a.b" and "A.b" must stay distinct
        // on a file system that ignores case.
        names << name.toLower();
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), qsizetype(std::size(stored))) << "distinct even where case is not";
    // A lowercase hex escape does not decode, so each key has only one valid name. A truncated
    // escape such as "a_2" is rejected as well.
    EXPECT_EQ(IndicatorsService::keyOfDocumentName(QStringLiteral("a_2e")), std::nullopt) << "one name per key";
    EXPECT_EQ(IndicatorsService::keyOfDocumentName(QStringLiteral("a_2")), std::nullopt);
    EXPECT_EQ(IndicatorsService::documentName(QStringLiteral("1f0c7a2e-0000-1000-8000-00aa00bb00cc")),
              QStringLiteral("1f0c7a2e-0000-1000-8000-00aa00bb00cc"));
    // Characters such as '.' and uppercase letters become an underscore plus uppercase hex code,
    // while lowercase letters stay. So "a.B" becomes "a_2E_42", and "My_Key" below becomes
    // "_4Dy_5F_4Bey".
    EXPECT_EQ(IndicatorsService::documentName(QStringLiteral("a.B")), QStringLiteral("a_2E_42"));
    // Even "../x" and "a/b\c" must land inside the indicators folder.
    for (const QString& file : files()) EXPECT_TRUE(file.startsWith(QStringLiteral("local/indicators/"))) << file.toStdString();

    auto second = start();
    // The built-ins are dropped and both lists sorted, because the load order of user documents is
    // not asserted.
    QStringList loaded = keys(*second).mid(14);
    QStringList expected;
    for (const char* key : stored) expected << QString::fromUtf8(key);
    loaded.sort();
    expected.sort();
    EXPECT_EQ(loaded, expected);
}

// What else lies in the folder: a desktop's hidden file, a save's leftover temporary, a backup,
// a file with an extension. None is read, each is logged, the documents all load once.
TEST_F(IndicatorsServiceTest, FilesThatAreNoDocumentsAreSkippedWithALogLine) {
    const Json mine = userIndicator("k-1")->toJson();
    writeDocument(QStringLiteral("k-1"), mine.dump());
    writeDocument(QStringLiteral(".directory"), "[Desktop Entry]\nIcon=folder\n");
    // This one and the backup name contain a dot, which no document name has, so they are never
    // read as documents.
    writeDocument(QStringLiteral("k-1.Ab3dE9"), mine.dump());
    writeDocument(QStringLiteral("k-1.backup-20260101T000000000Z"), mine.dump());
    writeDocument(QStringLiteral("notes.txt"), "mine");
    // The subfolder only has to be left unloaded. No log line is asserted for it.
    QDir().mkpath(QDir(folder()).filePath(QStringLiteral("sub")));

    auto service = start();
    // The key k-1 loads once, although its content also sits in the temporary leftover and the
    // backup.
    EXPECT_EQ(keys(*service).mid(14), QStringList{QStringLiteral("k-1")});
    const QString log = home.logText();
    for (const char* name : {".directory", "k-1.Ab3dE9", "k-1.backup-20260101T000000000Z", "notes.txt"})
        EXPECT_TRUE(log.contains(QStringLiteral("The file %1 of the indicators folder is no indicator document").arg(name)))
            << name;
}

// Two documents with one key (one under an earlier version's name): one entry, the document
// named by the key; saving moves an earlier version's document to the key's name.
TEST_F(IndicatorsServiceTest, AKeyIsLoadedOnceAndAnEarlierNameMovesOnSaving) {
    auto mine = userIndicator("My_Key");
    // The document sits under the raw key rather than its escaped name. The key read from the
    // content decides the entry, so it still loads.
    writeDocument(QStringLiteral("My_Key"), mine->toJson().dump());
    {
        auto first = start();
        EXPECT_EQ(keys(*first).mid(14), QStringList{QStringLiteral("My_Key")}) << "an earlier version's name still loads";
        // Saving writes under the escaped name and removes the old file, which leaves exactly one
        // file.
        first->saveIndicator(first->indicators().back());
    }
    EXPECT_EQ(files(), QStringList{QStringLiteral("local/indicators/_4Dy_5F_4Bey")});
    // A second document with the same key under another name: the one named by the key wins, and
    // "copy" is skipped with a log line.
    writeDocument(QStringLiteral("copy"), mine->toJson().dump());
    auto second = start();
    EXPECT_EQ(keys(*second).mid(14), QStringList{QStringLiteral("My_Key")});
    EXPECT_TRUE(home.logText().contains(QStringLiteral("The indicator document copy has the key of _4Dy_5F_4Bey and is skipped")));
    // Deleting removes only the document named by the key. The skipped copy stays on disk.
    second->deleteIndicator(second->indicators().back());
    EXPECT_EQ(files(), QStringList{QStringLiteral("local/indicators/copy")});
}

// A store that cannot be written: the save fails with the catalogue as it was.
TEST_F(IndicatorsServiceTest, ASaveThatCannotBeWrittenLeavesTheCatalogueAsItWas) {
    auto service = start();
    QDir().mkpath(QDir(home.path()).filePath(QStringLiteral("local")));
    // With a plain file where the folder belongs, the folder cannot be created, so the write
    // fails.
    QFile blocker(folder());  // a file where the folder would be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList before = keys(*service);
    // The save throws runtime_error and the catalogue keys are unchanged, so no entry may be added
    // before the write succeeds.
    EXPECT_THROW(service->saveIndicator(userIndicator("k-1")), std::runtime_error);
    EXPECT_EQ(keys(*service), before);
}

TEST_F(IndicatorsServiceTest, AStartWithoutAnIndicatorsFolderHasTheBuiltInsOnly) {
    auto service = start();
    EXPECT_EQ(service->indicators().size(), 14u);
    // Initialising only reads, so no folder is created.
    EXPECT_FALSE(QDir(folder()).exists());
}

// A chart whose panes have the given visual orders, the first showing the prices.
ChartingContextPtr chartWithPanes(std::initializer_list<int> orders) {
    // Each pane is 100 high. The first has no indicator key, as the price pane, and the rest carry
    // the key "other".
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
    // Only the key varies. The other three fields are fixed texts.
    return std::make_shared<IndicatorContext>(QString::fromLatin1(key), QStringLiteral("me"), QStringLiteral("I"),
                                              QStringLiteral("1.0"));
}

TEST_F(IndicatorsServiceTest, PlacingAndRemovingIndicatorsOnAChart) {
    // The service is not initialised, because placing contexts on a chart does not use the
    // catalogue.
    IndicatorsService service({local});
    int events = 0;
    auto subscription = service.subscribeToContextEvents([&](const IndicatorContextEvent&) { ++events; });
    auto chart = chartWithPanes({0, 3});
    auto own = contextOf("own");
    auto overlay = contextOf("overlay");

    service.addContext(*chart, own, true);
    // Events are posted to the event loop and reach subscribers only once processEvents runs.
    EXPECT_EQ(events, 0) << "announced after the call returns";
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 1);
    ASSERT_EQ(chart->subWindowsContext.size(), 3u);
    const SubWindowContextPtr pane = chart->subWindowsContext.back();
    // The new pane's order is one above the largest existing order: the orders are 0 and 3, so it
    // gets 4, not the pane count.
    EXPECT_EQ(pane->visualOrder, 4);
    EXPECT_EQ(pane->height, 100.0);
    EXPECT_EQ(pane->indicatorKey, QStringLiteral("own"));
    EXPECT_TRUE(pane->isAutoFit());

    service.addContext(*chart, overlay, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(chart->subWindowsContext.size(), 3u) << "no pane without own space";
    // Contexts are kept in the order they were added, whether or not they have a pane.
    EXPECT_EQ(chart->indicatorsContext.contexts, (std::vector<IndicatorContextPtr>{own, overlay}));

    Indicator asked;
    asked.key = QStringLiteral("overlay");
    // Lookup matches the key exactly, so "Overlay" finds nothing.
    EXPECT_EQ(service.getContext(*chart, asked), overlay);
    asked.key = QStringLiteral("Overlay");
    EXPECT_EQ(service.getContext(*chart, asked), nullptr);

    // Removing an indicator without a pane leaves the panes alone; the other takes exactly its own.
    overlay->addProperty(QStringLiteral("n"), std::make_shared<IntValue>(3), {}, {});
    service.removeContext(*chart, overlay);
    // Removal also clears the context's properties.
    EXPECT_TRUE(overlay->properties.empty());
    EXPECT_EQ(chart->subWindowsContext.size(), 3u);
    // Only the pane whose indicator key is "own" goes. The "other" pane stays, now at index 1.
    service.removeContext(*chart, own);
    ASSERT_EQ(chart->subWindowsContext.size(), 2u);
    EXPECT_EQ(chart->subWindowsContext[1]->indicatorKey, QStringLiteral("other"));
    EXPECT_TRUE(chart->indicatorsContext.contexts.empty());

    service.updateContext();
    QCoreApplication::processEvents();
    // The count is two adds, two removes and one update, one event each, so five in all.
    EXPECT_EQ(events, 5);
    subscription.cancel();
    // After cancel, updates still happen but nothing reaches this subscriber.
    service.updateContext();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 5);
}

TEST_F(IndicatorsServiceTest, AnOwnPaneOnAChartWithoutPanesGetsOrderOne) {
    IndicatorsService service({local});
    auto chart = ChartingContext::create();
    service.addContext(*chart, contextOf("own"), true);
    ASSERT_EQ(chart->subWindowsContext.size(), 1u);
    // With no panes the new order is 1, as if the largest order were 0.
    EXPECT_EQ(chart->subWindowsContext[0]->visualOrder, 1);
}

}  // namespace
}  // namespace zt
