#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "services/brokers/auth_oauth2/BrokersOAuth2Connector.h"

namespace zt {

class BrokersOAuth2Client;
class LocalVaultService;

// The front of the brokers' OAuth 2 connection: one shared connector serving one broker at a
// time. It remembers in the secure vault ("broker_connection") which broker was connected last,
// so the next run can offer to reconnect it; the offer is handed out once per run.
class BrokersOAuth2Manager {
public:
    struct Dependencies {
        LocalVaultService& vault;
        BrokersOAuth2Connector::Dependencies connector;
    };

    explicit BrokersOAuth2Manager(Dependencies dependencies);
    // Ends a wait for an authorisation code in progress.
    ~BrokersOAuth2Manager();
    BrokersOAuth2Manager(const BrokersOAuth2Manager&) = delete;
    BrokersOAuth2Manager& operator=(const BrokersOAuth2Manager&) = delete;

    // Connects provider ("Alpaca", "Coinbase") with its settings, through the backend relay
    // when useCorsProxy; remembers the provider when the token is valid ("" otherwise). Errors
    // are raised as ServerException.
    QCoro::Task<AccessTokenResponse> connect(QString provider, const BrokersOAuth2Settings& settings,
                                             bool useCorsProxy = false);
    // Disconnects the shared connector, then stores "".
    QCoro::Task<void> disconnect();
    // The client every REST call of the connected broker goes through; none before a connect.
    std::shared_ptr<BrokersOAuth2Client> client() const;
    // Ends the wait for the code of an authorisation in progress: its connect fails.
    void cancelAuthorization();

    // The first call of a run: the stored broker identifier ("" when absent). Later calls: "".
    QCoro::Task<QString> getAutoreconnectionProvider();
    // Stores "".
    QCoro::Task<void> resetAutoreconnectionProvider();

    BrokersOAuth2Connector& connector() const { return *connector_; }

private:
    LocalVaultService& vault_;
    std::shared_ptr<BrokersOAuth2Connector> connector_;
    std::optional<QString> reconnectProvider_;
};

}  // namespace zt
