#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace zt {

class LocalVaultService;

// The front of the brokers' OAuth 2 connection. It remembers in the secure vault
// ("broker_connection") which broker was connected last, so the next run can offer to
// reconnect it; the offer is handed out once per run.
class InterimBrokersOAuth2Manager {
public:
    explicit InterimBrokersOAuth2Manager(LocalVaultService& vault);

    // The first call of a run: the stored broker identifier ("" when absent). Later calls: "".
    QCoro::Task<QString> getAutoreconnectionProvider();
    // Stores "".
    QCoro::Task<void> resetAutoreconnectionProvider();
    // Ends the OAuth 2 connection, when there is one, then stores "".
    QCoro::Task<void> disconnect();

private:
    LocalVaultService& vault_;
    bool handedOut_ = false;
};

}  // namespace zt
