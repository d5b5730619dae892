/*
 * Pages through every order of each configured symbol on the exchange's all-orders endpoint and
 * sends each order out as an upsert event. run connects the API once, then repeats passes over the
 * symbols until stopped, with the symbol pause after each symbol and the cycle pause after each
 * pass. fetchAllOrdersForSymbol asks for pages of pageSize orders, each next page starting from
 * the largest order id seen so far, and sendPage checks a page and emits its orders. A stop is
 * checked before each symbol, before each request and after each wait, so it takes effect in the
 * middle of a pass.
 */
#include "services/brokers/binance/background_engine/SpotOrdersSyncServer.h"

#include "core/log/LogService.h"
#include "services/brokers/binance/background_engine/BinanceBackgroundEngineSpotOrders.h"
#include "services/brokers/binance/background_engine/BinanceHistoryConfig.h"

namespace zt {

SpotOrdersSyncServer::SpotOrdersSyncServer(BinanceHistoryPacing pacing)
    : BackgroundSyncServer(pacing.clock), pacing_(std::move(pacing)) {
    // The API gets new settings and server-time objects but shares this server's clock, so its
    // Retry-After waits and the pauses here run on the same clock.
    api_ = std::make_unique<BinanceAnonymousSpotApi>(std::make_shared<BinanceBrokerSettings>(), clock(),
                                                     std::make_shared<BinanceServerTime>());
}

QCoro::Task<> SpotOrdersSyncServer::run(Json config) {
    const QStringList symbols = BinanceHistoryConfig::symbols(config);
    auto settings = BinanceHistoryConfig::settings(config, baseUrlKey);
    const std::shared_ptr<HttpClient> http = createHttpClient(QString::fromLatin1(httpClientName));
    // Connecting happens once, before the first pass, and sits outside any try here, so a failure
    // to connect leaves run with that exception.
    co_await api_->connect(http, settings);
    while (isRunning()) {
        for (const QString& symbol : symbols) {
            if (!isRunning()) break;
            co_await fetchAllOrdersForSymbol(symbol);
            co_await pause(pacing_.symbolPause);
        }
        if (!isRunning()) break;
        co_await pause(pacing_.cyclePause);
    }
    stop();
}

QCoro::Task<> SpotOrdersSyncServer::fetchAllOrdersForSymbol(QString symbol) {
    // The order matters: symbol and limit come first, so the orderId appended later is always the
    // third entry that params[2] refers to.
    BinanceRestApi::Params params{{QStringLiteral("symbol"), symbol},
                                  {QStringLiteral("limit"), QString::number(pageSize)}};
    // Holds the largest id of the page before, so a page whose largest id does not grow can end
    // the loop instead of asking for the same page forever.
    std::optional<qint64> previousLargest;
    const QString path = QString::fromLatin1(allOrdersPath);
    while (isRunning()) {
        // A Retry-After of the exchange is waited out (a stop ends the wait).
        const std::chrono::milliseconds blocked = api_->blockedFor();
        co_await pause(blocked);
        if (!isRunning()) co_return;
        HttpResponse response;
        try {
            auto reading = api_->httpGet(path, params, true);
            response = co_await std::move(reading);
        } catch (const std::exception& e) {
            // The symbol is tried again in the next pass.
            if (isRunning()) LogService::error(e, QStringLiteral("Binance order history of ") + symbol);
            co_return;
        }
        // Parsing does not throw: a body that is not JSON yields a discarded value, which is not
        // an array, so sendPage reports it as a malformed reply.
        const Json page = Json::parse(response.body.toStdString(), nullptr, false);
        const std::optional<qint64> largest = sendPage(symbol, page);
        if (!largest) co_return;
        // A full page asks again from its largest id, as long as that id moves on.
        if (page.size() < std::size_t(pageSize) || (previousLargest && *largest <= *previousLargest)) co_return;
        previousLargest = largest;
        // The orderId entry is added only after the first full page; each page after that only
        // overwrites its value.
        if (params.size() < 3) params.append({QStringLiteral("orderId"), QString()});
        params[2].second = QString::number(*largest);
    }
}

std::optional<qint64> SpotOrdersSyncServer::sendPage(const QString& symbol, const Json& page) {
    const QString prefix = QStringLiteral("Binance order history of ") + symbol + QStringLiteral(": ");
    if (!page.is_array()) {
        sendEvent(QString::fromLatin1(errorType),
                  Json{{"error", (prefix + BinanceRestApi::malformedReplyMessage).toStdString()}});
        return std::nullopt;
    }
    // An empty page ends the symbol with no error event; only a reply that is not an array, or a
    // bad order, sends one.
    if (page.empty()) return std::nullopt;
    qint64 largest = 0;
    for (const Json& order : page) {
        const auto id = order.is_object() ? order.find("orderId") : Json::const_iterator();
        // The first unreadable order stops the whole page. Orders before it have already been
        // sent, and orders after it are not.
        if (!order.is_object() || id == order.end() || !id->is_number_integer()) {
            sendEvent(QString::fromLatin1(errorType),
                      Json{{"error", (prefix + QStringLiteral("an order without an integer \"orderId\"")).toStdString()}});
            return std::nullopt;
        }
        // The maximum is taken, not the last id, so the next page's start does not depend on how
        // the exchange sorts a page.
        largest = std::max(largest, id->get<qint64>());
        sendEvent(QString::fromLatin1(BinanceBackgroundEngineSpotOrders::upsertOrderType), Json{{"order", order}});
    }
    return largest;
}

}  // namespace zt
