#include "services/backend/BackendRepositoryStorage.h"

#include "core/result/ServerException.h"

#include <gtest/gtest.h>

#include "BackendStandIn.h"
#include "models/instruments/InstrumentProvider.h"
#include "models/user_context/ChartingSectionContext.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/RemoteStorageService.h"
#include "services/backend/SupabaseService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/repository/RepositoryService.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

class PlainInstruments final : public InstrumentProvider {
public:
    // Returns a new instrument for every call; nothing is cached between lookups.
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override { return std::make_shared<Instrument>(ticker); }
};

struct BackendRepositoryFixture : ::testing::Test {
    TempSupportFolder home;
    BackendStandIn standIn;
    SupabaseService supabase{standIn.settings(), std::make_shared<MemorySecureStore>()};
    AuthenticationService auth{supabase};
    RemoteStorageService storage{supabase, auth};
    BackendRepositoryStorage remote{storage, auth};
    PlainInstruments instruments;
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path()), std::make_shared<FakeClock>()};

    void signIn() { run(auth.signInWithPassword(BackendStandIn::email, BackendStandIn::password)); }
    // Dereferences signedInUserId, so it works only after signIn; "/" stays literal while the
    // backslash is encoded, e.g. id u1 and a.json give u1%5Ca.json.
    QString objectPath(const QString& name) const {
        return "/storage/v1/object/user_account/" +
               QString::fromLatin1(QUrl::toPercentEncoding(*remote.signedInUserId() + "\\" + name, "/"));
    }
    // Each call builds a new repository over the same local and remote storage, so a second one
    // sees what the first saved.
    std::unique_ptr<RepositoryService> repository() {
        return std::make_unique<RepositoryService>(RepositoryService::Dependencies{
            local, &remote, &instruments, QStringLiteral("0.1.0"), [] { return true; }, [](bool) {}});
    }
    // Assumes the user context already holds a chart page with a charting section, as after
    // initialize.
    static void addWatchList(RepositoryService& repository, const QString& name) {
        auto list = std::make_shared<WatchListContext>();
        list->name = name;
        repository.userContext().findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>()
            ->watchLists.push_back(list);
    }
    // Returns the first stored object whose key ends with name, or an empty string when none does.
    QString storedText(const QString& name) {
        for (const Json& object : standIn.objects())
            if (QString::fromStdString(object["key"].get<std::string>()).endsWith(name))
                return QString::fromStdString(object["text"].get<std::string>());
        return {};
    }
};

}  // namespace

TEST_F(BackendRepositoryFixture, AMissingCopyReadsAsNoneAndOtherRefusalsRaise) {
    EXPECT_FALSE(remote.signedInUserId());
    signIn();
    EXPECT_EQ(remote.signedInUserId(), auth.userAccount()->user().id);
    // A copy that does not exist yet reads as no value rather than an error.
    EXPECT_EQ(run(remote.downloadToString(QStringLiteral("user_context.json"))), std::nullopt);

    run(remote.uploadFromString(QStringLiteral("{\"a\":1}"), QStringLiteral("user_context.json")));
    EXPECT_EQ(run(remote.downloadToString(QStringLiteral("user_context.json"))), QStringLiteral("{\"a\":1}"));

    standIn.fault(objectPath(QStringLiteral("user_context.json")), 500,
                  Json{{"statusCode", "500"}, {"error", "internal"}, {"message", "Storage is down"}});
    // Any other refusal, such as this 500, raises a ServerException.
    EXPECT_THROW(run(remote.downloadToString(QStringLiteral("user_context.json"))), ServerException);
}

TEST_F(BackendRepositoryFixture, AFailedDownloadKeepsTheLocalCopyAndUploadsNothing) {
    signIn();
    {
        auto first = repository();
        run(first->initialize());
        addWatchList(*first, QStringLiteral("Uploaded"));
        run(first->save());
    }
    ASSERT_TRUE(storedText(QStringLiteral("user_context.json")).contains(QStringLiteral("Uploaded")));

    // Both files fail, so the second repository cannot read either remote copy.
    for (const char* name : {"user_context.json", "user_trading_context.json"})
        standIn.fault(objectPath(QString::fromLatin1(name)), 500,
                      Json{{"statusCode", "500"}, {"error", "internal"}, {"message", "Storage is down"}});
    auto second = repository();
    run(second->initialize());
    const auto& lists = second->userContext().findPageContext<ChartPageContext>()
                            ->findSectionContext<ChartingSectionContext>()->watchLists;
    // The list saved earlier comes back from the local copy despite the failed downloads.
    EXPECT_EQ(lists.back()->name, QStringLiteral("Uploaded"));  // the local copy
    addWatchList(*second, QStringLiteral("Offline edit"));
    run(second->save());
    // The remote copy was not overwritten with the edit made after the failed download.
    EXPECT_FALSE(storedText(QStringLiteral("user_context.json")).contains(QStringLiteral("Offline edit")));
    // The backend's message reaches the log.
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Storage is down")));
}
