/*
 * Runs BackgroundSyncClient against a ScriptedServer whose job is a coroutine body that each test
 * supplies. The client starts the server on a worker thread. The server writes the threads it was
 * made and destroyed on into a shared JobRecord, while RecordingClient keeps the messages that
 * reach onEvent. InstantClock lets a test hold long pauses instead of waiting them out. The tests
 * check which messages reach onEvent and in what order, that a stop ends the worker promptly even
 * during a request or before INIT, and that the server lives and dies on the worker.
 */
#include <QElapsedTimer>
#include <QMutex>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include "InstantClock.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpTransport.h"
#include "services/brokers/background_sync/BackgroundSyncClient.h"
#include "support/AsyncTestSupport.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::pumpUntil;

// What a scripted job did, written on its worker thread and read by the test.
struct JobRecord {
    // Guards every field, since the worker writes while the test thread reads; read() returns f's
    // result under the lock.
    mutable QMutex mutex;
    QThread* madeOn = nullptr;
    QThread* destroyedOn = nullptr;
    bool leftPauseStopped = false;
    QString failure;

    template <typename F>
    auto read(F f) const {
        QMutexLocker lock(&mutex);
        return f(*this);
    }
    template <typename F>
    void write(F f) {
        QMutexLocker lock(&mutex);
        f(*this);
    }
};

class ScriptedServer final : public BackgroundSyncServer {
public:
    using Body = std::function<QCoro::Task<>(ScriptedServer&)>;
    ScriptedServer(std::shared_ptr<Clock> clock, std::shared_ptr<JobRecord> record, Body body)
        : BackgroundSyncServer(std::move(clock)), record_(std::move(record)), body_(std::move(body)) {
        record_->write([](JobRecord& r) { r.madeOn = QThread::currentThread(); });
    }
    ~ScriptedServer() override {
        record_->write([](JobRecord& r) { r.destroyedOn = QThread::currentThread(); });
    }
    // The start Json is ignored; the job is exactly the test's body.
    QCoro::Task<> run(Json) override { co_await body_(*this); }

    using BackgroundSyncServer::createHttpClient;
    using BackgroundSyncServer::pause;
    using BackgroundSyncServer::post;
    JobRecord& record() { return *record_; }

private:
    std::shared_ptr<JobRecord> record_;
    Body body_;
};

class RecordingClient final : public BackgroundSyncClient {
public:
    std::vector<Json> events;
    int failures = 0;

protected:
    void onEvent(const QString&, const Json& message) override {
        // A message carrying "fail": true throws, so a test can check that a failed merge costs
        // only that one message and is logged.
        if (message.value("fail", false)) {
            ++failures;
            throw std::runtime_error("the update could not be merged");
        }
        events.push_back(message);
    }
};

// Waits in long pauses until stopped.
QCoro::Task<> idleUntilStopped(ScriptedServer& server) {
    while (server.isRunning()) co_await server.pause(5h);
    // Recorded only after isRunning() turns false, which shows that the loop left its pause
    // through the stop.
    server.record().write([](JobRecord& r) { r.leftPauseStopped = true; });
    server.stop();
}

class BackgroundSyncChannelTest : public ::testing::Test {
protected:
    test::TempSupportFolder home;
    std::shared_ptr<test::InstantClock> clock = std::make_shared<test::InstantClock>();
    std::shared_ptr<JobRecord> record = std::make_shared<JobRecord>();
    RecordingClient client;

    void start(ScriptedServer::Body body) {
        // The factory runs on the worker, so it captures the shared clock and record by value and
        // copies the body into each server it makes.
        client.startSync(Json{{"apiKey", "k"}}, [clock = clock, record = record, body = std::move(body)] {
            return std::make_unique<ScriptedServer>(clock, record, body);
        });
    }
    // Stops the client and answers how long the stop took (ms).
    qint64 timedStop() {
        QElapsedTimer timer;
        timer.start();
        client.stopSync();
        return timer.elapsed();
    }
    // The server must be made on a thread other than the test's, and destroyed on the same thread
    // it was made on.
    void expectMadeAndDestroyedOnTheWorker() const {
        record->read([](const JobRecord& r) {
            EXPECT_NE(r.madeOn, nullptr);
            EXPECT_NE(r.madeOn, QThread::currentThread());
            EXPECT_EQ(r.destroyedOn, r.madeOn);
            return 0;
        });
    }
};

TEST_F(BackgroundSyncChannelTest, OnlyTheJobsMessagesReachOnEventInOrderAndAFailedUpdateCostsOneMessage) {
    // Pauses of an hour or more are held, so heldCount() == 1 means the idle loop is parked in its
    // pause.
    clock->holdLongTimers(1h);
    start([](ScriptedServer& server) -> QCoro::Task<> {
        // Of these seven messages, only the last two may reach onEvent: a non-map post, LOG,
        // ERROR, STOPPED and a failing upsert do not.
        server.post(SyncMessage{Json::array({"not", "a", "map"}), nullptr});
        server.sendEvent(QStringLiteral("LOG"), Json{{"msg", "a note"}});
        server.sendEvent(QStringLiteral("ERROR"), Json{{"error", "the deposits could not be read"}});
        server.sendEvent(QStringLiteral("STOPPED"));
        server.sendEvent(QStringLiteral("UPSERT_ORDER"), Json{{"fail", true}});
        server.sendEvent(QStringLiteral("UPSERT_ORDER"), Json{{"order", {{"orderId", 2}}}});
        server.sendEvent(QStringLiteral("UPSERT_TRANSACTION"), Json{{"transaction", {{"amount", "1"}}}});
        co_await idleUntilStopped(server);
    });
    ASSERT_TRUE(pumpUntil([&] { return client.events.size() == 2 && clock->heldCount() == 1; }));
    EXPECT_TRUE(client.knowsWorkerPort());
    EXPECT_EQ(client.failures, 1);
    // The dump shows the event's type placed first, followed by the message's own fields.
    EXPECT_EQ(client.events[0].dump(), R"({"type":"UPSERT_ORDER","order":{"orderId":2}})");
    EXPECT_EQ(client.events[1].dump(), R"({"type":"UPSERT_TRANSACTION","transaction":{"amount":"1"}})");
    const QString log = home.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("the deposits could not be read")));
    EXPECT_TRUE(log.contains(QStringLiteral("the update could not be merged")));
    // ERROR text and merge failures are logged, but LOG text is not.
    EXPECT_FALSE(log.contains(QStringLiteral("a note")));

    EXPECT_LT(timedStop(), 2000);
    EXPECT_TRUE(client.worker()->isFinished());
    EXPECT_TRUE(record->read([](const JobRecord& r) { return r.leftPauseStopped; }));
    expectMadeAndDestroyedOnTheWorker();
}

TEST_F(BackgroundSyncChannelTest, AStopAbandonsTheRequestInFlightAndTheThreadEndsPromptly) {
    // The peer accepts the connection but never replies, so the job's get() hangs until the stop
    // cancels it.
    QTcpServer silentPeer;
    ASSERT_TRUE(silentPeer.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/slow").arg(silentPeer.serverPort()));
    start([url](ScriptedServer& server) -> QCoro::Task<> {
        auto http = server.createHttpClient(QStringLiteral("test"));
        try {
            co_await http->get(url);
        } catch (const HttpError& e) {
            server.record().write([&](JobRecord& r) { r.failure = e.message(); });
        }
        server.stop();
    });
    ASSERT_TRUE(pumpUntil([&] { return silentPeer.hasPendingConnections() && client.knowsWorkerPort(); }));
    EXPECT_LT(timedStop(), 2000);
    EXPECT_TRUE(client.worker()->isFinished());
    // The job saw the transport's abort error, so the request ended because of the stop and not on
    // its own.
    EXPECT_EQ(record->read([](const JobRecord& r) { return r.failure; }), HttpTransport::abortedMessage());
    expectMadeAndDestroyedOnTheWorker();
}

TEST_F(BackgroundSyncChannelTest, AStopBeforeInitOrRightAfterTheStartLeavesNoWorkerAndASecondStopDoesNothing) {
    RecordingClient neverStarted;
    neverStarted.stopSync();
    EXPECT_FALSE(neverStarted.isStarted());

    clock->holdLongTimers(1h);
    start(idleUntilStopped);
    // The worker's "INIT" has not been handled: no "STOP" can be sent, the end alone stops it.
    EXPECT_FALSE(client.knowsWorkerPort());
    EXPECT_LT(timedStop(), 2000);
    EXPECT_TRUE(client.worker()->isFinished());
    // A second stop finds nothing left to end and returns at once.
    EXPECT_LT(timedStop(), 100);
    // Whatever the worker sent meanwhile is lost.
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.knowsWorkerPort());
    record->read([](const JobRecord& r) {
        // Either no server was made, or it was made and destroyed on the worker.
        if (r.madeOn) {
            EXPECT_EQ(r.destroyedOn, r.madeOn);
        }
        return 0;
    });
}

TEST_F(BackgroundSyncChannelTest, AJobThatFailsAtOnceEndsItsWorkerWithNoMessageAfterInit) {
    start([](ScriptedServer&) -> QCoro::Task<> {
        // The body throws before its first suspension, so the job fails as soon as it starts.
        throw std::runtime_error("the first step failed");
        co_return;
    });
    // INIT still arrived before the worker finished, so the port is known although the job had
    // already failed.
    ASSERT_TRUE(pumpUntil([&] { return client.worker()->isFinished() && client.knowsWorkerPort(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.events.empty());
    EXPECT_TRUE(home.logText().contains(QStringLiteral("the first step failed")));
    // Stopping it later is harmless.
    EXPECT_LT(timedStop(), 100);
    expectMadeAndDestroyedOnTheWorker();
}

}  // namespace
}  // namespace zt
