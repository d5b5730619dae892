/*
 * Rebuilds the crypto asset list and its rates from the exchange's ticker prices. Each symbol must
 * be split into a base and a quote. Six-character symbols are cut in half. Other symbols are
 * matched against a fixed list of codes, and the rest are looked up in paged exchange-info
 * requests. All network work is awaited before the shared state is touched, so a failed request
 * leaves the previous assets and graph as they were.
 */
#include "services/assets/CryptosService.h"

#include <QSet>
#include <cmath>

#include "core/http/HttpClient.h"
#include "core/http/WebHelper.h"
#include "core/json/JsonRead.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "core/system/Clock.h"
#include "services/assets/AssetsState.h"

namespace zt {

namespace {

using SymbolMap = std::map<QString, CryptosService::SymbolParts>;

QUrl binanceUrl(const AssetsState& state, const char* path, const WebHelper::Params& params = {}) {
    // Without parameters, the path is appended to the base unchanged.
    if (params.isEmpty()) return QUrl(state.dependencies.binanceRestUrl + QLatin1String(path));
    // Every parameter percent-encoded, the JSON list of symbols included.
    return WebHelper::buildUri(state.dependencies.binanceRestUrl, QLatin1String(path), params);
}

// The price list: the {"symbol", "price"} objects in order.
QCoro::Task<Json> fetchBinancePrices(std::shared_ptr<AssetsState> state) {
    const HttpResponse response = co_await state->dependencies.http->get(binanceUrl(*state, CryptosService::pricesPath));
    // A status other than 200 fails the whole rebuild; initialize logs it.
    if (response.statusCode != 200) throw ServerException(QLatin1String(CryptosService::failedPrices));
    Json prices = AssetsState::decodeJson(response);
    if (!prices.is_array()) json_detail::fail("prices", "List", prices);
    co_return prices;
}

// The base and quote assets of the symbols, asked 200 at a time, 300 ms apart.
QCoro::Task<SymbolMap> fetchBaseAndQuoteForSymbolsPaginated(std::shared_ptr<AssetsState> state, QStringList symbols) {
    SymbolMap found;
    // Example: 450 symbols make three requests of 200, 200 and 50, each followed by a 300 ms
    // pause, the last included.
    for (qsizetype start = 0; start < symbols.size(); start += CryptosService::batchSize) {
        Json batch = Json::array();
        for (const QString& symbol : symbols.mid(start, CryptosService::batchSize)) batch.push_back(symbol.toStdString());
        const QUrl url = binanceUrl(*state, CryptosService::exchangeInfoPath,
                                    {{QStringLiteral("symbols"), QString::fromStdString(batch.dump())}});
        const HttpResponse response = co_await state->dependencies.http->get(url);
        // One failed batch discards the batches already read.
        if (response.statusCode != 200)
            throw ServerException(QLatin1String(CryptosService::failedBatch) + QString::number(response.statusCode));
        const Json info = AssetsState::decodeJson(response);
        const auto list = info.is_object() ? info.find("symbols") : info.end();
        if (list == info.end()) json_detail::fail("symbols", "List", info);
        JsonRead::readList<bool>(*list, [&found](const Json& entry) {
            // A symbol returned twice keeps the last base and quote read.
            found[JsonRead::requireText(entry, "symbol")] = {JsonRead::requireText(entry, "baseAsset"),
                                                             JsonRead::requireText(entry, "quoteAsset")};
            return true;
        });
        co_await state->dependencies.clock->sleep(CryptosService::batchPause);
    }
    co_return found;
}

// A price as a double: 0 for a text that is not a number.
double priceOf(const Json& entry) {
    auto it = entry.find("price");
    if (it == entry.end()) return 0;
    // Example: "0.5" and 0.5 both give 0.5, and " 0.5 " is trimmed first; "n/a", null or a missing
    // key give 0.
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) return 0;
    bool ok = false;
    const double value = QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
    return ok ? value : 0;
}

QString symbolOf(const Json& entry) {
    // A non-object entry or a non-string symbol gives an empty code, which the callers skip.
    auto it = entry.is_object() ? entry.find("symbol") : entry.end();
    return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

const QStringList& CryptosService::knownAssets() {
    static const QStringList assets = QStringLiteral(
        "BTC ETH USDT USDC BUSD USD EUR LTC XRP BNB NEO THETA ADA DOT SOL DOGE XMR TRX BCH LINK EOS ETC XLM ZEC DASH "
        "ATOM UNI AAVE COMP YFI MKR SNX SUSHI CRV FTT HT OKB CEL CRO KCS LEO HOT BAT MANA ENJ CHZ SAND ANKR RVN 1INCH "
        "GRT BTT STMX DGB VET ICX QTUM ZIL OMG ONT WAVES ALGO KAVA KSM ICP MATIC FIL LUNA AVAX").split(QLatin1Char(' '));
    return assets;
}

std::optional<CryptosService::SymbolParts> CryptosService::parseSymbolWithKnownAssets(const QString& symbol) {
    // Each code's prefix is tried before its suffix, and the list order decides. ETHUSDT splits at
    // ETH, the second code, before USDT, the third, is tried. A symbol equal to a listed code gets
    // one empty part.
    for (const QString& asset : knownAssets()) {
        if (symbol.startsWith(asset)) return SymbolParts{asset, symbol.mid(asset.size())};
        if (symbol.endsWith(asset)) return SymbolParts{symbol.left(symbol.size() - asset.size()), asset};
    }
    return std::nullopt;
}

const std::vector<std::shared_ptr<const CryptoAsset>>& CryptosService::cryptos() const { return state_->cryptos; }

std::shared_ptr<const CryptoAsset> CryptosService::findCrypto(const QString& code) const {
    const QString wanted = AssetsState::normalized(code);
    for (const auto& crypto : state_->cryptos)
        if (crypto->code == wanted) return crypto;
    return nullptr;
}

QCoro::Task<> CryptosService::rebuild() { return rebuildIn(state_); }

QCoro::Task<> CryptosService::rebuildIn(std::shared_ptr<AssetsState> state) {
    const Json prices = co_await fetchBinancePrices(state);

    // Six-character symbols split in the middle; the others on a known asset, else by asking.
    QStringList toSplit;
    QSet<QString> seen;
    for (const Json& entry : prices) {
        const QString symbol = symbolOf(entry);
        // Six-character symbols are left out here and cut 3/3 below. `seen` keeps each remaining
        // symbol once, so a symbol repeated in the price list is split or looked up only once.
        if (!symbol.isEmpty() && symbol.size() != 6 && !seen.contains(symbol)) {
            seen.insert(symbol);
            toSplit.append(symbol);
        }
    }
    SymbolMap parts;
    QStringList toLookUp;
    for (const QString& symbol : toSplit) {
        // Symbols no listed code matches go to the exchange-info lookup. Those it does not return
        // are skipped below.
        if (auto split = parseSymbolWithKnownAssets(symbol)) parts[symbol] = *split;
        else toLookUp.append(symbol);
    }
    const SymbolMap lookedUp = co_await fetchBaseAndQuoteForSymbolsPaginated(state, toLookUp);
    for (const auto& [symbol, split] : lookedUp) parts[symbol] = split;

    std::vector<std::shared_ptr<const CryptoAsset>> cryptos;
    QSet<QString> listed;
    // Records each code once, in the order first met as base or quote; code, symbol and name are
    // all the bare code.
    auto list = [&cryptos, &listed](const QString& code) {
        if (listed.contains(code)) return;
        listed.insert(code);
        auto asset = std::make_shared<CryptoAsset>();
        asset->code = asset->symbol = asset->name = code;
        cryptos.push_back(std::move(asset));
    };
    // These fixed edges tie the stablecoins to USD, where every currency's edge ends, so a crypto
    // price can reach a fiat currency.
    state->addConversion(QStringLiteral("USDT"), QStringLiteral("USD"), 1);
    state->addConversion(QStringLiteral("USDC"), QStringLiteral("USD"), 1);
    for (const Json& entry : prices) {
        const QString symbol = symbolOf(entry);
        if (symbol.isEmpty()) continue;
        SymbolParts split;
        if (auto it = parts.find(symbol); it != parts.end()) split = it->second;
        else if (symbol.size() == 6) split = {symbol.left(3), symbol.right(3)};
        else continue;
        // A symbol equal to a listed code, such as BTC alone, splits with an empty part and adds
        // nothing.
        if (split.base.isEmpty() || split.quote.isEmpty()) continue;
        list(split.base);
        list(split.quote);
        // A price that is not a positive number adds no rate (addConversion refuses it).
        state->addConversion(split.base, split.quote, priceOf(entry));
    }
    // Only the list is replaced. Edges from earlier rebuilds stay in the graph, and any changed
    // edge has already cleared the converter cache.
    state->cryptos = std::move(cryptos);
}

}  // namespace zt
