#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/json/Json.h"

namespace zt {

class SyncSendPort;

// One message between the main side and a background worker: a JSON map whose "type" names its
// kind. An "INIT" also carries the worker's port under "sendPort" (a port is not JSON, so the
// handle travels beside the map). Messages are copied; the two sides share nothing.
struct SyncMessage {
    Json data;
    std::shared_ptr<SyncSendPort> sendPort;

    // The "type" of a map, or "" for anything else.
    QString type() const;
};

// The receiving end of a channel: lives on the thread that made it and hands each message sent
// to it over messageReceived on that thread, one at a time, in the order sent. Once closed (or
// destroyed) it hands out nothing more, not even what was already on its way.
class SyncPort final : public QObject {
    Q_OBJECT
public:
    explicit SyncPort(QObject* parent = nullptr);
    ~SyncPort() override;

    // The handle other threads send through; it stays safe to use after the port is gone.
    const std::shared_ptr<SyncSendPort>& handle() const { return handle_; }
    void close();
    bool isClosed() const;

signals:
    void messageReceived(const zt::SyncMessage& message);

private:
    friend class SyncSendPort;
    void deliver(const SyncMessage& message);

    std::shared_ptr<SyncSendPort> handle_;
};

// The sending side of a port, usable from any thread.
class SyncSendPort {
public:
    // Queues the message to the port's thread; dropped when the port is closed.
    void send(SyncMessage message) const;
    bool isClosed() const;

private:
    friend class SyncPort;
    mutable QMutex mutex_;
    SyncPort* port_ = nullptr;  // none once closed
};

}  // namespace zt
