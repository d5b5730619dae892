/*
 * Tests the repository service's two documents, the workspace and the trading context, over a
 * temporary home folder and a fake remote storage. Each start() builds a new service for one run,
 * while the home folder, the remote storage and the theme flag persist across runs. Signed out,
 * documents live in local/; signed in, in a folder named by the user id, with remote copies named
 * by the user id, a backslash and the file name. The tests cover the default workspace, repair of
 * damaged documents, backups kept as *.backup-* files, overlapping saves, user switches, failed
 * downloads and cleanup of interrupted saves.
 */
#include "services/repository/RepositoryService.h"
#include "services/repository/UserContextRepositoryStorage.h"

#include "models/addin/drawing/UnreadDrawingCommand.h"
#include "models/instruments/InstrumentProvider.h"
#include "models/user_context/ChartingView.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/MetricsSectionContext.h"
#include "services/indicators/IndicatorsService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_storage/PlainName.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "RepositoryTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUuid>

namespace zt {
namespace {

using test::await;

class ServiceInstruments final : public InstrumentProvider {
public:
    // A fresh instrument for every ticker, with no cache.
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override { return std::make_shared<Instrument>(ticker); }
};

// The account given to every deposit the tests record.
const Portfolio account{.name = QStringLiteral("Main"), .id = QStringLiteral("7"), .isPaper = false};

// The repository over a temporary home folder and a fake backend; each service is one run.
class RepositoryServiceTest : public ::testing::Test {
protected:
    test::TempSupportFolder home;
    test::FakeRemoteStorage remote;
    ServiceInstruments instruments;
    // The service reads and writes this flag through the two callbacks passed in start(); the
    // first test shows a saved value being restored.
    bool darkTheme = true;
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path()), std::make_shared<test::FakeClock>()};
    // The indicators service shares the same local storage as the repository.
    IndicatorsService indicators{{local}};

    std::unique_ptr<RepositoryService> start() {
        // Each call is a new run over the fixture's shared folder, remote storage and theme flag.
        return std::make_unique<RepositoryService>(RepositoryService::Dependencies{
            local, &remote, &instruments, QStringLiteral("3.1.0"), [this] { return darkTheme; },
            [this](bool dark) { darkTheme = dark; }, nullptr, &indicators});
    }

    QString fileText(const QString& relative) const {
        QFile file(QDir(home.path()).filePath(relative));
        // A missing file and an empty one both give an empty string.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }
    void writeFile(const QString& relative, const QString& text) {
        // Creates the parent folder first, so a case can write into a folder that was just
        // removed.
        QDir(home.path()).mkpath(QFileInfo(relative).path());
        QFile file(QDir(home.path()).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QStringList backups(const QString& folder) const {
        // File names only, of this one folder, matching the backup pattern.
        return QDir(QDir(home.path()).filePath(folder)).entryList({QStringLiteral("*.backup-*")}, QDir::Files);
    }
    static std::shared_ptr<ChartingSectionContext> charting(RepositoryService& repository) {
        return repository.userContext().findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    }
    static QStringList sectionTypes(RepositoryService& repository) {
        QStringList types;
        for (const auto& s : repository.userContext().findPageContext<ChartPageContext>()->sectionsContexts) types << s->type;
        return types;
    }
    static void addWatchList(RepositoryService& repository, const QString& name) {
        auto list = std::make_shared<WatchListContext>();
        list->name = name;
        charting(repository)->watchLists.push_back(list);
    }
    static Transaction deposit(const char* amount) {
        // A fixed time keeps the encoded documents equal from run to run; the amount's text is
        // what tests search for later.
        return Transaction{.type = TransactionType::deposit,
                           .datetime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC),
                           .amount = BigFloat::parse(amount)};
    }
};

TEST_F(RepositoryServiceTest, FirstRunWritesBothDocumentsAndASecondRunReadsThemBackEqual) {
    auto first = start();
    await(first->initialize());
    // The default workspace: charting, journal and metrics; one view, one chart with the
    // price pane and the volume pane.
    EXPECT_EQ(sectionTypes(*first), (QStringList{"charting_section", "journal_section", "metrics_section"}));
    auto section = charting(*first);
    ASSERT_EQ(section->chartingViews.size(), 1u);
    auto chart = section->currentChartingView()->currentChartingContext();
    ASSERT_EQ(chart->subWindowsContext.size(), 2u);
    EXPECT_EQ(chart->subWindowsContext[0]->visualOrder, 0);
    EXPECT_EQ(chart->subWindowsContext[1]->visualOrder, 1);
    EXPECT_EQ(chart->subWindowsContext[1]->height, 100.0);
    EXPECT_EQ(chart->subWindowsContext[1]->indicatorKey, QString::fromLatin1(RepositoryService::volumeIndicatorKey));
    ASSERT_EQ(chart->indicatorsContext.contexts.size(), 1u);
    const IndicatorContext& volume = *chart->indicatorsContext.contexts[0];
    EXPECT_EQ(volume.key, QString::fromLatin1(IndicatorVolume::indicatorKey));
    EXPECT_EQ(volume.author, QStringLiteral("DurazodAzodiza"));
    EXPECT_EQ(volume.name, QStringLiteral("Volume indicator"));
    EXPECT_EQ(volume.version, QStringLiteral("1.0"));
    EXPECT_TRUE(volume.isVisible);
    EXPECT_TRUE(volume.properties.empty());
    EXPECT_EQ(chart->currentTimeframe(), InstrumentTimeframe::d1);
    ASSERT_EQ(section->watchLists.size(), 1u);
    EXPECT_EQ(section->watchLists[0]->name, QStringLiteral("Default"));

    // The non-ASCII list name checks that the text survives encoding and decoding unchanged.
    first->userContext().locale = QStringLiteral("fr");
    addWatchList(*first, QStringLiteral("Banques é"));
    first->userTradingContext().transactions.upsert(QStringLiteral("Binance"), account, {deposit("10")});
    await(first->save());
    EXPECT_FALSE(fileText(QStringLiteral("local/user_context.json")).isEmpty());
    EXPECT_FALSE(fileText(QStringLiteral("local/user_trading_context.json")).isEmpty());
    // No user id is set, so this run stays in local/ and never touches the remote storage.
    EXPECT_TRUE(remote.uploads.empty());
    EXPECT_EQ(remote.downloads, 0);
    // storages()[0] is the workspace and [1] the trading context; their encoded texts are compared
    // after the next run reads them.
    const QString workspace = first->storages()[0]->encodedText();
    const QString trading = first->storages()[1]->encodedText();
    first.reset();

    // Set to false before the next run: reading it back as true shows the saved value was pushed
    // through the setter.
    darkTheme = false;
    auto second = start();
    await(second->initialize());
    EXPECT_EQ(second->storages()[0]->encodedText(), workspace);
    EXPECT_EQ(second->storages()[1]->encodedText(), trading);
    EXPECT_TRUE(darkTheme);
    EXPECT_EQ(second->userContext().locale, QStringLiteral("fr"));
    EXPECT_TRUE(backups(QStringLiteral("local")).isEmpty()) << "what a save writes reads cleanly";
}

TEST_F(RepositoryServiceTest, DamagedOrUnusableWorkspacesAreBackedUpAndReplacedByTheDefault) {
    auto reference = start();
    // A service not yet initialized already encodes a workspace, used here as the known-good
    // document each case alters.
    const Json good = Json::parse(reference->storages()[0]->encodedText().toStdString());
    reference.reset();
    Json noViews = good;
    noViews["pagesContexts"][0]["sectionsContexts"][0]["chartingViews"][0]["chartingContexts"] = Json::array();
    Json noVersion = good;
    noVersion.erase("version");
    Json chartNotAnObject = good;
    chartNotAnObject["pagesContexts"][0]["sectionsContexts"][0]["chartingViews"][0]["chartingContexts"][0] = 5;
    // Keeps the JSON valid and changes the locale, but drops every page.
    Json locked = good;
    locked["locale"] = "es";
    locked.erase("pagesContexts");

    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // Two different log lines tell a document that could not be decoded apart from one that
    // decoded but is unusable.
    for (const Case& c : {Case{"not JSON", "{\"version\": \"3", "Error decoding UserContext: "},
                          Case{"no pages", locked.dump(), "Invalid user context - reset the context"},
                          Case{"a view without charts", noViews.dump(), "Invalid user context - reset the context"},
                          Case{"no version", noVersion.dump(), "Error decoding UserContext: "},
                          Case{"a chart that is no object", chartNotAnObject.dump(), "Error decoding UserContext: "}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty local folder, so exactly one backup can be counted.
        QDir(QDir(home.path()).filePath(QStringLiteral("local"))).removeRecursively();
        writeFile(QStringLiteral("local/user_context.json"), QString::fromStdString(c.text));
        auto repository = start();
        await(repository->initialize());
        // The locale comes back as en even when the document held es: the whole document was
        // replaced by the default.
        EXPECT_EQ(repository->userContext().locale, QStringLiteral("en"));
        EXPECT_EQ(charting(*repository)->chartingViews.size(), 1u);
        EXPECT_TRUE(home.logText().contains(QString::fromUtf8(c.logged)));
        const QStringList kept = backups(QStringLiteral("local"));
        ASSERT_EQ(kept.size(), 1);
        // The backup holds the damaged text exactly as it was written.
        EXPECT_EQ(fileText(QStringLiteral("local/") + kept.first()).toStdString(), c.text);
        // The default is stored in place of the damaged document.
        const Json stored = Json::parse(fileText(QStringLiteral("local/user_context.json")).toStdString());
        EXPECT_TRUE(UserContextRepositoryStorage::hasUsableChartingViews(stored));
    }
}

TEST_F(RepositoryServiceTest, APageThatLostSectionsGetsBareChartingJournalAndMetricsSections) {
    auto reference = start();
    Json document = Json::parse(reference->storages()[0]->encodedText().toStdString());
    reference.reset();
    Json& sections = document["pagesContexts"][0]["sectionsContexts"];
    // Without this key the charting section fails to read and is dropped.
    sections[0].erase("currentWatchlistIndex");  // the charting section no longer reads
    // Index 2 is the metrics section of the default order charting, journal, metrics.
    sections.erase(2);                            // no metrics section
    writeFile(QStringLiteral("local/user_context.json"), QString::fromStdString(document.dump()));

    auto repository = start();
    await(repository->initialize());
    // The readable journal section keeps its place, and the bare charting and metrics sections are
    // added after it.
    EXPECT_EQ(sectionTypes(*repository), (QStringList{"journal_section", "charting_section", "metrics_section"}));
    // The bare charting section has a view of its own, so the saved workspace stays usable.
    auto section = charting(*repository);
    // The bare section has no watch lists, not the default list.
    EXPECT_TRUE(section->watchLists.empty());
    EXPECT_EQ(section->chartingViews.size(), 1u);
    await(repository->save());
    EXPECT_TRUE(UserContextRepositoryStorage::hasUsableChartingViews(
        Json::parse(fileText(QStringLiteral("local/user_context.json")).toStdString())));
}

TEST_F(RepositoryServiceTest, OverlappingSavesRunOneAfterTheOtherAndLeaveValidJson) {
    remote.userId = QStringLiteral("user-a");
    auto repository = start();
    await(repository->initialize());

    // A closed gate holds every upload, so the first save stops at its first upload.
    remote.uploadGate.isOpen = false;
    auto first = test::startTask(repository->save());
    ASSERT_TRUE(test::pumpUntil([&] { return !remote.uploadGate.waiting.empty(); }));
    addWatchList(*repository, QStringLiteral("Later"));
    auto second = test::startTask(repository->save());
    // Gives the second save a chance to start while the first is still held.
    QCoreApplication::processEvents();
    // The second save waits: the local file still holds what the first one wrote.
    EXPECT_FALSE(fileText(QStringLiteral("user-a/user_context.json")).contains(QStringLiteral("Later")));

    remote.uploadGate.open();
    ASSERT_TRUE(test::pumpUntil([&] {
        // Keeps opening the gate whenever an upload waits, so every later upload also passes.
        if (!remote.uploadGate.waiting.empty()) remote.uploadGate.open();
        return first->done && second->done;
    }));
    first->get();
    second->get();
    // The first save uploads both documents; the second uploads only the workspace, since the
    // trading context did not change.
    EXPECT_EQ(remote.uploads, (std::vector<QString>{"user-a\\user_context.json", "user-a\\user_trading_context.json",
                                                    "user-a\\user_context.json"}));
    const QString stored = fileText(QStringLiteral("user-a/user_context.json"));
    // The local file holds whole JSON, not a mix of both saves' writes.
    EXPECT_TRUE(Json::accept(stored.toStdString()));
    EXPECT_TRUE(stored.contains(QStringLiteral("Later")));
    EXPECT_EQ(remote.files.value(QStringLiteral("user-a\\user_context.json")), stored);
    EXPECT_TRUE(Json::accept(fileText(QStringLiteral("user-a/user_trading_context.json")).toStdString()));
}

TEST_F(RepositoryServiceTest, AUserIdThatIsNotAPlainNameIsRefused) {
    // A name of its own, so a folder another program left beside the home cannot fake an escape.
    const QString escape = QStringLiteral("../zt-escape-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    remote.userId = escape;
    auto repository = start();
    EXPECT_THROW(await(repository->initialize()), InvalidNameError);
    EXPECT_THROW(await(repository->save()), InvalidNameError);
    // The user id would name a folder beside the home folder; neither run created it.
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath(escape)));
    EXPECT_TRUE(remote.uploads.empty());
}

TEST_F(RepositoryServiceTest, AfterSignOutAndSignInAsAnotherUserNeitherDocumentHoldsTheFirstUsersData) {
    remote.userId = QStringLiteral("user-a");
    auto repository = start();
    await(repository->initialize());
    addWatchList(*repository, QStringLiteral("Secret list of A"));
    repository->userTradingContext().transactions.upsert(QStringLiteral("Binance"), account, {deposit("777")});
    await(repository->save());

    // Resetting the id signs out; the following save and initialize work in local/.
    remote.userId.reset();  // signed out
    await(repository->save());
    await(repository->initialize());
    await(repository->save());
    // Signing in as another user, whose folder and remote copies do not exist yet.
    remote.userId = QStringLiteral("user-b");
    await(repository->initialize());
    await(repository->save());

    for (const QString& file : {QStringLiteral("local/user_context.json"), QStringLiteral("local/user_trading_context.json"),
                                QStringLiteral("user-b/user_context.json"),
                                QStringLiteral("user-b/user_trading_context.json")}) {
        SCOPED_TRACE(file.toStdString());
        const QString text = fileText(file);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QStringLiteral("Secret list of A")));
        // Quoted, so it matches the amount stored as a JSON string and not the digits appearing
        // anywhere else.
        EXPECT_FALSE(text.contains(QStringLiteral("\"777\"")));
    }
    EXPECT_FALSE(remote.files.value(QStringLiteral("user-b\\user_context.json")).contains(QStringLiteral("Secret list of A")));
    EXPECT_FALSE(remote.files.value(QStringLiteral("user-b\\user_trading_context.json")).contains(QStringLiteral("\"777\"")));
    EXPECT_TRUE(repository->userTradingContext().transactions.items().empty());

    // Back as A, the workspace comes back from A's copy.
    remote.userId = QStringLiteral("user-a");
    await(repository->initialize());
    // The last list is checked because the default list comes first.
    EXPECT_EQ(charting(*repository)->watchLists.back()->name, QStringLiteral("Secret list of A"));
}

TEST_F(RepositoryServiceTest, AFailedDownloadKeepsTheLocalCopyAndUploadsNothing) {
    remote.userId = QStringLiteral("user-a");
    {
        auto earlier = start();
        await(earlier->initialize());
        addWatchList(*earlier, QStringLiteral("Kept locally"));
        await(earlier->save());
    }
    const QString localCopy = fileText(QStringLiteral("user-a/user_context.json"));
    // Only uploads made from here on are counted.
    remote.uploads.clear();
    // Every download now fails, so this run must work from the local copy it finds.
    remote.failDownloads = true;

    auto repository = start();
    await(repository->initialize());
    EXPECT_EQ(charting(*repository)->watchLists.back()->name, QStringLiteral("Kept locally"));
    await(repository->save());
    addWatchList(*repository, QStringLiteral("Offline edit"));
    await(repository->save());
    // After a failed download nothing is uploaded, not even the offline edit, while the local file
    // still takes it.
    EXPECT_TRUE(remote.uploads.empty());
    EXPECT_TRUE(fileText(QStringLiteral("user-a/user_context.json")).contains(QStringLiteral("Offline edit")));
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Unable to download user_context.json")));
}

TEST_F(RepositoryServiceTest, SavesWithoutChangesUploadOnceAndUnknownStoragesAreAnError) {
    remote.userId = QStringLiteral("user-a");
    auto repository = start();
    await(repository->initialize());
    await(repository->save());
    await(repository->save());
    // The first save uploads both documents; the second finds nothing changed and uploads nothing.
    EXPECT_EQ(remote.uploads.size(), 2u);
    // A local save never uploads.
    await(repository->saveLocal());
    EXPECT_EQ(remote.uploads.size(), 2u);
    EXPECT_THROW(repository->getStorage<UserContext>(QStringLiteral("user_settings")), std::invalid_argument);
    // A known storage name asked for with the wrong document type also throws.
    EXPECT_THROW(repository->getStorage<UserContext>(QStringLiteral("user_trading_context")), std::invalid_argument);
    // The storage's value is the live workspace, not a copy: both addresses are the same.
    EXPECT_EQ(&repository->getStorage<UserContext>(QStringLiteral("user_context")).value()->locale,
              &repository->userContext().locale);
}

TEST_F(RepositoryServiceTest, ResetAllContextsBacksUpTheLocalDocumentsAndStoresTheDefaults) {
    auto repository = start();
    await(repository->initialize());
    addWatchList(*repository, QStringLiteral("Mine"));
    repository->userTradingContext().transactions.upsert(QStringLiteral("Binance"), account, {deposit("1")});
    await(repository->save());

    await(repository->resetAllContexts());
    EXPECT_EQ(charting(*repository)->watchLists.size(), 1u);
    EXPECT_TRUE(repository->userTradingContext().transactions.items().empty());
    EXPECT_FALSE(fileText(QStringLiteral("local/user_context.json")).contains(QStringLiteral("Mine")));
    // Both local documents are backed up before the defaults are stored, giving two backups.
    EXPECT_EQ(backups(QStringLiteral("local")).size(), 2);
}

TEST_F(RepositoryServiceTest, AnUnusableWorkspaceInMemoryIsRepairedBeforeItIsSaved) {
    remote.userId = QStringLiteral("user-a");
    auto repository = start();
    await(repository->initialize());
    charting(*repository)->watchLists[0]->name = QStringLiteral("Mine");
    // Emptying the current chart's panes and adding a view without charts leaves the workspace
    // unusable in memory.
    charting(*repository)->currentChartingView()->currentChartingContext()->subWindowsContext.clear();
    charting(*repository)->chartingViews.push_back(std::make_shared<ChartingView>());
    await(repository->save());
    // The repaired workspace is still uploaded with the trading context.
    EXPECT_EQ(remote.uploads.size(), 2u);
    EXPECT_TRUE(UserContextRepositoryStorage::hasUsableChartingViews(
        Json::parse(fileText(QStringLiteral("user-a/user_context.json")).toStdString())));
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Repaired before saving")));

    auto next = start();
    await(next->initialize());
    EXPECT_EQ(charting(*next)->watchLists[0]->name, QStringLiteral("Mine"));
    // Both views remain, and the chart that lost its panes has one again.
    EXPECT_EQ(charting(*next)->chartingViews.size(), 2u);
    EXPECT_EQ(charting(*next)->currentChartingView()->currentChartingContext()->subWindowsContext.size(), 1u);
    // What the repaired save stored reads cleanly, so the next run keeps no backup.
    EXPECT_TRUE(backups(QStringLiteral("user-a")).isEmpty());
}

TEST_F(RepositoryServiceTest, AChartWhosePanesDoNotReadKeepsTheWorkspaceAndGetsItsPricePane) {
    {
        auto first = start();
        await(first->initialize());
        charting(*first)->watchLists[0]->name = QStringLiteral("Renamed");
        await(first->save());
    }
    Json stored = Json::parse(fileText(QStringLiteral("local/user_context.json")).toStdString());
    for (Json& pane : stored["pagesContexts"][0]["sectionsContexts"][0]["chartingViews"][0]["chartingContexts"][0]["subWindowsContext"])
        pane.erase("height");
    const QString damaged = QString::fromStdString(stored.dump());
    writeFile(QStringLiteral("local/user_context.json"), damaged);

    // Two runs check that a damaged file is backed up once, even though the first save replaces
    // it.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        auto repository = start();
        await(repository->initialize());
        auto section = charting(*repository);
        EXPECT_EQ(section->watchLists[0]->name, QStringLiteral("Renamed"));
        const auto& panes = section->currentChartingView()->currentChartingContext()->subWindowsContext;
        ASSERT_EQ(panes.size(), 1u);
        // The single pane has no indicator key, so it is the price pane; the volume pane is not
        // restored.
        EXPECT_FALSE(panes[0]->indicatorKey.has_value());
        await(repository->save());
    }
    // The rest of the workspace was kept, so the unusable-context path that replaces everything
    // was never taken.
    EXPECT_FALSE(home.logText().contains(QStringLiteral("Invalid user context")));
    // The document as it was before the first save is kept.
    const QStringList kept = backups(QStringLiteral("local"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileText(QStringLiteral("local/") + kept.first()), damaged);
}

TEST_F(RepositoryServiceTest, DocumentsThatDoNotReadCleanlyAreBackedUpBeforeTheNextSave) {
    auto reference = start();
    await(reference->initialize());
    addWatchList(*reference, QStringLiteral("Second"));
    reference->userTradingContext().transactions.upsert(QStringLiteral("Binance"), account, {deposit("3")});
    const Json workspace = Json::parse(reference->storages()[0]->encodedText().toStdString());
    const Json trading = Json::parse(reference->storages()[1]->encodedText().toStdString());
    reference.reset();

    // Moves a key of the first section to a new name, so the value stays but the expected key is
    // gone.
    const auto renamed = [](Json document, const char* from, const char* to) {
        Json& section = document["pagesContexts"][0]["sectionsContexts"][0];
        section[to] = section[from];
        section.erase(from);
        return document;
    };
    Json badElement = workspace;
    // Index 1 is the list added above, after the default list.
    badElement["pagesContexts"][0]["sectionsContexts"][0]["watchLists"][1].erase("name");
    Json misspeltOrders = trading;
    misspeltOrders["oreers"] = Json{{"items", Json::object()}};
    misspeltOrders.erase("orders");
    QByteArray notUtf8 = QByteArray::fromStdString(workspace.dump());
    // Bytes that are invalid UTF-8 are put inside the second list's name.
    notUtf8.replace("\"Second\"", "\"Sec\xff\xfe" "nd\"");

    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a misspelt list key", "user_context.json", QByteArray::fromStdString(renamed(workspace, "watchLists", "watchList").dump())},
        {"a null list", "user_context.json", [&] {
             Json j = workspace;
             j["pagesContexts"][0]["sectionsContexts"][0]["watchLists"] = nullptr;
             return QByteArray::fromStdString(j.dump());
         }()},
        {"an element that does not read", "user_context.json", QByteArray::fromStdString(badElement.dump())},
        {"a misspelt cache of orders", "user_trading_context.json", QByteArray::fromStdString(misspeltOrders.dump())},
        {"bytes that are not UTF-8", "user_context.json", notUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QDir(home.path()).filePath(QStringLiteral("local"))).removeRecursively();
        QDir(home.path()).mkpath(QStringLiteral("local"));
        QFile file(QDir(home.path()).filePath(QStringLiteral("local/") + QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();

        // The log accumulates across cases, so each case counts against the number logged before
        // it.
        const qsizetype reported = home.logText().count(QStringLiteral("did not read cleanly"));
        auto repository = start();
        await(repository->initialize());
        await(repository->save());
        EXPECT_EQ(home.logText().count(QStringLiteral("did not read cleanly")), reported + 1);
        const QStringList kept = backups(QStringLiteral("local"));
        ASSERT_EQ(kept.size(), 1);
        // The backup is named after the document that did not read, so the trading case backs up
        // the trading file.
        EXPECT_TRUE(kept.first().startsWith(QString::fromLatin1(c.file)));
        QFile backup(QDir(home.path()).filePath(QStringLiteral("local/") + kept.first()));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        // The backup is written before the save replaces the file.
        EXPECT_EQ(backup.readAll(), c.bytes) << "the bytes as they were stored";

        // What was saved reads cleanly: no further backup.
        auto next = start();
        await(next->initialize());
        await(next->save());
        EXPECT_EQ(backups(QStringLiteral("local")).size(), 1);
    }
}

// A drawing this build cannot read stays in the workspace as stored, so the workspace reads
// uncleanly at every start: its content is backed up once, not once per start.
TEST_F(RepositoryServiceTest, AWorkspaceKeepingAnUnreadableDrawingIsBackedUpOnceAcrossStarts) {
    {
        auto first = start();
        await(first->initialize());
        auto section = charting(*first);
        ASSERT_FALSE(section->chartingViews.empty());
        ASSERT_FALSE(section->chartingViews[0]->chartingContexts().empty());
        // The unreadable command keeps the JSON it was given and writes it back as it was.
        section->chartingViews[0]->chartingContexts()[0]->drawingContext.commands.push_back(
            std::make_shared<UnreadDrawingCommand>(Json{{"className", "DrawingCommandSpiral"}, {"turns", 3}}));
        await(first->save());
    }
    ASSERT_TRUE(fileText(QStringLiteral("local/user_context.json")).contains(QStringLiteral("DrawingCommandSpiral")));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        auto next = start();
        await(next->initialize());
        await(next->save());
        EXPECT_TRUE(fileText(QStringLiteral("local/user_context.json")).contains(QStringLiteral("DrawingCommandSpiral")));
        // The count stays at one on every start, though the workspace reads uncleanly each time.
        EXPECT_EQ(backups(QStringLiteral("local")).size(), 1) << backups(QStringLiteral("local")).join(' ').toStdString();
    }
}

TEST_F(RepositoryServiceTest, TemporaryFilesOfAnInterruptedSaveAreRemovedAtStart) {
    {
        auto first = start();
        await(first->initialize());
        await(first->save());
    }
    // What a save that never completed leaves beside the document.
    QTemporaryFile leftover(QDir(home.path()).filePath(QStringLiteral("local/user_context.json")));
    leftover.setAutoRemove(false);
    ASSERT_TRUE(leftover.open());
    leftover.write("{\"version\": \"3.");
    leftover.close();
    const QString leftoverName = QFileInfo(leftover.fileName()).fileName();
    // Beside the temporary files sit a backup and a .notes file; the listing below shows which of
    // these survive the start.
    writeFile(QStringLiteral("local/user_trading_context.json.x1Y2z3"), QStringLiteral("{"));
    writeFile(QStringLiteral("local/user_context.json.backup-20240101T000000000Z"), QStringLiteral("kept"));
    writeFile(QStringLiteral("local/user_context.json.notes"), QStringLiteral("kept"));

    auto repository = start();
    await(repository->initialize());
    const QStringList entries = QDir(QDir(home.path()).filePath(QStringLiteral("local"))).entryList(QDir::Files, QDir::Name);
    // The two temporary files are gone; the backup, the .notes file and both documents remain,
    // listed by name.
    EXPECT_EQ(entries, (QStringList{"user_context.json", "user_context.json.backup-20240101T000000000Z",
                                    "user_context.json.notes", "user_trading_context.json"}))
        << leftoverName.toStdString();
}

TEST_F(RepositoryServiceTest, EventsOfTheWorkspaceAndLoadedArriveAfterThePostingCode) {
    auto repository = start();
    await(repository->initialize());
    std::vector<RepositoryEventType> seen;
    StreamSubscription subscription = repository->events().listen([&](const RepositoryEvent& e) { seen.push_back(e.type); });
    // Posted once the service is ready; the listener subscribed just before.
    repository->onReady();
    charting(*repository)->addChartingView(std::make_shared<Instrument>(Ticker{.brokerId = QStringLiteral("Binance"), .symbol = QStringLiteral("ETHUSDT")}));
    // The listener has not run yet: posting returns before any delivery.
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(test::pumpUntil([&] { return !seen.empty() && seen.back() == RepositoryEventType::chartingViewInsert; }));
    // The loaded event posted by onReady arrives before the view insert posted after it.
    EXPECT_EQ(seen.front(), RepositoryEventType::loaded);
}

}  // namespace
}  // namespace zt
