/*
 * Wraps the exchange's spot calls over the request path of BinanceRestApi and keeps two pieces of
 * state. The first is the instrument list, filled by fetchTickers and searched when open orders
 * are decoded. The second is the portfolio, read once by getPortfolio and afterwards updated by
 * refreshBalances or applyBalances. These two account reads hold a weak copy of alive_ across the
 * await and drop their result when it has expired.
 */
#include "services/brokers/binance/BinanceSpotApi.h"

#include <stdexcept>

#include "core/log/LogService.h"
#include "core/json/JsonRead.h"
#include "services/brokers/binance/BinanceOrderParams.h"
#include "services/brokers/binance/BinanceSpotDecoder.h"
#include "services/brokers/binance/BinanceTickerFeaturesRule.h"

namespace zt {

QCoro::Task<InstrumentListPtr> BinanceSpotApi::fetchTickers() {
    // Only spot symbols in trading status are requested, without permission sets.
    Params params{{QStringLiteral("showPermissionSets"), QStringLiteral("false")},
                  {QStringLiteral("permissions"), QStringLiteral("SPOT")},
                  {QStringLiteral("symbolStatus"), QStringLiteral("TRADING")}};
    const HttpResponse response = co_await httpGet(QString::fromLatin1(exchangeInfoPath), std::move(params));
    const Json body = parseBody(response);
    const std::vector<JsonReply> symbols = JsonReply(body).list("symbols");
    // Held across the whole loop, so every addition and feature change happens under one
    // notification lock.
    InstrumentList::NotificationsLock lock(*instruments_);
    for (const JsonReply& reply : symbols) {
        const Json& entry = reply.json();
        const Ticker ticker = BinanceTickerFeaturesRule::tickerFromSymbolEntry(entry);
        // A known ticker keeps its instrument and only gets new features; symbols missing from the
        // reply stay in the list untouched.
        InstrumentPtr instrument = findOrCreateInstrument(ticker);
        auto rule = BinanceTickerFeaturesRule::fromSymbolEntry(entry);
        instrument->setFeatures(std::make_shared<TickerFeatures>(nullptr, std::move(rule)));
    }
    InstrumentListPtr list = instruments_;  // a copy: the member itself must never be moved out
    co_return list;
}

InstrumentPtr BinanceSpotApi::findOrCreateInstrument(const Ticker& ticker) {
    if (InstrumentPtr found = findByTicker(ticker)) return found;
    auto instrument = std::make_shared<Instrument>(ticker);
    instruments_->add(instrument);
    return instrument;
}

InstrumentPtr BinanceSpotApi::findByTicker(const Ticker& ticker) const {
    return instruments_->firstWhereOrNull([&](const InstrumentPtr& i) { return i->ticker() == ticker; })
        .value_or(nullptr);
}

InstrumentPtr BinanceSpotApi::findBySymbol(const QString& symbol) const {
    // Matches on symbol alone; when two tickers share a symbol, the first in the list wins.
    return instruments_->firstWhereOrNull([&](const InstrumentPtr& i) { return i->ticker().symbol == symbol; })
        .value_or(nullptr);
}

QCoro::Task<> BinanceSpotApi::sendOrder(BinanceOrderCall call) {
    // Awaited only for success or exception; the reply of the accepted order is discarded.
    auto sending = httpPost(call.path, call.params, true);
    co_await std::move(sending);
}

QCoro::Task<bool> BinanceSpotApi::findOrder(BinanceOrderCall call, QString clientOrderId) {
    // An unknown id is refused (-2013 for an order, -2011 for a list): not found yet.
    Params params;
    // An order list is looked up by client id alone, while a single order also needs its symbol.
    if (!call.isList()) params.append({QStringLiteral("symbol"), call.symbol()});
    params.append({QStringLiteral("origClientOrderId"), clientOrderId});
    const QString path = QString::fromLatin1(call.isList() ? orderListPath : BinanceOrderParams::orderPath);
    auto reading = httpGet(path, std::move(params), true);
    co_await std::move(reading);
    // Reached only on a 200 reply; a refusal, an unknown id included, leaves as the exception
    // httpRequest raises.
    co_return true;
}

QCoro::Task<> BinanceSpotApi::cancelOrder(OrderPtr order) {
    Params params{{QStringLiteral("symbol"), order->ticker().symbol}, {QStringLiteral("orderId"), order->orderId()}};
    // A refused cancel throws here, so the balances are refreshed only after a cancel the exchange
    // accepted.
    co_await httpDelete(QString::fromLatin1(BinanceOrderParams::orderPath), std::move(params), true);
    co_await refreshBalancesLogged();
}

QCoro::Task<std::vector<OrderPtr>> BinanceSpotApi::fetchOpenOrders(std::shared_ptr<Cancellation> cancellation) {
    const HttpResponse response =
        co_await httpGet(QString::fromLatin1(openOrdersPath), Params(), true, std::move(cancellation));
    const Json body = parseBody(response);
    if (!body.is_array()) throw JsonFieldError("Binance open orders are not a list");
    std::vector<OrderPtr> orders;
    for (const Json& record : body) {
        const InstrumentPtr instrument = findBySymbol(JsonReply(record).text("symbol"));
        // Orders for symbols not in the list are dropped silently, but a record that fails to
        // decode ends the whole call.
        if (!instrument) continue;
        orders.push_back(std::make_shared<const Order>(BinanceSpotDecoder::decodeOrder(record, *instrument)));
    }
    co_return orders;
}

QCoro::Task<Portfolio> BinanceSpotApi::getPortfolio() {
    // Later calls return a copy of the held portfolio without any request, even if the account has
    // changed since.
    if (portfolio_) {
        Portfolio held = *portfolio_;
        co_return held;
    }
    const std::weak_ptr<bool> alive = alive_;
    const HttpResponse response = co_await httpGet(QString::fromLatin1(accountPath), Params(), true);
    if (alive.expired()) throw std::runtime_error("The Binance connection was closed while the account was read");
    // The paper flag comes only from the REST base URL containing "testnet".
    portfolio_ = BinanceSpotDecoder::decodePortfolio(parseBody(response), settings()->restUrl.contains(QLatin1String("testnet")));
    Portfolio held = *portfolio_;
    co_return held;
}

QCoro::Task<> BinanceSpotApi::refreshBalances(std::shared_ptr<Cancellation> cancellation) {
    // Does nothing until getPortfolio has succeeded, since there is no portfolio to refresh.
    if (!portfolio_) co_return;
    // A read that ends after the connection was closed has nowhere to go.
    const std::weak_ptr<bool> alive = alive_;
    const HttpResponse response =
        co_await httpGet(QString::fromLatin1(accountPath), Params(), true, std::move(cancellation));
    if (alive.expired()) co_return;
    std::vector<Balance> balances = BinanceSpotDecoder::decodeBalances(parseBody(response));
    if (portfolio_) portfolio_->balances = std::move(balances);
}

QCoro::Task<> BinanceSpotApi::refreshBalancesLogged() {
    // The order itself went through: a failed read of the balances only waits for the next one.
    try {
        co_await refreshBalances();
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Unable to read the Binance balances"));
    }
}

void BinanceSpotApi::applyBalances(const std::vector<Balance>& balances) {
    if (!portfolio_) return;
    auto& held = portfolio_->balances;
    for (const Balance& balance : balances) {
        // Each incoming asset replaces its held entry, and an all-zero one removes it. Held BTC 1
        // and ETH 2 with incoming BTC 0/0 and USDT 5 leave ETH 2 and USDT 5; an asset repeated in
        // the input ends with its last entry.
        std::erase_if(held, [&](const Balance& b) { return b.asset == balance.asset; });
        if (balance.free != 0 || balance.locked != 0) held.push_back(balance);
    }
}

}  // namespace zt
