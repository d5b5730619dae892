/*
 * Keeps the last connected broker's identifier in the local vault under one key. A read hands the
 * stored value out at most once per object, and both reset and disconnect clear it by saving an
 * empty string.
 */
#include "app/interim/InterimBrokersOAuth2Manager.h"

#include "services/local_vault/LocalVaultService.h"

namespace zt {

namespace {
const QString connectionKey = QString::fromLatin1(LocalVaultService::brokerConnection);
}

InterimBrokersOAuth2Manager::InterimBrokersOAuth2Manager(LocalVaultService& vault) : vault_(vault) {}

QCoro::Task<QString> InterimBrokersOAuth2Manager::getAutoreconnectionProvider() {
    if (handedOut_) co_return QString();
    // The flag is set before the await, so a second call made while the first still waits also
    // gets an empty string.
    handedOut_ = true;
    const std::optional<QString> stored = co_await vault_.getValue(connectionKey);
    co_return stored.value_or(QString());
}

QCoro::Task<void> InterimBrokersOAuth2Manager::resetAutoreconnectionProvider() {
    co_await vault_.saveValue(connectionKey, QString());
}

QCoro::Task<void> InterimBrokersOAuth2Manager::disconnect() {
    co_await vault_.saveValue(connectionKey, QString());
}

}  // namespace zt
