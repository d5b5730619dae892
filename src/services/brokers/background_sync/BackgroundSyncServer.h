#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/http/HttpClient.h"
#include "core/json/Json.h"
#include "services/brokers/background_sync/StoppableClock.h"
#include "services/brokers/background_sync/SyncPort.h"

namespace zt {

class HttpTransport;

// What a worker starts with: the main side's port and the job's configuration map.
struct SyncStartArgs {
    std::shared_ptr<SyncSendPort> mainSendPort;
    Json config;
};

class BackgroundSyncWorker;

// The worker side of a background job. It exists only inside its worker thread: made there by
// the factory, it sends "INIT", runs the job, and answers "STOP". Each job subclasses it and
// writes run. Everything it makes (ports, timers, HTTP clients) lives and dies on that thread.
class BackgroundSyncServer {
public:
    using Factory = std::function<std::unique_ptr<BackgroundSyncServer>()>;

    static constexpr const char* initType = "INIT";
    static constexpr const char* stopType = "STOP";
    static constexpr const char* stoppedType = "STOPPED";
    static constexpr const char* errorType = "ERROR";
    static constexpr const char* logType = "LOG";

    // clock: the time and timers of the job (its pauses wake early when it is stopped).
    explicit BackgroundSyncServer(std::shared_ptr<Clock> clock);
    virtual ~BackgroundSyncServer();
    BackgroundSyncServer(const BackgroundSyncServer&) = delete;
    BackgroundSyncServer& operator=(const BackgroundSyncServer&) = delete;

    // Starts a worker thread that makes the server with factory, runs init(args), then
    // run(args.config). The handle ends and joins the worker.
    static std::unique_ptr<BackgroundSyncWorker> startServer(SyncStartArgs args, Factory factory);

    // Keeps the main port, opens the worker's own port and tells the main side about it.
    void init(const SyncStartArgs& args);
    // Clears the running flag, answers "STOPPED", closes the worker's port, and interrupts any
    // pause or request the job waits in.
    void stop();
    // Sends {"type": type, ...data's entries} to the main side.
    void sendEvent(const QString& type, const Json& data = Json::object());
    bool isRunning() const { return running_; }

    // The job. It checks isRunning between its steps and calls stop when it leaves its loop.
    virtual QCoro::Task<> run(Json config) = 0;

protected:
    // Sends a message as it is to the main side.
    void post(SyncMessage message) const;
    // A pause of the job; it ends at once when the job is stopped.
    QCoro::Task<> pause(std::chrono::milliseconds delay);
    // An HTTP client straight to the exchange, on the job's clock, whose requests are abandoned
    // when the job is stopped. No network-health reporting (that service is not here).
    std::shared_ptr<HttpClient> createHttpClient(const QString& name);
    const std::shared_ptr<StoppableClock>& clock() const { return clock_; }

private:
    friend class BackgroundSyncWorker;
    void onMessageFromClient(const SyncMessage& message);
    // The main side ends the worker: as a stop, without a message.
    void terminate();
    void interrupt();

    std::shared_ptr<StoppableClock> clock_;
    std::shared_ptr<SyncSendPort> mainSendPort_;
    std::unique_ptr<SyncPort> workerReceivePort_;
    std::vector<std::shared_ptr<HttpTransport>> transports_;
    bool running_ = true;
};

}  // namespace zt
