#include "core/http/SmartHttpClient.h"

#include "core/async/Cancellation.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpSettings.h"
#include "core/http/HttpTestSupport.h"
#include "support/LocalHttpServer.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

// A client with a fake clock and a recording reporter, talking to a server on 127.0.0.1.
class SmartHttpClientTest : public ::testing::Test {
protected:
    // Shared by the client and the tests: the client sleeps on this clock, and the tests move it
    // forward to release those sleeps and the breaker's reset timer.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    // Its counters (retry, communication, connection, slow, reached, unreachable) are what the
    // tests read; the client reaches it through the getter lambda in its options.
    test::RecordingReporter reporter;
    test::LocalHttpServer server;
    // No inner client is passed here, and the received() checks show that requests travel over
    // real sockets to the local server.
    SmartHttpClient client{"binance", nullptr, {clock, [this] { return &reporter; }}};

    // startTask starts the coroutine, and driveWithClock turns the event loop and advances the
    // fake clock through each pending sleep until the task ends. get() then returns the response
    // or rethrows what the task threw, which is what the EXPECT_THROW(run(...)) checks rely on.
    HttpResponse run(HttpRequest request) {
        auto outcome = test::startTask(client.send(std::move(request)));
        test::driveWithClock(*clock, *outcome);
        return outcome->get();
    }
    // The default path carries a query, so the trace label can be checked to drop it.
    HttpResponse get(const QString& path = "/api/v3/klines?symbol=BTCUSDT") {
        HttpRequest request;
        request.url = server.url(path);
        return run(request);
    }
    // The waits the client logged, as "H:MM:SS.micro" strings, in order.
    QStringList waits() const { return test::tracedWaits(client.tracer().lines()); }
    const StableHttpClient& stable() const { return client.stableClient(); }
};

// Server errors back off from 2 s and double each time. A success at the end leaves the breaker
// closed and the failure count at zero.
TEST_F(SmartHttpClientTest, ServerErrorsAreRetriedAfterTwoThenFourSeconds) {
    server.enqueueStatus(503);
    server.enqueueStatus(503);
    server.enqueueStatus(200);

    const HttpResponse response = get();

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "200");
    EXPECT_EQ(waits(), QStringList({"0:00:02.000000", "0:00:04.000000"}));
    EXPECT_EQ(server.received().size(), 3);
    EXPECT_FALSE(stable().isOpen());
    EXPECT_EQ(stable().failureCount(), 0);
    // The label names the address without its query, which may carry a signature.
    const QString label = "_StableHttpClient 1" + server.url("/api/v3/klines").toString();
    EXPECT_TRUE(test::traced(client.tracer().lines(), label));
    // Each retry is reported once. A request that ends in success reports no communication
    // failure.
    EXPECT_EQ(reporter.retry, 2);
    EXPECT_EQ(reporter.communication, 0);
}

TEST_F(SmartHttpClientTest, RetryAfterIsHonouredWithinTheTimeOutAndAnUnusableOneFallsBackToTheBackoff) {
    struct Case {
        QByteArray retryAfter;
        QString wait;
        std::optional<std::chrono::milliseconds> timeout = std::nullopt;
    };
    // When Retry-After is a whole number of seconds, the wait is that value plus one second. So
    // "3" gives 4 s, "0" gives 1 s and "59" gives 60 s, while "600" gives 10 min 1 s and is
    // accepted only under the 15-minute time-out.
    const std::vector<Case> cases = {
        {"3", "0:00:04.000000"}, {"0", "0:00:01.000000"}, {"59", "0:01:00.000000"},
        // A caller that waits long enough is served after the whole pause, never before it.
        {"600", "0:10:01.000000", std::chrono::minutes(15)},
        // Negative or not whole seconds: the normal first wait of 2 s, never at once.
        {"-5", "0:00:02.000000"}, {"-1", "0:00:02.000000"}, {"1.5", "0:00:02.000000"},
        {"soon", "0:00:02.000000"}, {"Wed, 21 Oct 2015 07:28:00 GMT", "0:00:02.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retryAfter.toStdString());
        // Each case gets its own client, because the 429 opens the breaker, which would otherwise
        // refuse the next case's request.
        SmartHttpClient fresh{"binance", nullptr, {clock, [this] { return &reporter; }}};
        server.enqueueStatus(429, {{"Retry-After", c.retryAfter}});
        server.enqueueStatus(200);
        HttpRequest request;
        request.url = server.url("/x");
        request.timeout = c.timeout;
        auto outcome = test::startTask(fresh.send(request));
        test::driveWithClock(*clock, *outcome);

        EXPECT_EQ(outcome->get().statusCode, 200);
        EXPECT_EQ(test::tracedWaits(fresh.tracer().lines()), QStringList{c.wait});
        // The breaker opens at the 429, before the wait, while the request goes on retrying.
        const QStringList& lines = fresh.tracer().lines();
        // Three trace lines per case, in this order.
        ASSERT_EQ(lines.size(), 3);
        // The breaker's own reset time is 30 s in every case, whatever the Retry-After says.
        EXPECT_TRUE(lines[0].endsWith("Circuit breaker opened. Will retry after 30 seconds."));
        EXPECT_TRUE(lines[1].endsWith("_StableHttpClient 1" + server.url("/x").toString()));  // not counted
        EXPECT_TRUE(lines[2].endsWith("Circuit breaker reset."));
        // The 200 that follows the wait closes the breaker before its 30 s timer runs out.
        EXPECT_FALSE(fresh.stableClient().isOpen());
    }
}

// A Retry-After longer than the caller waits: no early retry (which would earn a ban), the
// reply itself goes back with its Retry-After.
TEST_F(SmartHttpClientTest, ARetryAfterBeyondTheTimeOutHandsTheReplyBack) {
    server.enqueueStatus(429, {{"Retry-After", "600"}});
    const HttpResponse response = get("/x");
    // The 429 comes back as the server sent it, headers included.
    EXPECT_EQ(response.statusCode, 429);
    EXPECT_EQ(response.header("retry-after"), QByteArray("600"));
    EXPECT_TRUE(waits().isEmpty());
    EXPECT_EQ(server.received().size(), 1);
    // The breaker opened at the 429 and stays open, since no success followed.
    EXPECT_TRUE(stable().isOpen());
}

// A signed request is signed again before each retry: a fresh timestamp and signature.
TEST_F(SmartHttpClientTest, ASignedRequestIsSignedAfreshBeforeARetry) {
    server.enqueueStatus(503);
    server.enqueueStatus(200);
    int signatures = 0;
    HttpRequest request;
    request.url = server.url("/api/v3/account?timestamp=0&signature=first");
    // The lambda keeps a copy of the first request and builds each retry from it. Each retry gets
    // the fake clock's current time and a counter, so the first retry carries signature n1 and the
    // time after the 2 s wait.
    request.resign = [this, &signatures, base = request] {
        HttpRequest again = base;
        again.url = server.url(QStringLiteral("/api/v3/account?timestamp=%1&signature=n%2").arg(clock->nowMs()).arg(++signatures));
        return again;
    };
    EXPECT_EQ(run(request).statusCode, 200);
    ASSERT_EQ(server.received().size(), 2);
    EXPECT_TRUE(server.received()[0].target.endsWith("signature=first"));
    // The clock is not moved after the last wait, so nowMs() read here equals the time the retry
    // was signed.
    EXPECT_EQ(server.received()[1].target,
              QStringLiteral("/api/v3/account?timestamp=%1&signature=n1").arg(clock->nowMs()).toLatin1());
}

// A peer that goes silent, or answers something that is not a whole reply, costs a counted
// failure and a retry; the request ends either way.
TEST_F(SmartHttpClientTest, StalledAndCutShortRepliesAreCountedAndRetried) {
    // A raw reply writes its bytes exactly as given. keepOpen leaves the socket open, so the
    // client keeps waiting for the rest until its transfer time-out ends the attempt.
    auto raw = [](QByteArray bytes, bool keepOpen) {
        return ScriptedReply{.body = std::move(bytes), .kind = ScriptedReply::Kind::raw, .keepOpen = keepOpen};
    };
    const std::vector<std::pair<const char*, ScriptedReply>> faults = {
        {"never answers", raw({}, true)},
        {"stalls in the body", raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true)},
        {"body cut short", raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhello", false)},
        {"error body cut short", raw("HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhello", false)},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        // Built with 300ms as the third option, which the stalled replies below run into quickly.
        // These failures back off from 4 s (4, then 8), unlike the 2 s start for server statuses.
        SmartHttpClient fresh{"binance", nullptr, {clock, [this] { return &reporter; }, 300ms}};
        server.enqueue(fault);
        server.enqueue(fault);
        server.enqueueStatus(200);
        HttpRequest request;
        request.url = server.url("/x");
        auto outcome = test::startTask(fresh.send(request));
        test::driveWithClock(*clock, *outcome);

        EXPECT_EQ(outcome->get().statusCode, 200);
        EXPECT_EQ(outcome->get().body, "200");
        EXPECT_EQ(test::tracedWaits(fresh.tracer().lines()), QStringList({"0:00:04.000000", "0:00:08.000000"}));
        // With two counted failures, the label carries 2.
        EXPECT_TRUE(test::traced(fresh.tracer().lines(), "_StableHttpClient 2" + server.url("/x").toString()));
    }

    // A mutating request to a silent peer is not retried: its time-out reaches the caller.
    SmartHttpClient fresh{"binance", nullptr, {clock, [this] { return &reporter; }, 300ms}};
    server.enqueue(raw({}, true));
    // received() keeps growing across the loop, so only the difference counts.
    const qsizetype before = server.received().size();
    HttpRequest post;
    post.method = "POST";
    post.url = server.url("/order");
    auto outcome = test::startTask(fresh.send(post));
    // pumpUntil turns the event loop without moving the fake clock. A backoff sleep would keep the
    // task from finishing, so reaching done shows that no retry was scheduled.
    ASSERT_TRUE(test::pumpUntil([&] { return outcome->done; }));
    EXPECT_THROW(outcome->get(), HttpTransferTimeoutError);
    EXPECT_EQ(server.received().size() - before, 1);
}

TEST(HttpSettings, TheTransferTimeOutIsASettingOfThirtySecondsByDefault) {
    EXPECT_EQ(SmartHttpClient::Options{}.transferTimeout, 30s);
    EXPECT_EQ(DefaultHttpClient().transferTimeout(), 30s);
    // A fresh ini file in a temporary folder has no key, so loading it gives the default.
    QTemporaryDir folder;
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(HttpSettings::load(settings).transferTimeout, 30s);
    const std::vector<std::pair<QVariant, std::chrono::milliseconds>> cases = {
        {5, 5s}, {"12", 12s}, {0, 30s}, {-3, 30s}, {"soon", 30s}, {"1.5", 30s}, {100000, 30s}};
    for (const auto& [value, expected] : cases) {
        settings.setValue(HttpSettings::transferTimeoutKey, value);
        EXPECT_EQ(HttpSettings::load(settings).transferTimeout, expected) << value.toString().toStdString();
    }
}

TEST_F(SmartHttpClientTest, ExhaustedRetriesOpenTheBreakerUntilItsTimerCloses) {
    // Three 500s give three waits (2, 4 and 8 s) but no fourth request. The request ends with the
    // client's own 429, which has no headers and no body.
    for (int i = 0; i < 3; ++i) server.enqueueStatus(500);

    const HttpResponse exhausted = get();
    EXPECT_EQ(waits(), QStringList({"0:00:02.000000", "0:00:04.000000", "0:00:08.000000"}));
    EXPECT_EQ(exhausted.statusCode, 429);
    EXPECT_TRUE(exhausted.headers.isEmpty());
    EXPECT_TRUE(exhausted.body.isEmpty());
    EXPECT_TRUE(stable().isOpen());
    // Spent retries are reported once as a communication failure.
    EXPECT_EQ(reporter.communication, 1);

    // While open: read-only requests get the same answer without traffic; a PUT goes out.
    clock->advance(29s);
    const HttpResponse blocked = get();
    EXPECT_EQ(blocked.statusCode, 429);
    EXPECT_EQ(server.received().size(), 3);
    // The refused GET is reported too, with no request reaching the server.
    EXPECT_EQ(reporter.communication, 2);
    HttpRequest put;
    put.method = "PUT";
    put.url = server.url("/order");
    put.body = "{}";
    // A PUT goes out even though the breaker is open, and the server's 200 comes back.
    EXPECT_EQ(run(put).statusCode, 200);
    ASSERT_EQ(server.received().size(), 4);
    EXPECT_EQ(server.received().last().method, "PUT");
    EXPECT_EQ(server.received().last().body, "{}");

    // This second reaches the 30 s reset. The timer fires on advance and closes the breaker.
    clock->advance(1s);
    EXPECT_FALSE(stable().isOpen());
    EXPECT_EQ(get().statusCode, 200);
    EXPECT_EQ(server.received().size(), 5);
}

// The breaker's own answer comes from no peer: it never tells that the peer answers again, and
// when failures without any answer opened the breaker it tells that the peer is out of reach.
TEST_F(SmartHttpClientTest, TheBreakersOwnAnswerNeverPassesForThePeers) {
    const struct {
        const char* name;
        ScriptedReply fault;
        HttpResponse::Source source;
        int unreachable;
    } cases[] = {
        {"replies that do not read", {.kind = ScriptedReply::Kind::malformed}, HttpResponse::Source::clientAfterFailures, 2},
        {"server errors", {.status = 503, .body = "503"}, HttpResponse::Source::clientAfterRefusals, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On the first pass no breaker is open and this only moves the clock.
        clock->advance(30s);  // the breaker of the case before closes
        // The counters restart for each case, so the checks below see only that case.
        reporter = {};
        for (int i = 0; i < 3; ++i) server.enqueue(c.fault);
        const HttpResponse exhausted = get();
        const HttpResponse held = get();  // the breaker is open: nothing is sent
        // The refusal made after spent retries and the one made while the breaker is open are held
        // to the same rules.
        for (const HttpResponse& refusal : {exhausted, held}) {
            EXPECT_EQ(refusal.statusCode, 429);
            EXPECT_TRUE(refusal.isClientRefusal());
            EXPECT_EQ(refusal.source, c.source);
        }
        EXPECT_EQ(reporter.reached, 0);
        EXPECT_EQ(reporter.unreachable, c.unreachable);
    }
    // Closes the last case's breaker; a real answer then does not count as a client refusal.
    clock->advance(30s);
    const HttpResponse answered = get();
    EXPECT_EQ(answered.statusCode, 200);
    EXPECT_FALSE(answered.isClientRefusal());
}

TEST_F(SmartHttpClientTest, MalformedRepliesAreCountedRetriedAndOpenTheBreaker) {
    for (int i = 0; i < 3; ++i) server.enqueue({.kind = ScriptedReply::Kind::malformed});

    const HttpResponse response = get();

    // Malformed replies are counted failures: they back off from 4 s and count 3. The third opens
    // the breaker.
    EXPECT_EQ(waits(), QStringList({"0:00:04.000000", "0:00:08.000000", "0:00:16.000000"}));
    EXPECT_EQ(response.statusCode, 429);
    EXPECT_TRUE(stable().isOpen());
    EXPECT_EQ(stable().failureCount(), 3);
    // The reset clears both the open state and the failure count. The server then answers the next
    // request with its default 200.
    clock->advance(30s);
    EXPECT_FALSE(stable().isOpen());
    EXPECT_EQ(stable().failureCount(), 0);
    EXPECT_EQ(get().statusCode, 200);
}

// A reply whose framing is broken is a counted failure that a GET retries, never an empty
// 200; a request that changes state is sent once and its caller gets the error.
TEST_F(SmartHttpClientTest, BadlyFramedRepliesAreCountedAndRetriedForReadOnlyRequestsOnly) {
    // Without keepOpen, the server closes the connection after writing the bytes.
    auto raw = [](QByteArray bytes) { return ScriptedReply{.body = std::move(bytes), .kind = ScriptedReply::Kind::raw}; };
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::vector<std::pair<const char*, ScriptedReply>> faults = {
        {"invalid chunk size", raw(chunked + "zz\r\nhello\r\n0\r\n\r\n")},
        {"invalid chunk size read as the last chunk", raw(chunked + ";\r\n\r\n")},
        {"closed before the last chunk", raw(chunked + "5\r\nhello\r\n")},
        {"chunk without its CRLF", raw(chunked + "5\r\nhello0\r\n\r\n")},
        {"conflicting Content-Length", raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\nhello")},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        // The 2 s given as the third option bounds an attempt whose framing leaves the client
        // waiting.
        SmartHttpClient fresh{"binance", nullptr, {clock, [this] { return &reporter; }, 2s}};
        server.enqueue(fault);
        server.enqueue(fault);
        server.enqueueStatus(200);
        HttpRequest request;
        request.url = server.url("/x");
        auto outcome = test::startTask(fresh.send(request));
        test::driveWithClock(*clock, *outcome);
        EXPECT_EQ(outcome->get().statusCode, 200);
        EXPECT_EQ(outcome->get().body, "200");
        EXPECT_EQ(test::tracedWaits(fresh.tracer().lines()), QStringList({"0:00:04.000000", "0:00:08.000000"}));

        // Each mutating method is sent once and gets HttpProtocolError, with no retry.
        for (const QByteArray method : {"POST", "PATCH", "DELETE", "PUT"}) {
            server.enqueue(fault);
            const qsizetype before = server.received().size();
            HttpRequest mutating;
            mutating.method = method;
            mutating.url = server.url("/order");
            auto sent = test::startTask(fresh.send(mutating));
            ASSERT_TRUE(test::pumpUntil([&] { return sent->done; }));
            EXPECT_THROW(sent->get(), HttpProtocolError) << method.toStdString();
            EXPECT_EQ(server.received().size() - before, 1);
        }
        // The GET's final 200 reset the count, and the mutating failures added nothing to it.
        EXPECT_EQ(fresh.stableClient().failureCount(), 0);
    }
}

TEST_F(SmartHttpClientTest, AStatusOutsideHttpsRangeIsAMalformedReply) {
    // Qt reads the status line "HTTP/1.1 4 Status" as status 4; it must not pass for an answer.
    server.enqueueStatus(4);
    // Status 4 and status 600 are both treated as malformed: waits of 4 and 8 s, then a third
    // request that gets the default 200.
    server.enqueueStatus(600);

    const HttpResponse response = get();

    EXPECT_EQ(waits(), QStringList({"0:00:04.000000", "0:00:08.000000"}));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(server.received().size(), 3);
}

TEST_F(SmartHttpClientTest, ClientErrorsReturnAtOnceAndResetTheFailureCount) {
    // In each pass, one malformed reply is counted first, then the client error ends the request
    // without a retry and resets the count to zero.
    for (int status : {404, 401}) {
        SCOPED_TRACE(status);
        server.enqueue({.kind = ScriptedReply::Kind::malformed});  // one counted failure first
        server.enqueueStatus(status);
        const qsizetype before = server.received().size();

        const HttpResponse response = get();

        EXPECT_EQ(response.statusCode, status);
        EXPECT_EQ(response.body, QByteArray::number(status));
        EXPECT_EQ(server.received().size() - before, 2);
        EXPECT_EQ(stable().failureCount(), 0);
    }
    // One communication report per pass.
    EXPECT_EQ(reporter.communication, 2);
}

TEST_F(SmartHttpClientTest, UnreachableHostsFailAtOnce) {
    // A port nobody listens on: take a free one and close it.
    QUrl closed;
    {
        // Port 0 lets the system pick a free port. The probe closes when the block ends, so
        // nothing listens there afterwards.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = QUrl(QString("http://127.0.0.1:%1/x").arg(probe.serverPort()));
    }
    HttpRequest post;
    post.method = "POST";
    post.url = closed;
    EXPECT_THROW(run(post), HttpSocketError);
    EXPECT_EQ(reporter.connection, 0);  // mutating requests are never reported

    HttpRequest get;
    get.url = closed;
    EXPECT_THROW(run(get), HttpSocketError);
    // The GET is reported as a connection failure, but it is not counted and not retried.
    EXPECT_EQ(reporter.connection, 1);
    EXPECT_EQ(stable().failureCount(), 0);
    EXPECT_TRUE(waits().isEmpty());
}

TEST_F(SmartHttpClientTest, QueriesOverTenWholeSecondsAreReportedSlow) {
    struct Case {
        std::chrono::milliseconds took;
        int slowReports;
    };
    int expected = 0;
    for (const Case& c : std::vector<Case>{{10999ms, 0}, {11000ms, 1}, {12000ms, 1}}) {
        // The server handler moves the fake clock while the request is being served, so the client
        // measures exactly took.
        server.onRequest = [this, took = c.took](const test::ReceivedRequest&) { clock->advance(took); };
        EXPECT_EQ(get().statusCode, 200);
        expected += c.slowReports;
        // Only elapsed time past ten whole seconds is slow: 10999 ms is 10 whole seconds and not
        // reported, while 11000 ms is 11 and reported.
        EXPECT_EQ(reporter.slow, expected) << c.took.count();
    }
    EXPECT_EQ(reporter.communication, 0);
}

// The stop the application's clients share ends each request in flight, in its exchange or in
// its pause, together with the request's own cancellation; later requests fail at once.
TEST_F(SmartHttpClientTest, TheClientsStopEndsItsRequestsInFlightAndLaterOnes) {
    // The client gets a copy of options, but stop is a shared pointer, so cancelling it here
    // reaches the client.
    SmartHttpClient::Options options{clock, [this] { return &reporter; }};
    options.stop = std::make_shared<Cancellation>();
    SmartHttpClient stopped{"binance", nullptr, options};
    server.enqueueStatus(503);
    HttpRequest paused;
    paused.url = server.url("/api/v3/klines");
    paused.cancellation = std::make_shared<Cancellation>();  // its own, left alone
    auto inPause = test::startTask(stopped.send(paused));
    // The 503 puts the first request into its 2 s pause on the fake clock.
    ASSERT_TRUE(test::pumpUntil([&] { return clock->hasPendingSleep(); }));
    ScriptedReply stall;
    stall.kind = ScriptedReply::Kind::raw;
    stall.body = "";
    stall.keepOpen = true;
    // An empty reply on an open connection: the second request waits in its exchange.
    server.enqueue(stall);
    HttpRequest silent;
    silent.url = server.url("/silent");
    auto inExchange = test::startTask(stopped.send(silent));
    ASSERT_TRUE(test::pumpUntil([&] { return server.received().size() == 2; }));

    options.stop->cancel();
    // Both tasks end inside cancel(), with no event-loop turn needed.
    ASSERT_TRUE(inPause->done && inExchange->done);
    EXPECT_THROW(inPause->get(), HttpCancelledError);
    EXPECT_THROW(inExchange->get(), HttpCancelledError);
    // The request's own cancellation is left untouched, and the pause's sleep is removed from the
    // clock.
    EXPECT_FALSE(paused.cancellation->isCancelled());
    EXPECT_FALSE(clock->hasPendingSleep());
    // Once stopped, a new request fails before anything is sent: the server still holds two
    // requests.
    auto later = test::startTask(stopped.send(paused));
    ASSERT_TRUE(later->done);
    EXPECT_THROW(later->get(), HttpCancelledError);
    EXPECT_EQ(server.received().size(), 2);
    // Cancelled requests say nothing about the network.
    EXPECT_EQ(reporter.connection, 0);
}

}  // namespace
}  // namespace zt
