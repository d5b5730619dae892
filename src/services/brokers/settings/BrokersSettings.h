#pragma once

#include <QString>
#include <memory>

#include "services/brokers/settings/BrokersOAuth2Settings.h"

class QSettings;

namespace zt {

// Alpaca: market data, the two market-data streams, the trading base in use and OAuth.
struct AlpacaBrokerSettings : BrokersOAuth2Settings {
    static constexpr const char* dataUrlKey = "alpaca_data_url";
    static constexpr const char* stocksStreamUrlKey = "alpaca_stocks_stream_url";
    static constexpr const char* cryptoStreamUrlKey = "alpaca_crypto_stream_url";
    static constexpr const char* paperTradingUrlKey = "alpaca_paper_trading_url";
    static constexpr const char* liveTradingUrlKey = "alpaca_live_trading_url";
    static constexpr const char* clientIdKey = "alpaca_client_id";
    static constexpr const char* authorizeUrlKey = "alpaca_authorize_url";

    static const QString defaultDataUrl;
    static const QString defaultStocksStreamUrl;
    static const QString defaultCryptoStreamUrl;
    static const QString defaultPaperTradingUrl;
    static const QString defaultLiveTradingUrl;
    static const QString defaultClientId;
    static const QString defaultAuthorizeUrl;

    QString dataUrl;          // ends with "/": request paths are appended directly
    QString stocksStreamUrl;  // the IEX feed, "/v2/iex"
    QString cryptoStreamUrl;  // "/v1beta3/crypto/us"
    QString paperTradingUrl;  // ends with "/"
    QString liveTradingUrl;   // ends with "/"
    QString tradingUrl;       // the trading base in use: paper until an account is chosen

    AlpacaBrokerSettings();
    QList<QUrl> resourceUrls() const override;
    // The trading base of an account: paper for an id beginning with "PA", live otherwise.
    void selectTradingUrl(const QString& accountId);
    static AlpacaBrokerSettings load(const QSettings& settings);
};

// Binance: spot REST and market streams. The connector connects by API key; the OAuth values
// are kept for completeness.
struct BinanceBrokerSettings : BrokersOAuth2Settings {
    static constexpr const char* restUrlKey = "binance_rest_url";
    static constexpr const char* wsUrlKey = "binance_ws_url";
    static constexpr const char* wsApiUrlKey = "binance_ws_api_url";
    static constexpr const char* clientIdKey = "binance_client_id";
    static constexpr const char* authorizeUrlKey = "binance_authorize_url";
    static constexpr const char* revokeUrlKey = "binance_revoke_url";
    static constexpr const char* siteUrlKey = "binance_site_url";

    static const QString defaultRestUrl;
    static const QString defaultWsUrl;
    static const QString defaultWsApiUrl;
    static const QString defaultSiteUrl;
    static const QString defaultClientId;
    static const QString defaultAuthorizeUrl;
    static const QString defaultRevokeUrl;

    QString restUrl;  // no trailing "/"
    QString wsUrl;
    // The WebSocket API, where the account's user data is subscribed.
    QString wsApiUrl;
    // The exchange's site, where the API-key dialog sends users without an account.
    QString siteUrl;
    // Set from the API-key dialog before connecting; held in memory only, never stored here.
    QString apiKey;
    QString apiSecret;

    BinanceBrokerSettings();
    QList<QUrl> resourceUrls() const override;
    static BinanceBrokerSettings load(const QSettings& settings);
};

// Coinbase: REST, the Advanced Trade stream and OAuth.
struct CoinbaseBrokerSettings : BrokersOAuth2Settings {
    static constexpr const char* restUrlKey = "coinbase_rest_url";
    static constexpr const char* wsUrlKey = "coinbase_ws_url";
    static constexpr const char* clientIdKey = "coinbase_client_id";
    static constexpr const char* authorizeUrlKey = "coinbase_authorize_url";
    static constexpr const char* revokeUrlKey = "coinbase_revoke_url";

    static const QString defaultRestUrl;
    static const QString defaultWsUrl;
    static const QString defaultClientId;
    static const QString defaultAuthorizeUrl;
    static const QString defaultRevokeUrl;

    QString restUrl;  // no trailing "/"
    QString wsUrl;

    CoinbaseBrokerSettings();
    QList<QUrl> resourceUrls() const override;
    static CoinbaseBrokerSettings load(const QSettings& settings);
};

// One settings object per broker, made once from the installation's settings and shared by the
// connectors (which change the Alpaca trading base and the Binance keys in place).
class BrokersSettings {
public:
    // The OAuth redirect address every broker has registered: this backend function.
    static constexpr const char* redirectUriKey = "brokers_oauth2_redirect_uri";
    static constexpr const char* redirectFunctionPath = "/functions/v1/oauth2_handler/oauth_redirect";

    // The built-in defaults; no redirect address, as no account service is configured.
    BrokersSettings();
    // Each address from its setting, else its default; the redirect address defaults to the
    // function at the configured backend (none without one).
    static BrokersSettings load(const QSettings& settings);

    AlpacaBrokerSettings& alpaca() const { return *alpaca_; }
    BinanceBrokerSettings& binance() const { return *binance_; }
    CoinbaseBrokerSettings& coinbase() const { return *coinbase_; }

    static QString redirectUri(const QSettings& settings);

private:
    std::shared_ptr<AlpacaBrokerSettings> alpaca_;
    std::shared_ptr<BinanceBrokerSettings> binance_;
    std::shared_ptr<CoinbaseBrokerSettings> coinbase_;
};

}  // namespace zt
