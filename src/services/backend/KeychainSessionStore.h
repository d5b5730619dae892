#pragma once

#include "services/backend/SessionStore.h"

namespace zt {

// The session store over the platform's secure store (Windows credential store, Secret
// Service, macOS keychain), reached through QtKeychain.
class KeychainSessionStore final : public SessionStore {
public:
    explicit KeychainSessionStore(QString service = QStringLiteral("Zentrel Trading backend"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString service_;
};

}  // namespace zt
