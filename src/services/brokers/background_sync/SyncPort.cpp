#include "services/brokers/background_sync/SyncPort.h"

#include <QMutexLocker>

namespace zt {

QString SyncMessage::type() const {
    if (!data.is_object()) return {};
    const auto it = data.find("type");
    return it != data.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

SyncPort::SyncPort(QObject* parent) : QObject(parent), handle_(std::make_shared<SyncSendPort>()) {
    handle_->port_ = this;
}

SyncPort::~SyncPort() { close(); }

void SyncPort::close() {
    QMutexLocker lock(&handle_->mutex_);
    handle_->port_ = nullptr;
}

bool SyncPort::isClosed() const { return handle_->isClosed(); }

void SyncPort::deliver(const SyncMessage& message) {
    if (!isClosed()) emit messageReceived(message);
}

void SyncSendPort::send(SyncMessage message) const {
    // Under the lock the port cannot be closed, hence not destroyed, while the event is posted;
    // Qt drops the event if the port goes before it is delivered.
    QMutexLocker lock(&mutex_);
    if (!port_) return;
    SyncPort* port = port_;
    QMetaObject::invokeMethod(
        port, [port, message = std::move(message)] { port->deliver(message); }, Qt::QueuedConnection);
}

bool SyncSendPort::isClosed() const {
    QMutexLocker lock(&mutex_);
    return port_ == nullptr;
}

}  // namespace zt
