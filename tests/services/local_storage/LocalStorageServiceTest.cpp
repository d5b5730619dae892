/*
 * Tests LocalStorageService against a real temporary support folder, using a fake user-id source
 * and a fake clock. Each test writes through the service and then inspects the files on disk
 * directly, so the folder layout is part of what is pinned. Signed out, both storage types share a
 * folder named local; signed in, per-user documents move to a folder named after the user id. The
 * tests also pin name checking, the listing of the indicators folder, timestamped backups, and how
 * bytes that are not UTF-8 are read and logged.
 */
#include "services/local_storage/LocalStorageService.h"
#include "services/local_storage/PlainName.h"
#include "services/local_storage/UserIdSource.h"

#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace zt {
namespace {

// Lets a test switch between signed out and signed in by assigning userId between calls; the
// service asks for it on each call, so the change applies at once.
class FakeUserIds final : public UserIdSource {
public:
    // Empty means signed out, which sends per-user documents to the shared local folder.
    std::optional<QString> userId;
    std::optional<QString> getUserId() const override { return userId; }
};

class LocalStorageServiceTest : public ::testing::Test {
protected:
    test::TempSupportFolder home;
    FakeUserIds users;
    // The same clock object is handed to the service, so the backup name in
    // BackupKeepsATimestampedCopyBesideTheDocument is fixed by this starting time.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(1'765'657'055'123);
    // Declared after home, users and clock so that those members are built first and outlive the
    // service; the proxy keeps a pointer to users.
    LocalStorageService storage{std::make_unique<LocalStorageProxy>(home.path(), &users), clock};

    QString fileAt(const QString& relative) const { return QDir(home.path()).filePath(relative); }
    // Lists only files, hidden ones included and sorted by name, so a leftover temporary or dot
    // file would show up in the expected lists.
    QStringList entriesOf(const QString& folder) const {
        return QDir(fileAt(folder)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(LocalStorageServiceTest, SignedOutBothTypesShareTheLocalFolderAndSignInSwitchesPerUserDocuments) {
    // Reading a document that was never written gives no value rather than an error.
    EXPECT_FALSE(storage.readObject(QStringLiteral("user_context.json")).has_value());
    storage.writeObject(QStringLiteral("user_context.json"), QStringLiteral("{\"a\":\"é\"}"));
    storage.writeObject(QStringLiteral("currencies.json"), QStringLiteral("[1]"), LocalStorageType::allUsers);
    EXPECT_EQ(entriesOf(QStringLiteral("local")), (QStringList{"currencies.json", "user_context.json"}));
    EXPECT_EQ(storage.readObject(QStringLiteral("user_context.json")), QStringLiteral("{\"a\":\"é\"}"));

    // Signing in moves perUser reads to the user's folder, so the document written while signed
    // out is no longer seen.
    users.userId = QStringLiteral("1b2c-user");
    EXPECT_FALSE(storage.readObject(QStringLiteral("user_context.json")).has_value());
    EXPECT_EQ(storage.readObject(QStringLiteral("currencies.json"), LocalStorageType::allUsers), QStringLiteral("[1]"));
    storage.writeObject(QStringLiteral("user_context.json"), QStringLiteral("mine"));
    EXPECT_EQ(entriesOf(QStringLiteral("1b2c-user")), QStringList{"user_context.json"});

    // Deleting never reaches into the shared folder.
    storage.deleteObject(QStringLiteral("currencies.json"));
    // The delete above used the default perUser type, so it looked only in the user's folder and
    // left local/currencies.json alone.
    storage.deleteObject(QStringLiteral("user_context.json"));
    // Deleting a document that does not exist is silent.
    storage.deleteObject(QStringLiteral("never-written.json"));
    EXPECT_EQ(entriesOf(QStringLiteral("1b2c-user")), QStringList{});
    EXPECT_TRUE(QFile::exists(fileAt(QStringLiteral("local/currencies.json"))));
}

TEST_F(LocalStorageServiceTest, WriteReplacesTheWholeDocumentAndLeavesNoTemporaryFile) {
    // A long first write followed by a short one shows that the file is replaced whole rather than
    // overwritten in place with the old tail left behind.
    storage.writeObject(QStringLiteral("doc.json"), QString(5000, QLatin1Char('x')));
    storage.writeObject(QStringLiteral("doc.json"), QStringLiteral("short"));
    EXPECT_EQ(storage.readObject(QStringLiteral("doc.json")), QStringLiteral("short"));
    // Only the document itself remains after the writes, so any temporary file used while writing
    // has been renamed or removed.
    EXPECT_EQ(entriesOf(QStringLiteral("local")), QStringList{"doc.json"});
}

TEST_F(LocalStorageServiceTest, NamesThatAreNotPlainAreRefused) {
    // Separators, parent and current folder, the empty name, drive prefixes, doubled dots and
    // spaces are all refused by every operation.
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("."), QString(),
                                QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("/etc/passwd"),
                                QStringLiteral("x..json"), QStringLiteral("C:x"), QStringLiteral("a b")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(storage.writeObject(name, QStringLiteral("t")), InvalidNameError);
        EXPECT_THROW(storage.readObject(name), InvalidNameError);
        EXPECT_THROW(storage.deleteObject(name), InvalidNameError);
    }
    // Folder arguments go through the same check as document names, for listing as well as
    // writing.
    EXPECT_THROW(storage.findObjects(QStringLiteral("../local")), InvalidNameError);
    EXPECT_THROW(storage.writeObject(QStringLiteral("k"), QStringLiteral("t"), LocalStorageType::perUser,
                                     QStringLiteral("../up")),
                 InvalidNameError);
    // Leading dots, hyphens, underscores, digits and mixed case stay allowed.
    for (const QString& name : {QStringLiteral("user_context.json"), QStringLiteral("d30f416c-8ca3-4959"),
                                QStringLiteral(".hidden"), QStringLiteral("A_b-9.txt")})
        EXPECT_TRUE(PlainName::isPlain(name)) << name.toStdString();

    // A user id from outside is a folder name too.
    users.userId = QStringLiteral("../other");
    // The user id becomes a folder name, so it is checked too, and the read fails before anything
    // is created outside the support folder.
    EXPECT_THROW(storage.readObject(QStringLiteral("user_context.json")), InvalidNameError);
    EXPECT_FALSE(QDir(fileAt(QStringLiteral("../other"))).exists());
}

TEST_F(LocalStorageServiceTest, FindObjectsListsTheFilesOfTheIndicatorsFolderWithoutExtension) {
    // With nothing written yet, listing gives an empty list rather than an error.
    EXPECT_TRUE(storage.findObjects().isEmpty());
    storage.writeObject(QStringLiteral("key-1.js"), QStringLiteral("a"), LocalStorageType::perUser,
                        QStringLiteral("indicators"));
    storage.writeObject(QStringLiteral("key-2"), QStringLiteral("b"), LocalStorageType::perUser,
                        QStringLiteral("indicators"));
    // A subfolder in indicators must not appear in the listing.
    QDir(fileAt(QStringLiteral("local/indicators"))).mkdir(QStringLiteral("nested"));
    // An editor's swap file and a partial copy beside the scripts are not scripts.
    for (const char* dotFile : {".key-1.js.swp", ".key-2.partial", ".hidden"})
        storage.writeObject(QLatin1String(dotFile), QStringLiteral("{"), LocalStorageType::perUser,
                            QStringLiteral("indicators"));
    // Only plain files without a leading dot are listed, with the extension removed, so key-1.js
    // becomes key-1 and key-2 stays as it is.
    EXPECT_EQ(storage.findObjects(), (QStringList{"key-1", "key-2"}));
    EXPECT_EQ(storage.readObject(QStringLiteral("key-2"), LocalStorageType::perUser, QStringLiteral("indicators")),
              QStringLiteral("b"));
}

TEST_F(LocalStorageServiceTest, BackupKeepsATimestampedCopyBesideTheDocument) {
    // Backing up a document that does not exist gives no name and writes nothing.
    EXPECT_FALSE(storage.backupObject(QStringLiteral("user_context.json")).has_value());
    storage.writeObject(QStringLiteral("user_context.json"), QStringLiteral("damaged"));
    const auto first = storage.backupObject(QStringLiteral("user_context.json"));
    const auto second = storage.backupObject(QStringLiteral("user_context.json"));
    ASSERT_TRUE(first && second);
    // The copy is named after the document with a backup- suffix holding the fixture clock's time,
    // UTC, to the millisecond.
    EXPECT_EQ(*first, QStringLiteral("user_context.json.backup-20251213T201735123Z"));
    // Two backups in a row get distinct names, so the second does not replace the first.
    EXPECT_NE(*first, *second);
    // The backup sits in the same folder as the document and holds its bytes unchanged.
    QFile copy(fileAt(QStringLiteral("local/") + *first));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("damaged"));
}

TEST_F(LocalStorageServiceTest, BytesThatAreNotUtf8AreReportedAndReadAsReplacementCharacters) {
    storage.writeObject(QStringLiteral("good.json"), QStringLiteral("\"é\""));
    QFile bad(fileAt(QStringLiteral("local/bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Written straight to disk, past the service, with bytes that do not form valid UTF-8.
    bad.write("\"a\xff\xc3\"");
    bad.close();

    const auto good = storage.readText(QStringLiteral("good.json"));
    ASSERT_TRUE(good.has_value());
    EXPECT_TRUE(good->validUtf8);
    // A valid read writes nothing to the log.
    EXPECT_EQ(home.logText(), QString());

    const auto damaged = storage.readText(QStringLiteral("bad.json"));
    ASSERT_TRUE(damaged.has_value());
    EXPECT_FALSE(damaged->validUtf8);
    EXPECT_TRUE(damaged->text.startsWith(QStringLiteral("\"a\uFFFD")));
    EXPECT_EQ(storage.readObject(QStringLiteral("bad.json")), damaged->text);
    // Each read of the damaged document logs the line once, so readText and readObject together
    // give two.
    EXPECT_EQ(home.logText().count(QStringLiteral("The document bad.json is not valid UTF-8")), 2);
    // A missing document gives no value from readText as well.
    EXPECT_FALSE(storage.readText(QStringLiteral("none.json")).has_value());
}

}  // namespace
}  // namespace zt
