#pragma once

#include "services/local_vault/SecureStore.h"

namespace zt {

// The secure store of the platform (Windows credential store, Secret Service, macOS keychain)
// through QtKeychain, with its plain-text fallback switched off.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Zentrel Trading"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString service_;
};

}  // namespace zt
