/*
 * Tests the retry, counting and breaker rules of SmartHttpClient's stable layer over a
 * ScriptedHttpClient, with no network involved. Each scripted step answers or throws for one send,
 * and inner->sent records every request that reached it. The fake clock records each delay the
 * client asks for and keeps pending timers until a test advances it. Because the steps answer at
 * once, a task runs to its next sleep or its end within startTask.
 */
#include "core/http/SmartHttpClient.h"

#include "core/async/Cancellation.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpTestSupport.h"
#include "core/result/ServerException.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using namespace std::chrono_literals;

// The retry rules over a scripted inner client: no network, a fake clock.
class StableHttpClientTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    // failWith<E>(n) queues failing steps and steps takes custom ones. Each send consumes one
    // step.
    std::shared_ptr<test::ScriptedHttpClient> inner = std::make_shared<test::ScriptedHttpClient>();
    test::RecordingReporter reporter;
    SmartHttpClient client{"binance", inner, {clock, [this] { return &reporter; }}};

    static HttpRequest request(QByteArray method = "GET") {
        HttpRequest r;
        r.method = std::move(method);
        // The host and port are never contacted, because the scripted inner client answers every
        // send.
        r.url = QUrl("http://127.0.0.1:1/x?signature=abc");
        return r;
    }
};

TEST_F(StableHttpClientTest, FifthCountedErrorAcrossRequestsOpensTheBreakerAtOnce) {
    inner->failWith<HttpError>(6);
    auto first = test::startTask(client.send(request()));
    auto second = test::startTask(client.send(request()));

    // Each request failed once and waits 4 s; then once more and waits 8 s.
    EXPECT_EQ(clock->requestedDelays(), std::vector<qint64>({4000, 4000}));
    clock->advance(4s);
    // Four counted failures across the two requests: each has failed twice and now waits 8 s.
    EXPECT_EQ(clock->requestedDelays(), std::vector<qint64>({4000, 4000, 8000, 8000}));
    EXPECT_EQ(client.stableClient().failureCount(), 4);

    // The fifth error opens the breaker and its request returns without waiting 16 s.
    clock->advance(8s);
    ASSERT_TRUE(first->done);
    ASSERT_TRUE(second->done);
    EXPECT_EQ(first->get().statusCode, 429);
    EXPECT_EQ(second->get().statusCode, 429);
    EXPECT_TRUE(client.stableClient().isOpen());
    EXPECT_EQ(inner->sent.size(), 6);
    EXPECT_EQ(clock->pendingCount(), 1);  // only the breaker's reset timer
    EXPECT_EQ(clock->nextDueIn(), 30000);
}

TEST_F(StableHttpClientTest, ErrorsThatAreNeitherRetriedNorCounted) {
    struct Case {
        const char* name;
        std::function<void(test::ScriptedHttpClient&)> fail;
        std::function<void(QCoro::Task<HttpResponse>&&, test::FakeClock&)> expectThrow;
        int connectionReports;
    };
    // exceptionTag only supplies a type through decltype; its value is never used.
    auto runAndExpect = [](auto exceptionTag) {
        return [](QCoro::Task<HttpResponse>&& task, test::FakeClock& clock) {
            auto outcome = test::startTask(std::move(task));
            test::driveWithClock(clock, *outcome);
            EXPECT_THROW(outcome->get(), decltype(exceptionTag));
        };
    };
    // Time-outs and socket errors are reported once each as connection failures. A cancellation or
    // a server function error is not reported, and none of the four is retried or counted.
    const std::vector<Case> cases = {
        {"time-out", [](auto& c) { c.template failWith<HttpTimeoutError>(1); },
         runAndExpect(HttpTimeoutError("")), 1},
        {"socket", [](auto& c) { c.template failWith<HttpSocketError>(1); }, runAndExpect(HttpSocketError("")), 1},
        // Its owner ended it: nothing is said of the network.
        {"cancelled", [](auto& c) { c.template failWith<HttpCancelledError>(1); },
         runAndExpect(HttpCancelledError("")), 0},
        {"server function", [](auto& c) {
             c.steps.push_back([](const HttpRequest&) -> HttpResponse { throw FunctionException(500, "boom"); });
         },
         runAndExpect(ServerException()), 0},
    };
    int reports = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inner->sent.clear();
        c.fail(*inner);
        c.expectThrow(client.send(request()), *clock);
        reports += c.connectionReports;
        EXPECT_EQ(inner->sent.size(), 1);
        EXPECT_EQ(client.stableClient().failureCount(), 0);
        // reports accumulates across the cases, because the reporter is never reset.
        EXPECT_EQ(reporter.connection, reports);
        EXPECT_EQ(reporter.communication, 0);
    }
}

// A request cancelled while it waits to try again ends at once, with no further attempt and no
// timer left behind.
TEST_F(StableHttpClientTest, ACancellationEndsTheWaitBeforeTheNextAttempt) {
    inner->steps.push_back([](const HttpRequest&) { return HttpResponse{503, {}, {}}; });
    HttpRequest cancellable = request();
    cancellable.cancellation = std::make_shared<Cancellation>();
    auto outcome = test::startTask(client.send(cancellable));
    ASSERT_TRUE(clock->hasPendingSleep());
    // The 503 put the request into its first 2 s wait.
    EXPECT_EQ(clock->requestedDelays(), std::vector<qint64>({2000}));

    // Cancelling ends the sleep synchronously and removes its timer, so no second send follows.
    cancellable.cancellation->cancel();
    ASSERT_TRUE(outcome->done);
    EXPECT_THROW(outcome->get(), HttpCancelledError);
    EXPECT_EQ(inner->sent.size(), 1);
    EXPECT_EQ(clock->pendingCount(), 0);
    EXPECT_EQ(reporter.connection, 0);
}

TEST_F(StableHttpClientTest, ServerFunctionErrorBecomesServerExceptionWithItsDetails) {
    inner->steps.push_back([](const HttpRequest&) -> HttpResponse { throw FunctionException(500, "quota exceeded"); });
    auto outcome = test::startTask(client.send(request()));
    ASSERT_TRUE(outcome->done);
    try {
        outcome->get();
        FAIL() << "expected ServerException";
    } catch (const ServerException& error) {
        // toString() gives the message the server function threw.
        EXPECT_EQ(error.toString(), "quota exceeded");
    }
}

// Mutating requests go out once: never retried, counted, timed or reported.
TEST_F(StableHttpClientTest, MutatingRequestsAreSentOnceEvenWhenTheyFail) {
    for (const QByteArray method : {"POST", "PATCH", "DELETE", "PUT"}) {
        SCOPED_TRACE(method.toStdString());
        inner->sent.clear();
        inner->failWith<HttpError>(1);
        auto outcome = test::startTask(client.send(request(method)));
        ASSERT_TRUE(outcome->done);
        EXPECT_THROW(outcome->get(), HttpError);
        EXPECT_EQ(inner->sent.size(), 1);
        EXPECT_EQ(client.stableClient().failureCount(), 0);
    }
    // A 503 to a POST comes back as it is: no wait, no retry and no report.
    inner->steps.push_back([](const HttpRequest&) { return HttpResponse{503, {}, {}}; });
    HttpRequest post = request("POST");
    auto outcome = test::startTask(client.send(post));
    EXPECT_EQ(outcome->get().statusCode, 503);
    EXPECT_EQ(reporter.communication + reporter.connection + reporter.retry, 0);
    EXPECT_TRUE(clock->requestedDelays().empty());
}

}  // namespace
}  // namespace zt
