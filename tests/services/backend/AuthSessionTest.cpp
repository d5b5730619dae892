#include <gtest/gtest.h>

#include "services/backend/AuthSession.h"

namespace zt {
namespace {

// Times of a session beyond what a 64-bit count of seconds holds are not wrapped into another time.
TEST(AuthSession, ExpiryTimesOutsideTheRangeFallBackToAnHour) {
    constexpr qint64 now = 1'700'000'000;
    struct Case {
        const char* expiry;
        qint64 expected;
    };
    const Case cases[] = {
        {R"("expires_at": 1700003600)", 1'700'003'600},
        {R"("expires_at": 1700003600.9)", 1'700'003'600},
        {R"("expires_in": 60)", now + 60},
        {R"("expires_at": 18446744073709551615)", now + 3600},
        {R"("expires_at": 1e300)", now + 3600},
        {R"("expires_at": -1e300)", now + 3600},
        {R"("expires_in": 9223372036854775807)", now + 3600},
        {R"("expires_at": "soon")", now + 3600},
    };
    for (const Case& c : cases) {
        const Json json = Json::parse(std::string(R"({"access_token": "a", "refresh_token": "r", "user": {"id": "u"}, )") +
                                      c.expiry + "}");
        EXPECT_EQ(AuthSession::fromJson(json, now).expiresAt, c.expected) << c.expiry;
    }
}

}  // namespace
}  // namespace zt
