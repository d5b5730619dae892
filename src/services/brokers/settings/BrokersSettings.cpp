#include "services/brokers/settings/BrokersSettings.h"

#include <QSettings>

#include "services/backend/BackendSettings.h"

namespace zt {

using BrokerSettingsReader::text;
using BrokerSettingsReader::url;

// The client ids are the application's public identifiers at each broker (no secret: the
// client secrets stay with the backend functions). An installation registered under other
// ids sets them.
const QString AlpacaBrokerSettings::defaultDataUrl = QStringLiteral("https://data.alpaca.markets/");
const QString AlpacaBrokerSettings::defaultStocksStreamUrl = QStringLiteral("wss://stream.data.alpaca.markets/v2/iex");
const QString AlpacaBrokerSettings::defaultCryptoStreamUrl =
    QStringLiteral("wss://stream.data.alpaca.markets/v1beta3/crypto/us");
const QString AlpacaBrokerSettings::defaultPaperTradingUrl = QStringLiteral("https://paper-api.alpaca.markets/");
const QString AlpacaBrokerSettings::defaultLiveTradingUrl = QStringLiteral("https://api.alpaca.markets/");
const QString AlpacaBrokerSettings::defaultClientId = QStringLiteral("5f0c2a1d9e8b4c7a93d6e1f20b4a8c3e");
const QString AlpacaBrokerSettings::defaultAuthorizeUrl = QStringLiteral("https://app.alpaca.markets/oauth/authorize");

const QString BinanceBrokerSettings::defaultRestUrl = QStringLiteral("https://api.binance.com");
const QString BinanceBrokerSettings::defaultWsUrl = QStringLiteral("wss://stream.binance.com:9443");
const QString BinanceBrokerSettings::defaultWsApiUrl = QStringLiteral("wss://ws-api.binance.com:443/ws-api/v3");
const QString BinanceBrokerSettings::defaultClientId = QStringLiteral("ZentrelT01");
const QString BinanceBrokerSettings::defaultAuthorizeUrl =
    QStringLiteral("https://accounts.binance.com/en/oauth/authorize");
const QString BinanceBrokerSettings::defaultRevokeUrl =
    QStringLiteral("https://accounts.binance.com/oauth-api/v1/revoke-token");

const QString CoinbaseBrokerSettings::defaultRestUrl = QStringLiteral("https://api.coinbase.com");
const QString CoinbaseBrokerSettings::defaultWsUrl = QStringLiteral("wss://advanced-trade-ws.coinbase.com");
const QString CoinbaseBrokerSettings::defaultClientId = QStringLiteral("0b6f3c2e-7d41-4a5e-9c8b-2f1e6d3a4b5c");
const QString CoinbaseBrokerSettings::defaultAuthorizeUrl = QStringLiteral("https://login.coinbase.com/oauth2/auth");
const QString CoinbaseBrokerSettings::defaultRevokeUrl = QStringLiteral("https://login.coinbase.com/oauth2/revoke");

namespace {

QString defaultRedirectUri() {
    return BackendSettings::defaultUrl + QLatin1String(BrokersSettings::redirectFunctionPath);
}

}  // namespace

AlpacaBrokerSettings::AlpacaBrokerSettings()
    : dataUrl(defaultDataUrl),
      stocksStreamUrl(defaultStocksStreamUrl),
      cryptoStreamUrl(defaultCryptoStreamUrl),
      paperTradingUrl(defaultPaperTradingUrl),
      liveTradingUrl(defaultLiveTradingUrl),
      tradingUrl(defaultPaperTradingUrl) {
    clientId = defaultClientId;
    authorizeUrl = defaultAuthorizeUrl;
    redirectUri = defaultRedirectUri();
    scopes = {QStringLiteral("account:write"), QStringLiteral("trading"), QStringLiteral("data")};
    usePkce = false;
}

void AlpacaBrokerSettings::selectTradingUrl(const QString& accountId) {
    tradingUrl = accountId.startsWith(QLatin1String("PA")) ? paperTradingUrl : liveTradingUrl;
}

AlpacaBrokerSettings AlpacaBrokerSettings::load(const QSettings& settings) {
    AlpacaBrokerSettings s;
    s.dataUrl = url(settings, dataUrlKey, defaultDataUrl);
    s.stocksStreamUrl = url(settings, stocksStreamUrlKey, defaultStocksStreamUrl);
    s.cryptoStreamUrl = url(settings, cryptoStreamUrlKey, defaultCryptoStreamUrl);
    s.paperTradingUrl = url(settings, paperTradingUrlKey, defaultPaperTradingUrl);
    s.liveTradingUrl = url(settings, liveTradingUrlKey, defaultLiveTradingUrl);
    s.tradingUrl = s.paperTradingUrl;
    s.clientId = text(settings, clientIdKey, defaultClientId);
    s.authorizeUrl = url(settings, authorizeUrlKey, defaultAuthorizeUrl);
    s.redirectUri = BrokersSettings::redirectUri(settings);
    return s;
}

BinanceBrokerSettings::BinanceBrokerSettings()
    : restUrl(defaultRestUrl), wsUrl(defaultWsUrl), wsApiUrl(defaultWsApiUrl) {
    clientId = defaultClientId;
    authorizeUrl = defaultAuthorizeUrl;
    revokeUrl = defaultRevokeUrl;
    redirectUri = defaultRedirectUri();
    scopes = {QStringLiteral("user:openId")};
    scopeSeparator = QStringLiteral(",");
    usePkce = true;
}

BinanceBrokerSettings BinanceBrokerSettings::load(const QSettings& settings) {
    BinanceBrokerSettings s;
    s.restUrl = url(settings, restUrlKey, defaultRestUrl);
    s.wsUrl = url(settings, wsUrlKey, defaultWsUrl);
    s.wsApiUrl = url(settings, wsApiUrlKey, defaultWsApiUrl);
    s.clientId = text(settings, clientIdKey, defaultClientId);
    s.authorizeUrl = url(settings, authorizeUrlKey, defaultAuthorizeUrl);
    s.revokeUrl = url(settings, revokeUrlKey, defaultRevokeUrl);
    s.redirectUri = BrokersSettings::redirectUri(settings);
    return s;
}

CoinbaseBrokerSettings::CoinbaseBrokerSettings() : restUrl(defaultRestUrl), wsUrl(defaultWsUrl) {
    clientId = defaultClientId;
    authorizeUrl = defaultAuthorizeUrl;
    revokeUrl = defaultRevokeUrl;
    redirectUri = defaultRedirectUri();
    scopes = {QStringLiteral("wallet:user:read"),         QStringLiteral("wallet:user:email"),
              QStringLiteral("wallet:accounts:read"),     QStringLiteral("wallet:transactions:read"),
              QStringLiteral("wallet:addresses:read"),    QStringLiteral("wallet:buys:create"),
              QStringLiteral("wallet:sells:create"),      QStringLiteral("wallet:deposits:read"),
              QStringLiteral("wallet:withdrawals:read"),  QStringLiteral("wallet:transactions:send")};
    usePkce = true;
}

CoinbaseBrokerSettings CoinbaseBrokerSettings::load(const QSettings& settings) {
    CoinbaseBrokerSettings s;
    s.restUrl = url(settings, restUrlKey, defaultRestUrl);
    s.wsUrl = url(settings, wsUrlKey, defaultWsUrl);
    s.clientId = text(settings, clientIdKey, defaultClientId);
    s.authorizeUrl = url(settings, authorizeUrlKey, defaultAuthorizeUrl);
    s.revokeUrl = url(settings, revokeUrlKey, defaultRevokeUrl);
    s.redirectUri = BrokersSettings::redirectUri(settings);
    return s;
}

BrokersSettings::BrokersSettings()
    : alpaca_(std::make_shared<AlpacaBrokerSettings>()),
      binance_(std::make_shared<BinanceBrokerSettings>()),
      coinbase_(std::make_shared<CoinbaseBrokerSettings>()) {}

BrokersSettings BrokersSettings::load(const QSettings& settings) {
    BrokersSettings loaded;
    *loaded.alpaca_ = AlpacaBrokerSettings::load(settings);
    *loaded.binance_ = BinanceBrokerSettings::load(settings);
    *loaded.coinbase_ = CoinbaseBrokerSettings::load(settings);
    return loaded;
}

QList<QUrl> AlpacaBrokerSettings::resourceUrls() const {
    return {QUrl(dataUrl), QUrl(paperTradingUrl), QUrl(liveTradingUrl)};
}

QList<QUrl> BinanceBrokerSettings::resourceUrls() const { return {QUrl(restUrl)}; }

QList<QUrl> CoinbaseBrokerSettings::resourceUrls() const { return {QUrl(restUrl)}; }

QString BrokersSettings::redirectUri(const QSettings& settings) {
    const QString backend = BackendSettings::load(settings).url.toString();
    QString base = backend;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return url(settings, redirectUriKey, base + QLatin1String(redirectFunctionPath));
}

}  // namespace zt
