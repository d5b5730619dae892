/*
 * Exercises the user trading context storage's load and save cycle against a temporary home folder
 * and a fake remote backend. The fixture serves as its own user id source, so the fake's signed-in
 * user decides which folder holds the local copy: "local" when signed out, otherwise the user id.
 * Each test drives the storage through awaited load and save calls. It then inspects the files on
 * disk, the backup files, the fake's upload and download counters and the log text. The cases
 * cover saving before any load, damaged local and remote documents, failed downloads and uploads,
 * and switching accounts.
 */
#include "services/repository/UserTradingContextRepositoryStorage.h"

#include "services/local_storage/LocalStorageService.h"
#include "services/local_storage/UserIdSource.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "RepositoryTestSupport.h"

#include <QDir>

namespace zt {
namespace {

using test::await;

// A non-paper portfolio with id 7. The tests expect its transactions under a key built from the
// exchange name, this id and the paper flag.
const Portfolio mainAccount{.name = QStringLiteral("Main"), .id = QStringLiteral("7"), .isPaper = false};

// Gives every deposit the same fixed timestamp, so deposits built here differ only in the amount
// parsed from the given decimal text.
Transaction deposit(const char* amount) {
    return Transaction{.type = TransactionType::deposit,
                       .datetime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC),
                       .amount = BigFloat::parse(amount)};
}

// The user trading context storage over a temporary home folder and a fake backend.
class RepositoryStorageTest : public ::testing::Test, public UserIdSource {
protected:
    // The root the local storage proxy writes under, and the source of the log text the tests
    // search.
    test::TempSupportFolder home;
    test::FakeRemoteStorage remote;
    // Members are initialised in declaration order, so home and remote must stay above the members
    // that reference them. Passing this fixture as the UserIdSource makes getUserId pick the
    // folder.
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path(), this),
                              std::make_shared<test::FakeClock>()};
    // The version string here is what the first test expects to find written into the saved
    // document.
    RepositoryEnvironment environment{local, &remote, QStringLiteral("1.4.2")};
    UserTradingContextRepositoryStorage storage{environment};

    // Reports the fake backend's user, so the local folder and the remote identity always agree
    // within a test.
    std::optional<QString> getUserId() const override { return remote.userId; }

    // Dereferences the storage's current context without a check; tests change it in place before
    // saving.
    UserTradingContext& value() { return *storage.value(); }
    // Returns nullopt when the document cannot be opened, which the tests use to show nothing was
    // written for that folder.
    std::optional<QString> localText(const QString& folder) {
        QFile file(QDir(home.path()).filePath(folder + QStringLiteral("/user_trading_context.json")));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return QString::fromUtf8(file.readAll());
    }
    // Matches only files carrying the backup suffix beside the document, so the document itself is
    // never counted.
    QStringList backupsIn(const QString& folder) {
        return QDir(QDir(home.path()).filePath(folder))
            .entryList({QStringLiteral("user_trading_context.json.backup-*")}, QDir::Files);
    }
    // Creates the folder first, so a folder the storage never wrote can be seeded; a failed open
    // aborts only this helper.
    void writeLocal(const QString& folder, const QString& text) {
        QDir(home.path()).mkpath(folder);
        QFile file(QDir(home.path()).filePath(folder + QStringLiteral("/user_trading_context.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // Yields an empty string when the fake holds no such file, because QMap::value returns a
    // default-constructed QString.
    QString remoteText(const QString& user) {
        return remote.files.value(test::FakeRemoteStorage::path(user, QStringLiteral("user_trading_context.json")));
    }
};

// A save before the first load writes nothing. After loading while signed out, the document goes
// to the local folder, and the fake sees no upload and not even a download attempt.
TEST_F(RepositoryStorageTest, NothingIsSavedBeforeTheFirstLoadAndSignedOutNothingIsUploaded) {
    value().transactions.upsert(QStringLiteral("Binance"), mainAccount, {deposit("1")});
    await(storage.save());
    EXPECT_FALSE(localText(QStringLiteral("local")).has_value());

    await(storage.load());
    await(storage.save());
    const auto saved = localText(QStringLiteral("local"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(Json::parse(saved->toStdString())["version"], "1.4.2");
    EXPECT_TRUE(remote.uploads.empty());
    EXPECT_EQ(remote.downloads, 0);
}

// The cases are truncated JSON, a top-level array, an object without a version, and whitespace
// only. The last one logs a reset instead of a decoding error, and each load must leave exactly
// one backup with the original bytes.
TEST_F(RepositoryStorageTest, DamagedDocumentsAreBackedUpAndReplacedByTheDefault) {
    struct Case {
        const char* text;
        const char* logged;
    };
    for (const Case& c : {Case{"{\"version\": \"1\", \"orders\": ", "Error decoding UserTradingContext: "},
                          Case{"[1, 2]", "Error decoding UserTradingContext: "},
                          Case{"{\"orders\": {\"items\": {}}}", "Error decoding UserTradingContext: "},
                          Case{"  \n\t ", "Invalid user trading context - reset the context"}}) {
        SCOPED_TRACE(c.text);
        // Clears the previous case's backup so the count stays at one per case.
        QDir(QDir(home.path()).filePath(QStringLiteral("local"))).removeRecursively();
        writeLocal(QStringLiteral("local"), QString::fromUtf8(c.text));
        // A fresh storage per case, so a context loaded in an earlier iteration cannot hide the
        // damaged file.
        UserTradingContextRepositoryStorage fresh(environment);
        await(fresh.load());
        EXPECT_TRUE(fresh.value()->transactions.items().empty());
        EXPECT_TRUE(home.logText().contains(QString::fromUtf8(c.logged)));
        const QStringList backups = backupsIn(QStringLiteral("local"));
        ASSERT_EQ(backups.size(), 1);
        QFile backup(QDir(home.path()).filePath(QStringLiteral("local/") + backups.first()));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), QByteArray(c.text));
        // The default took the damaged document's place.
        EXPECT_EQ(Json::parse(localText(QStringLiteral("local"))->toStdString())["orders"], Json({{"items", Json::object()}}));
    }
}

// Both copies start with the same single deposit, written with an older version tag.
TEST_F(RepositoryStorageTest, AFailedDownloadKeepsTheLocalCopyAndUploadsNothingUntilADownloadSucceeds) {
    remote.userId = QStringLiteral("user-a");
    UserTradingContext stored;
    stored.transactions.upsert(QStringLiteral("Binance"), mainAccount, {deposit("5")});
    writeLocal(QStringLiteral("user-a"), QString::fromStdString(stored.toJson(QStringLiteral("1.0")).dump()));
    remote.files.insert(test::FakeRemoteStorage::path(QStringLiteral("user-a"), QStringLiteral("user_trading_context.json")),
                        QString::fromStdString(stored.toJson(QStringLiteral("1.0")).dump()));

    // With downloads failing, load falls back to the local copy but leaves the storage unverified.
    remote.failDownloads = true;
    await(storage.load());
    EXPECT_EQ(value().transactions.allItems().size(), 1u);
    EXPECT_FALSE(storage.isRemoteVerified());
    value().transactions.upsert(QStringLiteral("Binance"), mainAccount, {deposit("6")});
    // While unverified, the save writes locally only: the file gains the second deposit for two
    // items, and the upload list stays empty.
    await(storage.save());
    EXPECT_TRUE(remote.uploads.empty());
    EXPECT_EQ(Json::parse(localText(QStringLiteral("user-a"))->toStdString())["transactions"]["items"]["Binance_7_false"].size(), 2u);
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Unable to download user_trading_context.json")));

    // Once the remote copy is reached it wins, and the local-only changes are kept aside.
    remote.failDownloads = false;
    await(storage.load());
    EXPECT_EQ(value().transactions.allItems().size(), 1u);
    // Replacing the local-only state with the remote copy leaves one backup file, and only now may
    // the save upload.
    EXPECT_EQ(backupsIn(QStringLiteral("user-a")).size(), 1);
    await(storage.save());
    EXPECT_EQ(remote.uploads.size(), 1u);
}

TEST_F(RepositoryStorageTest, SavesUploadOnlyChangesAndAFailedUploadIsRetriedByTheNextSave) {
    remote.userId = QStringLiteral("user-a");
    await(storage.load());  // no remote copy: the download succeeded with nothing
    await(storage.save());
    // The second save has no changes, so the upload count must stay at one.
    await(storage.save());
    EXPECT_EQ(remote.uploads.size(), 1u);

    value().transactions.upsert(QStringLiteral("Binance"), mainAccount, {deposit("1")});
    remote.failUploads = true;
    // The upload failure propagates out of save. Because that change was never stored remotely,
    // the next save must still upload it.
    EXPECT_THROW(await(storage.save()), ServerException);
    remote.failUploads = false;
    await(storage.save());
    EXPECT_EQ(remote.uploads.size(), 2u);
    // After a successful upload, the remote text and the local file both equal the last uploaded
    // JSON.
    EXPECT_EQ(remoteText(QStringLiteral("user-a")), storage.lastUploadedJson());
    EXPECT_EQ(localText(QStringLiteral("user-a")), storage.lastUploadedJson());
}

// The local copy holds only a version, while the remote copy is truncated JSON.
TEST_F(RepositoryStorageTest, ADamagedRemoteCopyIsKeptAsABackupAndTheGoodLocalCopyToo) {
    remote.userId = QStringLiteral("user-a");
    writeLocal(QStringLiteral("user-a"), QStringLiteral("{\"version\":\"1\"}"));
    remote.files.insert(test::FakeRemoteStorage::path(QStringLiteral("user-a"), QStringLiteral("user_trading_context.json")),
                        QStringLiteral("{\"broken"));
    await(storage.load());
    QStringList kept;
    for (const QString& name : backupsIn(QStringLiteral("user-a"))) {
        QFile f(QDir(home.path()).filePath(QStringLiteral("user-a/") + name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        kept << QString::fromUtf8(f.readAll());
    }
    // Backup file names are not fixed, so the contents are sorted before comparing. Both the
    // damaged remote text and the local copy must be kept.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("{\"broken"), QStringLiteral("{\"version\":\"1\"}")}));
    // The default replaced the damaged remote copy.
    EXPECT_EQ(remoteText(QStringLiteral("user-a")), storage.encodedText());
}

// An unknown key stands in for the orders section, so the document still yields its transaction
// but does not read cleanly.
TEST_F(RepositoryStorageTest, ARemoteCopyThatDoesNotReadCleanlyIsKeptBeforeItIsReplaced) {
    remote.userId = QStringLiteral("user-a");
    UserTradingContext stored;
    stored.transactions.upsert(QStringLiteral("Binance"), mainAccount, {deposit("5")});
    Json document = stored.toJson(QStringLiteral("1.0"));
    document["oreers"] = Json{{"items", {{"Binance_7_false", Json::array({Json{{"orderId", "9"}}})}}}};
    document.erase("orders");
    const QString text = QString::fromStdString(document.dump());
    remote.files.insert(test::FakeRemoteStorage::path(QStringLiteral("user-a"), QStringLiteral("user_trading_context.json")), text);

    await(storage.load());
    EXPECT_EQ(value().transactions.allItems().size(), 1u);
    const QStringList kept = backupsIn(QStringLiteral("user-a"));
    ASSERT_EQ(kept.size(), 1);
    QFile backup(QDir(home.path()).filePath(QStringLiteral("user-a/") + kept.first()));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(backup.readAll()), text);

    // Loading the same copy again keeps no second backup; the save replaces it.
    await(storage.load());
    // Reading the identical text a second time must not add a backup.
    EXPECT_EQ(backupsIn(QStringLiteral("user-a")).size(), 1);
    await(storage.save());
    // Once saved, the remote text no longer carries the unknown key.
    EXPECT_FALSE(remoteText(QStringLiteral("user-a")).contains(QStringLiteral("oreers")));
}

TEST_F(RepositoryStorageTest, AnotherAccountNeverSeesOrReceivesTheFirstAccountsDocument) {
    remote.userId = QStringLiteral("user-a");
    await(storage.load());
    value().transactions.upsert(QStringLiteral("Binance"), mainAccount, {deposit("1")});
    await(storage.save());

    // Between the sign-out and the next load, a save writes nowhere.
    remote.userId.reset();
    await(storage.save());
    // Signed out, the save must not create the local folder.
    EXPECT_FALSE(localText(QStringLiteral("local")).has_value());
    await(storage.load());
    // Loading while signed out must not surface user-a's transactions.
    EXPECT_TRUE(value().transactions.items().empty());

    remote.userId = QStringLiteral("user-b");
    await(storage.load());
    EXPECT_TRUE(value().transactions.items().empty());
    await(storage.save());
    // User-b's save must carry user-a's portfolio key to neither the remote copy nor the local
    // copy.
    EXPECT_FALSE(remoteText(QStringLiteral("user-b")).contains(QStringLiteral("Binance_7_false")));
    EXPECT_FALSE(localText(QStringLiteral("user-b"))->contains(QStringLiteral("Binance_7_false")));

    // A signed-out workspace is kept by an account that has no stored copy yet.
    remote.userId.reset();
    await(storage.load());
    // This change is made while signed out and never saved before user-c signs in.
    value().transactions.upsert(QStringLiteral("Coinbase"), mainAccount, {deposit("2")});
    remote.userId = QStringLiteral("user-c");
    await(storage.load());
    // User-c has no stored copy, so the load keeps the single unsaved transaction.
    EXPECT_EQ(value().transactions.allItems().size(), 1u);
}

}  // namespace
}  // namespace zt
