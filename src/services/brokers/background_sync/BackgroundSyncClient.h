#pragma once

#include <QString>
#include <memory>

#include "services/brokers/background_sync/BackgroundSyncServer.h"
#include "services/brokers/background_sync/BackgroundSyncWorker.h"
#include "services/brokers/background_sync/SyncPort.h"

namespace zt {

// The main side of a background job: starts one worker, receives its messages on this thread
// and stops it. Each job subclasses it and handles its own messages in onEvent.
class BackgroundSyncClient {
public:
    BackgroundSyncClient() = default;
    // Stops the worker, if any.
    virtual ~BackgroundSyncClient();
    BackgroundSyncClient(const BackgroundSyncClient&) = delete;
    BackgroundSyncClient& operator=(const BackgroundSyncClient&) = delete;

    // Opens the receiving port and starts a worker that makes its server with factory and runs
    // the job with config. Once only.
    void startSync(Json config, BackgroundSyncServer::Factory factory);
    // Sends "STOP" when the worker's port is known, closes the receiving port (later messages
    // are lost), then ends and joins the worker. Nothing for a channel never started or
    // already stopped.
    void stopSync();

    bool isStarted() const { return worker_ != nullptr; }
    bool knowsWorkerPort() const { return workerPort_ != nullptr; }
    const BackgroundSyncWorker* worker() const { return worker_.get(); }

protected:
    // The messages the channel does not handle itself ("INIT", "ERROR", "STOPPED", "LOG").
    // A failure is logged and costs that message only.
    virtual void onEvent(const QString& type, const Json& message) = 0;

private:
    void handleMessage(const SyncMessage& message);

    std::unique_ptr<SyncPort> receivePort_;
    std::shared_ptr<SyncSendPort> workerPort_;
    std::unique_ptr<BackgroundSyncWorker> worker_;
};

}  // namespace zt
