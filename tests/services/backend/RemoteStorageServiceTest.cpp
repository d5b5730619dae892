/*
 * Drives RemoteStorageService, built over SupabaseService and AuthenticationService, against a
 * BackendStandIn. It checks text round trips, failures raised as ServerException, and the status
 * details that RemoteStorageException keeps. Objects live under the signed-in user's id joined to
 * the file name with a backslash, and the objects control shows what was stored. The services take
 * the earlier fixture members in their constructors, so member order matters.
 */
#include <gtest/gtest.h>

#include "BackendStandIn.h"
#include "core/result/ServerException.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/RemoteStorageException.h"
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
    // The stored key puts the bucket "user_account/" in front of that path.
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
        // The storage's message becomes the exception text.
        EXPECT_EQ(e.toString(), "Object not found");
    }
    run(storage.uploadFromBytes({}, "empty.json"));
    // An empty stored object downloads as a result that tests false.
    EXPECT_FALSE(run(storage.downloadToString("empty.json")));
    // deleteFile takes the full user path from userPath, while upload and download take only the
    // file name.
    run(storage.deleteFile(RemoteStorageService::userPath(auth.userAccount()->user().id, "empty.json")));
    EXPECT_TRUE(standIn.objects().empty());
}

// What the storage answered stays reachable, so the repository tells "no remote copy" from a failure.
TEST_F(StorageFixture, RefusalsKeepTheStoragesStatusAndErrorCode) {
    signIn();
    const QString userId = auth.userAccount()->user().id;
    // The fault must name the exact request path, so everything but "/" is percent-encoded as the
    // client sends it, e.g. the backslash becomes %5C.
    const QString objectPath =
        "/storage/v1/object/user_account/" + QString::fromLatin1(QUrl::toPercentEncoding(userId + "\\user_context.json", "/"));
    struct Case {
        const char* name;
        int httpStatus;
        Json body;  // null: the real answer of the stand-in
        int status;
        QString code;
        QString message;
        bool notFound;
    };
    // The first case sets no fault: the server's own answer to a missing object is an HTTP 400
    // whose body says 404. status() reads the body's code, while httpStatus() keeps the
    // transport's status.
    const std::vector<Case> cases = {
        {"missing file, as 404 inside a 400", 0, nullptr, 404, "not_found", "Object not found", true},
        {"missing file, as a plain 404", 404, Json{{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}},
         404, "not_found", "Object not found", true},
        {"refused token", 400, Json{{"statusCode", "403"}, {"error", "Unauthorized"}, {"message", "invalid signature"}},
         403, "Unauthorized", "invalid signature", false},
        {"server failure without a body", 503, nullptr, 503, "", "The storage refused the request (status 503)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are single-use, so a case without one meets the real answer again.
        if (c.httpStatus != 0) standIn.fault(objectPath, c.httpStatus, c.body);
        try {
            run(storage.downloadToString("user_context.json"));
            ADD_FAILURE() << "no error";
        } catch (const RemoteStorageException& e) {
            EXPECT_EQ(e.status(), c.status);
            // An httpStatus of 0 in a case means no fault, and the real answer is a 400.
            EXPECT_EQ(e.httpStatus(), c.httpStatus != 0 ? c.httpStatus : 400);
            EXPECT_EQ(e.errorCode(), c.code);
            EXPECT_EQ(e.toString(), c.message);
            EXPECT_EQ(e.isNotFound(), c.notFound);
        }
    }
}
