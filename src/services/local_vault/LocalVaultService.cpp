/*
 * Wraps a SecureStore and turns its failures into the answers callers get: none for a read, a
 * std::runtime_error with a fixed prefix for a write, and nothing at all for a delete.
 */
#include "services/local_vault/LocalVaultService.h"

#include <stdexcept>

namespace zt {

LocalVaultService::LocalVaultService(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

QCoro::Task<std::optional<QString>> LocalVaultService::getValue(QString key) {
    try {
        co_return co_await store_->read(std::move(key));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> LocalVaultService::saveValue(QString key, QString value) {
    // The store's message is copied out so the new error can be raised after the handler has
    // ended.
    std::string reason;
    try {
        co_await store_->write(std::move(key), std::move(value));
        co_return;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    throw std::runtime_error("Error saving value: " + reason);
}

QCoro::Task<void> LocalVaultService::deleteValue(QString key) {
    try {
        co_await store_->remove(std::move(key));
    } catch (const std::exception&) {
    }
}

}  // namespace zt
