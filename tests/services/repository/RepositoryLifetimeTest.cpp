#include "services/repository/RepositoryService.h"

#include "models/instruments/InstrumentProvider.h"
#include "models/user_context/ChartingSectionContext.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/BackendStandIn.h"
#include "services/backend/RemoteStorageException.h"
#include "services/backend/RemoteStorageService.h"
#include "services/backend/SupabaseService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/repository/RepositoryRemoteStorage.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace zt {
namespace {

using namespace zt::test;

class RepositoryLifetimeInstruments final : public InstrumentProvider {
public:
    // A fresh instrument for every ticker, with no cache.
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override { return std::make_shared<Instrument>(ticker); }
};

// The repository's view of the backend over the remote storage service: a missing copy is
// "no copy", any other failure raises.
class BackendRepositoryStorage final : public RepositoryRemoteStorage {
public:
    BackendRepositoryStorage(AuthenticationService& auth, RemoteStorageService& storage) : auth_(auth), storage_(storage) {}

    std::optional<QString> signedInUserId() const override {
        // No account means signed out, and no user id.
        return auth_.userAccount() ? std::optional<QString>(auth_.userAccount()->user().id) : std::nullopt;
    }
    QCoro::Task<std::optional<QString>> downloadToString(QString name) override {
        // The coroutine frame holds the storage reference and its own name, not this adapter.
        return download(storage_, std::move(name));
    }
    QCoro::Task<void> uploadFromString(QString text, QString name) override {
        return upload(storage_, std::move(text), std::move(name));
    }

private:
    // A not-found failure becomes nullopt; any other RemoteStorageException is rethrown, and other
    // exceptions pass through untouched.
    static QCoro::Task<std::optional<QString>> download(RemoteStorageService& storage, QString name) {
        try {
            co_return co_await storage.downloadToString(name);
        } catch (const RemoteStorageException& e) {
            if (!e.isNotFound()) throw;
        }
        co_return std::nullopt;
    }
    static QCoro::Task<void> upload(RemoteStorageService& storage, QString text, QString name) {
        co_await storage.uploadFromString(text, name);
    }

    AuthenticationService& auth_;
    RemoteStorageService& storage_;
};

// A signed-in repository over the backend stand-in, destroyed while its documents travel.
class RepositoryLifetimeTest : public ::testing::Test {
protected:
    // Members are built in order: the home folder before the local storage that writes into it,
    // and supabase before the auth and storage services that use it.
    TempSupportFolder home;
    BackendStandIn standIn;
    // Sessions are kept in memory, so no test reaches a real secure store.
    SupabaseService supabase{standIn.settings(), std::make_shared<MemorySecureStore>()};
    AuthenticationService auth{supabase};
    RemoteStorageService storage{supabase, auth};
    BackendRepositoryStorage remote{auth, storage};
    RepositoryLifetimeInstruments instruments;
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path()), std::make_shared<FakeClock>()};

    // Every test starts signed in, so the repository works in the user's folder and uploads its
    // documents.
    void SetUp() override { run(auth.signInWithPassword(BackendStandIn::email, BackendStandIn::password)); }

    std::unique_ptr<RepositoryService> start() {
        // The two trailing members are left empty.
        return std::make_unique<RepositoryService>(
            RepositoryService::Dependencies{local, &remote, &instruments, QStringLiteral("3.1.0"), {}, {}});
    }
    static void addWatchList(RepositoryService& repository, const QString& name) {
        auto list = std::make_shared<WatchListContext>();
        list->name = name;
        repository.userContext().findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>()
            ->watchLists.push_back(list);
    }
    // Keys end in a backslash and the document name, as in the remote names the service builds;
    // without a match the result is an empty string.
    QString remoteText(const QString& name) {
        for (const Json& object : standIn.objects())
            if (QString::fromStdString(object["key"].get<std::string>()).endsWith(QLatin1Char('\\') + name))
                return QString::fromStdString(object["text"].get<std::string>());
        return {};
    }
    // Starts the operation, destroys the repository while its request waits at the backend,
    // then lets the backend answer: the operation finishes on its own.
    void destroyWhileInFlight(std::unique_ptr<RepositoryService> repository, const QByteArray& method,
                              const std::function<QCoro::Task<void>(RepositoryService&)>& operation) {
        // Holds requests with this method whose path starts with the storage object prefix.
        standIn.hold(method, QStringLiteral("/storage/v1/object/"));
        auto outcome = startTask(operation(*repository));
        // Once exactly one request is held, the operation is known to be suspended at the backend.
        ASSERT_TRUE(pumpUntil([&] { return standIn.heldCount() == 1; }));
        // Destroys the service while its coroutine waits for the held response.
        repository.reset();
        standIn.release();
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
        EXPECT_NO_THROW(outcome->get());
    }
};

TEST_F(RepositoryLifetimeTest, ALoadInFlightFinishesInTheUsersFolderAfterTheServiceIsGone) {
    {
        auto first = start();
        // The first run finds no remote copy, builds the default workspace and then saves it,
        // uploading it.
        run(first->initialize());  // no remote copy yet: the default workspace
        addWatchList(*first, QStringLiteral("Travelling"));
        run(first->save());
    }
    QFile::remove(QDir(home.path()).filePath(auth.userAccount()->user().id + "/user_context.json"));

    destroyWhileInFlight(start(), "GET", [](RepositoryService& r) { return r.initialize(); });

    // The downloaded copy went to the signed-in user's folder, never to the signed-out one.
    const QString userFile = QDir(home.path()).filePath(auth.userAccount()->user().id + "/user_context.json");
    // The user's folder is named by the signed-in user id under the home folder.
    EXPECT_TRUE(QFileInfo::exists(userFile));
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath("local/user_context.json")));
    EXPECT_EQ(local.userIdSource(), nullptr);  // nothing of the finished work is left behind
}

TEST_F(RepositoryLifetimeTest, ASaveInFlightStillStoresTheWorkspaceAfterTheServiceIsGone) {
    auto repository = start();
    run(repository->initialize());
    addWatchList(*repository, QStringLiteral("Late edit"));

    // The save is held at its POST upload, after the late edit was made.
    destroyWhileInFlight(std::move(repository), "POST", [](RepositoryService& r) { return r.save(); });

    // The upload finished after the service was gone and carries the late edit.
    EXPECT_TRUE(remoteText("user_context.json").contains(QStringLiteral("Late edit")));
}

}  // namespace
}  // namespace zt
