/*
 * Builds each broker's settings either from built-in defaults or from the installation's
 * QSettings. Each broker has a static table of Setting entries, each binding a key, a default and
 * a member pointer. fill walks that table, reads every entry as an address or as text, then sets
 * the redirect address. The constructors fill from defaults alone and then set the scopes, scope
 * separator and PKCE flag for their broker. Each load starts from a default-constructed object, so
 * those values carry over, and only the table members and the redirect address come from the
 * settings.
 */
#include "services/brokers/settings/BrokersSettings.h"

#include <QSettings>
#include <span>
#include <variant>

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
const QString BinanceBrokerSettings::defaultSiteUrl = QStringLiteral("https://www.binance.com/");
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

// The account service's redirect function; none without an account service, whose token
// exchange the OAuth 2 brokers need.
QString backendRedirectUri(const BackendSettings& backend) {
    // The empty result becomes the default that redirectUri falls back to when no usable
    // brokers_oauth2_redirect_uri value is stored.
    if (!backend.isConfigured()) return {};
    QString base = backend.url.toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QLatin1String(BrokersSettings::redirectFunctionPath);
}

// One stored value of a broker: its key, its default and the member it fills. Addresses that
// are not absolute keep the default; texts are taken as stored.
template <class S>
struct Setting {
    const char* key;
    // A reference to one of the static defaults defined above, so the tables copy no strings.
    const QString& defaultValue;
    // Either a plain or an optional member, so the same table also fills revokeUrl.
    std::variant<QString S::*, std::optional<QString> S::*> member;
    // Set to false only for the client ids, which are read by text rather than url.
    bool isUrl = true;
};

template <class S>
void assign(S& s, const Setting<S>& setting, const QString& value) {
    // The lambda is instantiated for both pointer types. Assigning to the optional member makes it
    // present, so revokeUrl always holds a value after fill, even when that value is the default.
    std::visit([&](auto member) { s.*member = value; }, setting.member);
}

// Every value at its default (no settings) or as stored; the redirect address is shared.
template <class S>
void fill(S& s, std::span<const Setting<S>> table, const QSettings* settings) {
    for (const Setting<S>& setting : table) {
        // A null settings pointer is the constructors' path: every member takes its default, with
        // no reader involved.
        if (!settings)
            assign(s, setting, setting.defaultValue);
        else
            assign(s, setting, (setting.isUrl ? url : text)(*settings, setting.key, setting.defaultValue));
    }
    // The redirect address sits outside the tables because it is shared by all brokers and read
    // from its own key. Default-constructed settings are left with an empty one.
    s.redirectUri = settings ? BrokersSettings::redirectUri(*settings) : QString();
}

using Alpaca = AlpacaBrokerSettings;
using Binance = BinanceBrokerSettings;
using Coinbase = CoinbaseBrokerSettings;

// The table is built on the first call and lives for the rest of the program, so the returned span
// stays valid.
std::span<const Setting<Alpaca>> alpacaSettings() {
    static const Setting<Alpaca> table[] = {
        {Alpaca::dataUrlKey, Alpaca::defaultDataUrl, &Alpaca::dataUrl},
        {Alpaca::stocksStreamUrlKey, Alpaca::defaultStocksStreamUrl, &Alpaca::stocksStreamUrl},
        {Alpaca::cryptoStreamUrlKey, Alpaca::defaultCryptoStreamUrl, &Alpaca::cryptoStreamUrl},
        {Alpaca::paperTradingUrlKey, Alpaca::defaultPaperTradingUrl, &Alpaca::paperTradingUrl},
        {Alpaca::liveTradingUrlKey, Alpaca::defaultLiveTradingUrl, &Alpaca::liveTradingUrl},
        {Alpaca::clientIdKey, Alpaca::defaultClientId, &Alpaca::clientId, false},
        {Alpaca::authorizeUrlKey, Alpaca::defaultAuthorizeUrl, &Alpaca::authorizeUrl},
    };
    return table;
}

// Unlike the Alpaca table, this one has a revoke entry. Alpaca's revokeUrl therefore stays absent
// and its revokesTokens() is false, while Binance and Coinbase get theirs filled.
std::span<const Setting<Binance>> binanceSettings() {
    static const Setting<Binance> table[] = {
        {Binance::restUrlKey, Binance::defaultRestUrl, &Binance::restUrl},
        {Binance::wsUrlKey, Binance::defaultWsUrl, &Binance::wsUrl},
        {Binance::wsApiUrlKey, Binance::defaultWsApiUrl, &Binance::wsApiUrl},
        {Binance::clientIdKey, Binance::defaultClientId, &Binance::clientId, false},
        {Binance::authorizeUrlKey, Binance::defaultAuthorizeUrl, &Binance::authorizeUrl},
        {Binance::revokeUrlKey, Binance::defaultRevokeUrl, &Binance::revokeUrl},
        {Binance::siteUrlKey, Binance::defaultSiteUrl, &Binance::siteUrl},
    };
    return table;
}

std::span<const Setting<Coinbase>> coinbaseSettings() {
    static const Setting<Coinbase> table[] = {
        {Coinbase::restUrlKey, Coinbase::defaultRestUrl, &Coinbase::restUrl},
        {Coinbase::wsUrlKey, Coinbase::defaultWsUrl, &Coinbase::wsUrl},
        {Coinbase::clientIdKey, Coinbase::defaultClientId, &Coinbase::clientId, false},
        {Coinbase::authorizeUrlKey, Coinbase::defaultAuthorizeUrl, &Coinbase::authorizeUrl},
        {Coinbase::revokeUrlKey, Coinbase::defaultRevokeUrl, &Coinbase::revokeUrl},
    };
    return table;
}

}  // namespace

AlpacaBrokerSettings::AlpacaBrokerSettings() {
    fill(*this, alpacaSettings(), nullptr);
    // tradingUrl is not in the table. It starts as the paper base until selectTradingUrl picks an
    // account.
    tradingUrl = paperTradingUrl;
    scopes = {QStringLiteral("account:write"), QStringLiteral("trading"), QStringLiteral("data")};
    // Alpaca alone turns PKCE off; the other two set it to true.
    usePkce = false;
}

// For example, an id "PA12" selects the paper base. An id "3A12", or an empty id, selects the live
// base.
void AlpacaBrokerSettings::selectTradingUrl(const QString& accountId) {
    tradingUrl = accountId.startsWith(QLatin1String("PA")) ? paperTradingUrl : liveTradingUrl;
}

// The default constructor has already set the scopes, separator and PKCE flag, so they survive the
// fill from settings.
AlpacaBrokerSettings AlpacaBrokerSettings::load(const QSettings& settings) {
    AlpacaBrokerSettings s;
    fill(s, alpacaSettings(), &settings);
    // The constructor copied the default paper base before the settings were read. Without this
    // reset, a stored paper address would be ignored until an account is chosen.
    s.tradingUrl = s.paperTradingUrl;
    return s;
}

BinanceBrokerSettings::BinanceBrokerSettings() {
    fill(*this, binanceSettings(), nullptr);
    scopes = {QStringLiteral("user:openId")};
    // scopeText then joins with commas. For Coinbase's ten scopes that gives
    // "wallet:user:read,wallet:user:email,…", while Binance's single scope is sent unchanged.
    scopeSeparator = QStringLiteral(",");
    usePkce = true;
}

BinanceBrokerSettings BinanceBrokerSettings::load(const QSettings& settings) {
    BinanceBrokerSettings s;
    fill(s, binanceSettings(), &settings);
    return s;
}

CoinbaseBrokerSettings::CoinbaseBrokerSettings() {
    fill(*this, coinbaseSettings(), nullptr);
    scopes = {QStringLiteral("wallet:user:read"),         QStringLiteral("wallet:user:email"),
              QStringLiteral("wallet:accounts:read"),     QStringLiteral("wallet:transactions:read"),
              QStringLiteral("wallet:addresses:read"),    QStringLiteral("wallet:buys:create"),
              QStringLiteral("wallet:sells:create"),      QStringLiteral("wallet:deposits:read"),
              QStringLiteral("wallet:withdrawals:read"),  QStringLiteral("wallet:transactions:send")};
    scopeSeparator = QStringLiteral(",");  // Coinbase takes a comma-separated list
    usePkce = true;
}

CoinbaseBrokerSettings CoinbaseBrokerSettings::load(const QSettings& settings) {
    CoinbaseBrokerSettings s;
    fill(s, coinbaseSettings(), &settings);
    return s;
}

// Each broker object is created here with its defaults, so the three pointers are never null and
// the accessors can dereference them.
BrokersSettings::BrokersSettings()
    : alpaca_(std::make_shared<AlpacaBrokerSettings>()),
      binance_(std::make_shared<BinanceBrokerSettings>()),
      coinbase_(std::make_shared<CoinbaseBrokerSettings>()) {}

// load assigns into the objects the fresh instance already owns instead of replacing the pointers.
// Copies of the returned value share those same three objects, so changes made through one copy
// are seen through all of them.
BrokersSettings BrokersSettings::load(const QSettings& settings) {
    BrokersSettings loaded;
    *loaded.alpaca_ = AlpacaBrokerSettings::load(settings);
    *loaded.binance_ = BinanceBrokerSettings::load(settings);
    *loaded.coinbase_ = CoinbaseBrokerSettings::load(settings);
    return loaded;
}

// Only the data and the two trading bases are included. The stream and authorisation addresses are
// not, so the token goes to none of them.
QList<QUrl> AlpacaBrokerSettings::resourceUrls() const {
    return {QUrl(dataUrl), QUrl(paperTradingUrl), QUrl(liveTradingUrl)};
}

QList<QUrl> BinanceBrokerSettings::resourceUrls() const { return {QUrl(restUrl)}; }

QList<QUrl> CoinbaseBrokerSettings::resourceUrls() const { return {QUrl(restUrl)}; }

// A stored value wins when url accepts it; otherwise the result is the backend function address,
// which is empty without a configured backend.
QString BrokersSettings::redirectUri(const QSettings& settings) {
    return url(settings, redirectUriKey, backendRedirectUri(BackendSettings::load(settings)));
}

}  // namespace zt
