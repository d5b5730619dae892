/*
 * Runs DefaultHttpClient against a local server that plays scripted replies. Each request is
 * started as a task and the event loop is pumped until it is done, then its outcome is read.
 * Replies that stall must end in HttpTransferTimeoutError from the client's 300 ms timeout.
 * Replies cut short by a close must end in another HttpError. Complete replies of any status must
 * come back as responses, not errors.
 */
#include "core/http/DefaultHttpClient.h"

#include "core/http/HttpErrors.h"
#include "core/http/HttpTestSupport.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

// Builds a reply whose bytes are sent exactly as given. keepOpen leaves the connection open after
// them, which is how a stall is staged.
ScriptedReply raw(QByteArray bytes, bool keepOpen = false) {
    ScriptedReply reply;
    reply.kind = ScriptedReply::Kind::raw;
    reply.body = std::move(bytes);
    reply.keepOpen = keepOpen;
    return reply;
}

// Peers that never finish their reply, or cut it short: every request still ends, as a failure.
TEST(DefaultHttpClient, StalledAndCutShortRepliesAreFailures) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool timesOut;
    };
    const std::vector<Case> cases = {
        {"accepts and never answers", raw({}, true), true},
        {"stalls in the headers", raw("HTTP/1.1 200 OK\r\nContent-Le", true), true},
        {"stalls in the body", raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true), true},
        {"stalls between chunks", raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true), true},
        {"body cut short", raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhello"), false},
        {"error body cut short", raw("HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhello"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LocalHttpServer server;
        server.enqueue(c.reply);
        // Each case gets its own server and client, so one stalled connection cannot delay the
        // next case.
        DefaultHttpClient client(300ms);
        auto outcome = test::startTask(client.get(server.url("/x")));
        // The pump limit must outlast the client's timeout, so a stall shows up as a timeout error
        // rather than a failed pump.
        ASSERT_TRUE(test::pumpUntil([&] { return outcome->done; }, 5000));
        // Reaching ADD_FAILURE means a stalled or cut-short reply was taken as a response. The
        // timeout catch comes first so it is told apart from other HTTP errors.
        try {
            const HttpResponse response = outcome->get();
            ADD_FAILURE() << "answered " << response.statusCode << " with " << response.body.size() << " bytes";
        } catch (const HttpTransferTimeoutError&) {
            EXPECT_TRUE(c.timesOut);
        } catch (const HttpError& error) {
            EXPECT_FALSE(c.timesOut) << error.what();
        }
    }
}

TEST(DefaultHttpClient, CompleteRepliesOfAnyStatusAreResponses) {
    test::LocalHttpServer server;
    // The first reply is chunked and closes its connection, and the rest come from enqueueStatus.
    // Replies are served in queue order, so the loop below expects them in the same order, with
    // each error status echoed as its body.
    server.enqueue(raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                       "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"));
    const std::vector<std::pair<int, QByteArray>> expected = {
        {200, "hello world"}, {400, "400"}, {401, "401"}, {404, "404"}, {418, "418"}, {429, "429"}, {503, "503"}};
    for (const auto& [status, body] : expected)
        if (status != 200) server.enqueueStatus(status);
    DefaultHttpClient client(300ms);
    for (const auto& [status, body] : expected) {
        auto outcome = test::startTask(client.get(server.url("/x")));
        ASSERT_TRUE(test::pumpUntil([&] { return outcome->done; }));
        // get() is read twice, so the outcome must still hold its response after the first read.
        EXPECT_EQ(outcome->get().statusCode, status);
        EXPECT_EQ(outcome->get().body, body);
    }
}

}  // namespace
}  // namespace zt
