#pragma once

#include <QMutex>
#include <QThread>
#include <chrono>
#include <memory>

#include "services/brokers/background_sync/BackgroundSyncServer.h"

namespace zt {

// The thread of one background job and the main side's handle on it. The thread makes the
// server, runs its job in its own event loop and destroys it there. end asks the job to stop
// (it leaves any pause or request at once); the destructor ends and joins, within a bound.
class BackgroundSyncWorker final : public QThread {
public:
    // How long the worker may take to leave its job once ended, before its loop is left anyway.
    static constexpr std::chrono::milliseconds unwindLimit{3000};
    // How long the main side waits for the thread to finish.
    static constexpr std::chrono::milliseconds joinLimit{5000};

    BackgroundSyncWorker(SyncStartArgs args, BackgroundSyncServer::Factory factory);
    ~BackgroundSyncWorker() override;

    // Ends the job; a worker whose server is not made yet makes none. Any thread, any time.
    void end();
    // Waits for the thread to finish; false when it did not within the limit.
    bool join(std::chrono::milliseconds limit = joinLimit);

protected:
    void run() override;

private:
    void runServer(BackgroundSyncServer& server, QObject& context);

    SyncStartArgs args_;
    BackgroundSyncServer::Factory factory_;
    QMutex mutex_;
    bool ended_ = false;
    QObject* context_ = nullptr;          // on the worker thread, while the job runs
    BackgroundSyncServer* server_ = nullptr;
};

}  // namespace zt
