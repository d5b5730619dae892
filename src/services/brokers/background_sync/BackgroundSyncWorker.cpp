/*
 * A QThread that hosts one server from start to destruction. run, on the worker thread, checks
 * ended_, makes the server with the factory, and publishes a stack QObject context and the server
 * under mutex_. It then runs init, queues hostJob into the thread's event loop and calls exec.
 * hostJob quits the loop when the job returns. end, from any thread, sets ended_ and, while a
 * context is published, queues terminate on the worker thread plus a fallback quit after
 * unwindLimit. The server is destroyed on the worker thread after the loop.
 */
#include "services/brokers/background_sync/BackgroundSyncWorker.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTimer>
#include <optional>

#include "core/log/LogService.h"

namespace zt {

namespace {

const QString jobFailedText = QStringLiteral("A background synchronisation ended on an error");

// Runs the job to its end, then leaves the thread's event loop.
QCoro::Task<> hostJob(BackgroundSyncServer& server, Json config) {
    try {
        // A failing job is logged and not rethrown, so the loop below is still quit.
        co_await server.run(std::move(config));
    } catch (const std::exception& e) {
        LogService::error(e, jobFailedText);
    } catch (...) {
        LogService::error(jobFailedText);
    }
    // This leaves exec in runServer, which lets run clear the context and destroy the server.
    QThread::currentThread()->quit();
}

}  // namespace

BackgroundSyncWorker::BackgroundSyncWorker(SyncStartArgs args, BackgroundSyncServer::Factory factory)
    : args_(std::move(args)), factory_(std::move(factory)) {}

BackgroundSyncWorker::~BackgroundSyncWorker() {
    end();
    // If the bounded join fails, the unbounded wait keeps the QThread from being destroyed while
    // it still runs.
    if (join()) return;
    LogService::error(QStringLiteral("A background synchronisation is slow to end"));
    wait();
}

void BackgroundSyncWorker::end() {
    QMutexLocker lock(&mutex_);
    ended_ = true;
    // No context means either that the server is not made yet, in which case run sees ended_ and
    // stops, or that the job has finished.
    if (!context_) return;
    // The pointers are copied under the lock. Qt drops the queued call if the context is destroyed
    // before it runs.
    BackgroundSyncServer* server = server_;
    QObject* context = context_;
    // Runs on the worker between two steps of the job; the server outlives the context.
    QMetaObject::invokeMethod(
        context,
        [server, context] {
            server->terminate();
            // If the job has not returned 3000 ms after terminate, its loop is left anyway.
            QTimer::singleShot(unwindLimit, context, [] { QThread::currentThread()->quit(); });
        },
        Qt::QueuedConnection);
}

bool BackgroundSyncWorker::join(std::chrono::milliseconds limit) {
    // wait returns false when the deadline passes before the thread finishes.
    return wait(QDeadlineTimer(limit.count()));
}

void BackgroundSyncWorker::run() {
    {
        QMutexLocker lock(&mutex_);
        // An end that came before the thread ran means no server is made.
        if (ended_) return;
    }
    std::unique_ptr<BackgroundSyncServer> server;
    try {
        // A factory that throws, or returns null, ends the thread without a job.
        server = factory_();
    } catch (const std::exception& e) {
        LogService::error(e, jobFailedText);
    }
    if (!server) return;
    {
        // Made inside run, this QObject belongs to the worker thread, so calls queued to it run in
        // that thread's loop.
        QObject context;
        {
            QMutexLocker lock(&mutex_);
            // end may have come while the factory ran, so ended_ is checked again before
            // publishing.
            if (ended_) return;
            context_ = &context;
            server_ = server.get();
        }
        runServer(*server, context);
        QMutexLocker lock(&mutex_);
        // The context is unpublished under the lock before it goes out of scope, so end never
        // queues to a destroyed object.
        context_ = nullptr;
        server_ = nullptr;
    }
    // Destroyed here, on the worker thread, like everything it made.
    server.reset();
}

void BackgroundSyncWorker::runServer(BackgroundSyncServer& server, QObject& context) {
    try {
        // A failed init logs and returns without a loop, and the server is destroyed in run.
        server.init(args_);
    } catch (const std::exception& e) {
        LogService::error(e, jobFailedText);
        return;
    }
    // The job's task is held until exec returns. It is destroyed with runServer's frame.
    std::optional<QCoro::Task<>> job;
    QMetaObject::invokeMethod(
        &context, [&] { job.emplace(hostJob(server, args_.config)); }, Qt::QueuedConnection);
    exec();
}

}  // namespace zt
