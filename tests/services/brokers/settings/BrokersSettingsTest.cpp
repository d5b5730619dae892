/*
 * Checks BrokersSettings, which holds the addresses, OAuth2 client ids, scopes and keys for
 * Alpaca, Binance and Coinbase. Defaults come from the constructor. load reads each value from a
 * QSettings store by its key and keeps the default when the stored value is not a usable address.
 * Copies share the same settings objects, so a change made through one copy is seen through the
 * other. Alpaca's tradingUrl switches between paper and live bases by account number.
 */
#include "services/brokers/settings/BrokersSettings.h"

#include "services/backend/BackendSettings.h"
#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

namespace zt {
namespace {

// Anchors the pattern so the whole text must match, not just a part of it.
bool matches(const QString& text, const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern))).match(text).hasMatch();
}

// Only the path is compared, so these checks hold whatever host the defaults name.
QString pathOf(const QString& url) { return QUrl(url).path(); }

TEST(BrokersSettings, DefaultsAreFullAddressesWithTheBrokersPathsAndWellFormedClientIds) {
    const BrokersSettings settings;
    const AlpacaBrokerSettings& alpaca = settings.alpaca();
    EXPECT_TRUE(alpaca.dataUrl.startsWith("https://") && alpaca.dataUrl.endsWith('/'));
    EXPECT_EQ(pathOf(alpaca.stocksStreamUrl), "/v2/iex");
    EXPECT_EQ(pathOf(alpaca.cryptoStreamUrl), "/v1beta3/crypto/us");
    // Before any account is known, trading uses the paper base.
    EXPECT_EQ(alpaca.tradingUrl, alpaca.paperTradingUrl);
    EXPECT_TRUE(alpaca.paperTradingUrl.endsWith('/') && alpaca.liveTradingUrl.endsWith('/'));
    EXPECT_NE(alpaca.paperTradingUrl, alpaca.liveTradingUrl);
    EXPECT_TRUE(matches(alpaca.clientId, "[0-9a-f]{32}"));
    EXPECT_EQ(pathOf(alpaca.authorizeUrl), "/oauth/authorize");
    EXPECT_FALSE(alpaca.revokeUrl.has_value());
    // Without a revoke address, Alpaca tokens are not revoked.
    EXPECT_FALSE(alpaca.revokesTokens());
    EXPECT_EQ(alpaca.scopeText(), "account:write trading data");
    EXPECT_FALSE(alpaca.usePkce);

    const BinanceBrokerSettings& binance = settings.binance();
    EXPECT_TRUE(binance.restUrl.startsWith("https://") && !binance.restUrl.endsWith('/'));
    EXPECT_EQ(QUrl(binance.wsUrl).port(), 9443);
    EXPECT_TRUE(binance.apiKey.isEmpty() && binance.apiSecret.isEmpty());
    EXPECT_TRUE(matches(binance.clientId, "[A-Za-z0-9]{10}"));
    EXPECT_EQ(pathOf(binance.authorizeUrl), "/en/oauth/authorize");
    EXPECT_EQ(pathOf(*binance.revokeUrl), "/oauth-api/v1/revoke-token");
    EXPECT_EQ(binance.scopeText(), "user:openId");
    // Binance separates scopes with a comma; with a single scope the separator never shows in
    // scopeText.
    EXPECT_EQ(binance.scopeSeparator, ",");
    EXPECT_TRUE(binance.usePkce);

    const CoinbaseBrokerSettings& coinbase = settings.coinbase();
    EXPECT_TRUE(coinbase.restUrl.startsWith("https://") && !coinbase.restUrl.endsWith('/'));
    EXPECT_TRUE(coinbase.wsUrl.startsWith("wss://"));
    EXPECT_TRUE(matches(coinbase.clientId, "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    EXPECT_EQ(pathOf(coinbase.authorizeUrl), "/oauth2/auth");
    EXPECT_EQ(pathOf(*coinbase.revokeUrl), "/oauth2/revoke");
    EXPECT_EQ(coinbase.scopes.size(), 10);
    EXPECT_EQ(coinbase.scopes.first(), "wallet:user:read");
    EXPECT_EQ(coinbase.scopes.last(), "wallet:transactions:send");
    // Ten scopes joined by commas give nine commas and no spaces, unlike Alpaca's space-separated
    // text.
    EXPECT_EQ(coinbase.scopeText().count(','), 9);
    EXPECT_FALSE(coinbase.scopeText().contains(' '));
    EXPECT_TRUE(coinbase.usePkce);

    for (const BrokersOAuth2Settings* oauth : {static_cast<const BrokersOAuth2Settings*>(&alpaca),
                                               static_cast<const BrokersOAuth2Settings*>(&binance),
                                               static_cast<const BrokersOAuth2Settings*>(&coinbase)})
        EXPECT_EQ(oauth->redirectUri, QString());  // no account service to redirect to
}

TEST(BrokersSettings, EveryAddressAndClientIdIsASettingAndAnUnusableValueKeepsTheDefault) {
    QTemporaryDir dir;
    QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
    ini.setValue(AlpacaBrokerSettings::dataUrlKey, "http://127.0.0.1:8001/");
    ini.setValue(AlpacaBrokerSettings::paperTradingUrlKey, "http://127.0.0.1:8002/");
    ini.setValue(AlpacaBrokerSettings::liveTradingUrlKey, "http://127.0.0.1:8003/");
    ini.setValue(AlpacaBrokerSettings::stocksStreamUrlKey, "ws://127.0.0.1:8004/v2/iex");
    ini.setValue(AlpacaBrokerSettings::clientIdKey, "0123456789abcdef0123456789abcdef");
    ini.setValue(BinanceBrokerSettings::restUrlKey, "http://127.0.0.1:8005");
    // Not an address, so load keeps defaultRevokeUrl.
    ini.setValue(BinanceBrokerSettings::revokeUrlKey, "not an address");
    ini.setValue(BinanceBrokerSettings::siteUrlKey, "http://127.0.0.1:8008/");
    // Exchanges reached through CcxtBrokerConnector have their site addresses keyed by exchange
    // name. "kraken" is not a usable address, so Kraken keeps its default site.
    ini.setValue(CcxtBrokerConnector::siteUrlKey("OKX"), "http://127.0.0.1:8009/");
    ini.setValue(CcxtBrokerConnector::siteUrlKey("Kraken"), "kraken");
    ini.setValue(CoinbaseBrokerSettings::authorizeUrlKey, "http://127.0.0.1:8006/oauth2/auth");
    // Only the backend address is set here, yet Coinbase's redirectUri is built from it.
    ini.setValue(BackendSettings::urlKey, "http://127.0.0.1:8007/");

    const BrokersSettings settings = BrokersSettings::load(ini);
    EXPECT_EQ(settings.alpaca().dataUrl, "http://127.0.0.1:8001/");
    EXPECT_EQ(settings.alpaca().tradingUrl, "http://127.0.0.1:8002/");
    EXPECT_EQ(settings.alpaca().stocksStreamUrl, "ws://127.0.0.1:8004/v2/iex");
    // cryptoStreamUrl was never set, so it keeps its default.
    EXPECT_EQ(settings.alpaca().cryptoStreamUrl, AlpacaBrokerSettings::defaultCryptoStreamUrl);
    EXPECT_EQ(settings.alpaca().clientId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(settings.binance().restUrl, "http://127.0.0.1:8005");
    EXPECT_EQ(settings.binance().revokeUrl, BinanceBrokerSettings::defaultRevokeUrl);
    // The exchanges' sites, where the API-key dialog sends users without an account.
    EXPECT_EQ(settings.binance().siteUrl, "http://127.0.0.1:8008/");
    EXPECT_EQ(BrokersSettings().binance().siteUrl, "https://www.binance.com/");
    EXPECT_EQ(CcxtBrokerConnector::siteUrl(ini, "OKX"), "http://127.0.0.1:8009/");
    EXPECT_EQ(CcxtBrokerConnector::siteUrl(ini, "Kraken"), "https://www.kraken.com/");
    EXPECT_EQ(CcxtBrokerConnector::siteUrl(ini, "Bybit"), "https://www.bybit.com/");
    EXPECT_EQ(settings.coinbase().authorizeUrl, "http://127.0.0.1:8006/oauth2/auth");
    // The redirect address follows the configured backend, unless set on its own.
    EXPECT_EQ(settings.coinbase().redirectUri, "http://127.0.0.1:8007/functions/v1/oauth2_handler/oauth_redirect");
    // An explicit redirectUriKey overrides the address built from the backend, and the same key
    // sets Alpaca's redirect too.
    ini.setValue(BrokersSettings::redirectUriKey, "https://relay.example/oauth_redirect");
    EXPECT_EQ(BrokersSettings::load(ini).alpaca().redirectUri, "https://relay.example/oauth_redirect");
}

TEST(BrokersSettings, CopiesShareTheSettingsObjectsAndAlpacaSwitchesItsTradingBaseByAccount) {
    const BrokersSettings settings;
    const BrokersSettings copy = settings;
    AlpacaBrokerSettings& alpaca = copy.alpaca();
    // An account number starting with upper-case "PA" selects the paper base. A plain number or a
    // lower-case "pa" prefix selects live.
    alpaca.selectTradingUrl("PA3Q1Z2X");
    // Read through the original, so selectTradingUrl on the copy changed the shared object.
    EXPECT_EQ(settings.alpaca().tradingUrl, alpaca.paperTradingUrl);
    alpaca.selectTradingUrl("904837261");
    EXPECT_EQ(settings.alpaca().tradingUrl, alpaca.liveTradingUrl);
    alpaca.selectTradingUrl("pa-lower-case");
    EXPECT_EQ(settings.alpaca().tradingUrl, alpaca.liveTradingUrl);
    copy.binance().apiKey = "key";
    EXPECT_EQ(settings.binance().apiKey, "key");
}

}  // namespace
}  // namespace zt
