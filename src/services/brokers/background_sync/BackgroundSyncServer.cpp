/*
 * The worker-side base of a background job, made and used on the worker thread. init keeps the
 * main side's port, opens the worker's own port and posts "INIT" with its handle, and
 * onMessageFromClient acts only on "STOP". stop and terminate both clear running_ and interrupt
 * the job. Stopping the StoppableClock wakes every pause and HTTP delay, and every transport
 * handed out by createHttpClient is aborted. stop also answers "STOPPED" and closes the worker's
 * port, while terminate, used when the main side ends the worker, sends nothing.
 */
#include "services/brokers/background_sync/BackgroundSyncServer.h"

#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpTransport.h"
#include "core/http/SmartHttpClient.h"
#include "services/brokers/background_sync/BackgroundSyncWorker.h"

namespace zt {

BackgroundSyncServer::BackgroundSyncServer(std::shared_ptr<Clock> clock)
    : clock_(std::make_shared<StoppableClock>(clock ? std::move(clock) : Clock::system())) {}

BackgroundSyncServer::~BackgroundSyncServer() = default;

std::unique_ptr<BackgroundSyncWorker> BackgroundSyncServer::startServer(SyncStartArgs args, Factory factory) {
    auto worker = std::make_unique<BackgroundSyncWorker>(std::move(args), std::move(factory));
    worker->start();
    return worker;
}

void BackgroundSyncServer::init(const SyncStartArgs& args) {
    mainSendPort_ = args.mainSendPort;
    workerReceivePort_ = std::make_unique<SyncPort>();
    // The port is the connection's context, so STOP is handled on the worker thread that made it.
    QObject::connect(workerReceivePort_.get(), &SyncPort::messageReceived, workerReceivePort_.get(),
                     [this](const SyncMessage& message) { onMessageFromClient(message); });
    // The handle travels beside the JSON map, which cannot hold it.
    post(SyncMessage{Json{{"type", initType}}, workerReceivePort_->handle()});
}

void BackgroundSyncServer::onMessageFromClient(const SyncMessage& message) {
    // Every other type from the main side is ignored.
    if (message.type() == QLatin1String(stopType)) stop();
}

void BackgroundSyncServer::stop() {
    running_ = false;
    // "STOPPED" goes out before the port is closed. Closing only affects what the worker receives.
    sendEvent(QString::fromLatin1(stoppedType));
    if (workerReceivePort_) workerReceivePort_->close();
    interrupt();
}

void BackgroundSyncServer::terminate() {
    running_ = false;
    interrupt();
}

void BackgroundSyncServer::interrupt() {
    clock_->stop();
    for (const auto& transport : transports_) transport->abort();
}

void BackgroundSyncServer::sendEvent(const QString& type, const Json& data) {
    Json message = Json{{"type", type.toStdString()}};
    // Entries are copied after "type", so a "type" key in data overrides it. For example,
    // sendEvent("ORDERS", {"count": 3}) posts {"type": "ORDERS", "count": 3}.
    if (data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it) message[it.key()] = it.value();
    post(SyncMessage{std::move(message), nullptr});
}

void BackgroundSyncServer::post(SyncMessage message) const {
    // Before init there is no main port, and the message is dropped.
    if (mainSendPort_) mainSendPort_->send(std::move(message));
}

QCoro::Task<> BackgroundSyncServer::pause(std::chrono::milliseconds delay) {
    // Once the clock is stopped, the timer fires with no delay and the pause ends at once.
    co_await clock_->sleep(delay);
}

std::shared_ptr<HttpClient> BackgroundSyncServer::createHttpClient(const QString& name) {
    auto transport = std::make_shared<HttpTransport>();
    // A client made after a stop starts with its transport aborted, like those that interrupt
    // already reached.
    if (!running_) transport->abort();
    // Transports are kept for the server's whole life so that interrupt can abort each of them.
    transports_.push_back(transport);
    SmartHttpClient::Options options;
    // The client's own delays run on the stoppable clock, so they end at a stop too.
    options.clock = clock_;
    return std::make_shared<SmartHttpClient>(name, std::make_shared<DefaultHttpClient>(transport), options);
}

}  // namespace zt
