/*
 * Tests session parsing and sign-up error handling for the backend's authentication client. Expiry
 * values that do not fit a time fall back to an hour from now. A session missing the user's id
 * makes sign-up throw and leaves no session stored.
 */
#include <gtest/gtest.h>

#include "BackendStandIn.h"
#include "services/backend/AuthSession.h"
#include "services/backend/BackendErrors.h"
#include "services/backend/SupabaseClient.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// Builds a complete session and lets each case add or replace the expiry fields.
Json sessionWith(const Json& times) {
    Json json{{"access_token", "a.b.c"}, {"refresh_token", "r1"}, {"user", {{"id", "3f1c"}}}};
    json.update(times);
    return json;
}

}  // namespace

TEST(AuthSessionTest, ExpiryTimesBeyondAnyRangeFallBackInsteadOfOverflowing) {
    const qint64 now = 1'700'000'000;
    struct Case {
        Json times;
        qint64 expiresAt;
    };
    // A fractional time is truncated; an unusable expires_at falls back to expires_in; an
    // expires_in too large to add to now, an out-of-range or negative expires_at, or a non-number
    // all give now plus 3600.
    for (const Case& c : {Case{Json{{"expires_at", 1'700'003'600}}, 1'700'003'600},
                          Case{Json{{"expires_at", 1'700'003'600.9}}, 1'700'003'600},
                          Case{Json{{"expires_at", 1e300}, {"expires_in", 60}}, now + 60},
                          Case{Json{{"expires_in", 9'223'372'036'854'775'807LL}}, now + 3600},
                          Case{Json{{"expires_in", 18'446'744'073'709'551'615ULL}}, now + 3600},
                          Case{Json{{"expires_at", 18'446'744'073'709'551'615ULL}}, now + 3600},
                          Case{Json{{"expires_at", -1e300}}, now + 3600},
                          Case{Json{{"expires_at", "soon"}}, now + 3600}}) {
        SCOPED_TRACE(c.times.dump());
        EXPECT_EQ(AuthSession::fromJson(sessionWith(c.times), now).expiresAt, c.expiresAt);
    }
}

TEST(AuthSessionTest, ASignUpAnsweredWithAnUnreadableSessionRaisesAnAuthError) {
    TempSupportFolder support;
    LocalHttpServer server;
    // The reply's user has no id, unlike the sessions above, so the session cannot be read even
    // though the status is 200.
    server.enqueue({.headers = {{"Content-Type", "application/json"}},
                    .body = R"({"access_token": "a.b.c", "refresh_token": "r1", "user": {"email": "x@example.com"}})"});
    BackendSettings settings;
    settings.url = server.url(QString());
    SupabaseClient client(settings, std::make_shared<MemorySecureStore>(), {});
    try {
        run(client.auth().signUp(QStringLiteral("x@example.com"), QStringLiteral("secret-1")));
        FAIL() << "no error";
    } catch (const AuthException& e) {
        EXPECT_EQ(e.message(), "The backend sent an unreadable session");
        // The HTTP status of the otherwise successful reply is carried on the exception.
        EXPECT_EQ(e.status(), 200);
    }
    EXPECT_FALSE(client.auth().currentSession());
}
