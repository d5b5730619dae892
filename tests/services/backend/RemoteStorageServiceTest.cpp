#include <gtest/gtest.h>

#include "BackendStandIn.h"
#include "core/result/ServerException.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/RemoteStorageService.h"
#include "services/backend/SupabaseService.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

struct StorageFixture : ::testing::Test {
    TempSupportFolder support;
    BackendStandIn standIn;
    SupabaseService supabase{standIn.settings(), std::make_shared<MemorySecureStore>()};
    AuthenticationService auth{supabase};
    RemoteStorageService storage{supabase, auth};

    void signIn() { run(auth.signInWithPassword(BackendStandIn::email, BackendStandIn::password)); }
};

}  // namespace

TEST_F(StorageFixture, WorkspaceWithNonAsciiTextIsUploadedAndDownloadedUnchanged) {
    signIn();
    const QString text = QStringLiteral(R"({"watchlists":[{"name":"Crypto préférée – 日本株 ✓"}]})");
    const QString path = run(storage.uploadFromString(text, "user_context.json"));
    const QString userId = auth.userAccount()->user().id;
    EXPECT_EQ(path, userId + "\\user_context.json");

    const Json stored = standIn.objects();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["key"], ("user_account/" + userId + "\\user_context.json").toStdString());
    EXPECT_EQ(stored[0]["contentType"], "application/json");
    EXPECT_EQ(QString::fromStdString(stored[0]["text"].get<std::string>()), text);

    EXPECT_EQ(run(storage.downloadToString("user_context.json")), text);
    run(storage.uploadFromString("{}", "user_context.json"));  // replaces the stored copy
    EXPECT_EQ(run(storage.downloadToString("user_context.json")), "{}");
}

TEST_F(StorageFixture, FailuresReachTheCallerAsServerException) {
    EXPECT_THROW(run(storage.downloadToString("user_context.json")), ServerException);  // nobody signed in
    signIn();
    try {
        run(storage.downloadToString("user_trading_context.json"));
        FAIL() << "no error";
    } catch (const ServerException& e) {
        EXPECT_EQ(e.toString(), "Object not found");
    }
    run(storage.uploadFromBytes({}, "empty.json"));
    EXPECT_FALSE(run(storage.downloadToString("empty.json")));
    run(storage.deleteFile(RemoteStorageService::userPath(auth.userAccount()->user().id, "empty.json")));
    EXPECT_TRUE(standIn.objects().empty());
}
