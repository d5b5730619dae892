#pragma once

#include <QMap>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zt {

// The secure key-value store in which the backend client keeps its session and the
// verifier of a pending sign-in between runs. Never a plain-text store.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    // The stored text, or none when absent.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Throws std::runtime_error when the value could not be stored.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// A store that lives as long as the process (tests, and runs without a keychain).
class MemorySessionStore final : public SessionStore {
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
