#pragma once

#include <QMap>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace zt {

// A failure of the secure store; its text is the store's own error, never a stored value.
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's secure key-value store of texts. Never a plain-text file.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // The stored text; none when absent. SecureStoreError when the store fails.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // SecureStoreError when the value could not be stored.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // SecureStoreError when the store fails; removing an absent key is no failure.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// A store that lives as long as the process (tests).
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        auto it = values_.constFind(key);
        co_return it == values_.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        values_.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        values_.remove(key);
        co_return;
    }
    const QMap<QString, QString>& values() const { return values_; }

private:
    QMap<QString, QString> values_;
};

}  // namespace zt
