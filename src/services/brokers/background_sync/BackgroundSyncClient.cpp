/*
 * The main side of one background job. startSync opens a receiving port whose messages are handled
 * on this thread, then starts the worker with that port's handle. The worker answers "INIT" with
 * its own port, and stopSync later sends "STOP" through that port before it closes the receiving
 * port and joins the worker. handleMessage keeps the "INIT" port, logs "ERROR", ignores "STOPPED"
 * and "LOG", and passes every other type to the subclass's onEvent.
 */
#include "services/brokers/background_sync/BackgroundSyncClient.h"

#include "core/log/LogService.h"

namespace zt {

namespace {
// Gives the string under key, or an empty string when the key is absent or not a string, so a
// malformed "ERROR" still logs its prefix.
QString textOf(const Json& message, const char* key) {
    const auto it = message.find(key);
    return it != message.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
}  // namespace

BackgroundSyncClient::~BackgroundSyncClient() { stopSync(); }

void BackgroundSyncClient::startSync(Json config, BackgroundSyncServer::Factory factory) {
    // receivePort_ is not reset by stopSync, so a second call does nothing, and so does a call
    // after a stop.
    if (receivePort_) return;
    receivePort_ = std::make_unique<SyncPort>();
    // Using the port as the connection's context runs the handler on the thread that made the
    // port.
    QObject::connect(receivePort_.get(), &SyncPort::messageReceived, receivePort_.get(),
                     [this](const SyncMessage& message) { handleMessage(message); });
    worker_ = BackgroundSyncServer::startServer(SyncStartArgs{receivePort_->handle(), std::move(config)},
                                                std::move(factory));
}

void BackgroundSyncClient::stopSync() {
    // The worker's port is only known after "INIT". Before that, no "STOP" is sent and the worker
    // is reached only through end().
    if (workerPort_) workerPort_->send(SyncMessage{Json{{"type", BackgroundSyncServer::stopType}}, nullptr});
    workerPort_.reset();
    // The port is closed before the join, so messages still queued to it, such as "STOPPED", are
    // dropped rather than handled.
    if (receivePort_) receivePort_->close();
    if (!worker_) return;
    worker_->end();
    // join waits at most joinLimit (5000 ms). A timeout is only logged here; destroying worker_
    // later ends and waits again.
    if (!worker_->join()) LogService::error(QStringLiteral("A background synchronisation did not end in time"));
}

void BackgroundSyncClient::handleMessage(const SyncMessage& message) {
    if (!message.data.is_object()) return;
    const QString type = message.type();
    if (type == QLatin1String(BackgroundSyncServer::initType)) {
        // A later "INIT" would replace the kept port.
        workerPort_ = message.sendPort;
    } else if (type == QLatin1String(BackgroundSyncServer::errorType)) {
        // The job's own text: it names what failed and never carries the keys.
        LogService::error(QStringLiteral("Background synchronisation: ") + textOf(message.data, "error"));
    } else if (type == QLatin1String(BackgroundSyncServer::stoppedType) ||
               type == QLatin1String(BackgroundSyncServer::logType)) {
        return;
    } else {
        try {
            // Only std::exception is caught. A failure costs this one message, and later messages
            // still arrive.
            onEvent(type, message.data);
        } catch (const std::exception& e) {
            LogService::error(e, QStringLiteral("Background synchronisation: the update of a ") + type + " failed");
        }
    }
}

}  // namespace zt
