#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "models/trading_context/UserTradingContext.h"
#include "services/brokers/BrokersWorkspace.h"
#include "services/brokers/Notifier.h"
#include "services/brokers/binance/BinanceRestApi.h"
#include "services/brokers/binance/BinanceSpotApi.h"
#include "services/brokers/common/BrokerStreamSocket.h"
#include "services/brokers/binance/BinanceUserDataStream.h"

namespace zt {

class Cancellation;

// The exchange's WebSocket traffic: one market stream per live subscription key (klines and
// 24-hour tickers, opened when the key's channel is created and closed with it), and the user
// data of the signed-in account, subscribed on the WebSocket API, whose execution reports are
// merged into the user trading context and whose account events update the held balances.
// While that stream is down the open orders and the balances are read over REST instead.
class BinanceSpotWs : public BinanceRestApi {
public:
    static constexpr const char* orderPath = "/api/v3/order";
    // Orders that left the open list looked up per poll, at most.
    static constexpr int maxOrderLookups = 10;

    struct Links {
        BinanceSpotApi& spotApi;
        TickerStatsNotifier& tickerStats;
        CandlesNotifier& candles;
        // The workspace whose trading context keeps the orders; none: execution reports are not kept.
        const BrokersWorkspace* workspace = nullptr;
        // Tells the user the account stream is down; none: only logged.
        std::function<void(const QString&)> showNotice;
    };

    BinanceSpotWs(std::shared_ptr<BinanceBrokerSettings> settings, std::shared_ptr<Clock> clock,
                  std::shared_ptr<BinanceServerTime> serverTime, Links links);
    ~BinanceSpotWs() override;

    // The REST connection, then the user data stream.
    QCoro::Task<> connect(std::shared_ptr<HttpClient> httpClient, std::shared_ptr<BinanceBrokerSettings> settings);
    // Stops the user data stream; market streams stay open.
    QCoro::Task<> disconnect();

    void onCandlesSticksChannelSubscribe(CandlesNotifier::Channel& channel, const TickerWithTimeFrame& key);
    void onTickerStatsChannelSubscribe(TickerStatsNotifier::Channel& channel, const InstrumentPtr& instrument);

    // Never fails: a stream that cannot open falls back to reading the account over REST.
    QCoro::Task<> startUserDataStream();
    // Also ends the polls in flight: their requests are cancelled and they finish before it
    // returns.
    QCoro::Task<> stopUserDataStream();
    // One frame of the user data stream: a bare event or one in {"subscriptionId", "event"}.
    void handleUserDataStreamMessage(const QString& text);
    void handleUserDataEvent(const Json& event);
    // The open orders and balances read over REST, and the final state of the orders that
    // left the open list since the last look.
    QCoro::Task<> pollAccount();
    // Polls started and not finished yet.
    int pollsInFlight() const { return *pollsInFlight_; }

    // Where lost streams are told; none: only logged.
    void setNotices(std::shared_ptr<NoticeBoard> notices) { notices_ = std::move(notices); }
    // Where the market streams tell whether they reach the exchange; none: they keep to themselves.
    void setStreamHealth(std::shared_ptr<StreamHealth> health) { health_ = std::move(health); }
    // "Binance: live data lost; reconnecting"
    static QString lostNotice();

    // "ethusdt@kline_15m"
    static QString klineStreamName(const TickerWithTimeFrame& key);
    static QString subscribeMessage(const QString& streamName);

    const BinanceUserDataStream* userDataStream() const { return userData_.get(); }

private:
    void storeOrders(const std::vector<OrderPtr>& orders);
    void endPolls();
    void watchOrder(const Order& order);
    std::shared_ptr<BrokerStreamSocket> openStream(const QString& path, std::optional<QString> subscribe,
                                                    std::function<void(const QString&)> onText, QString label);

    Links links_;
    std::shared_ptr<NoticeBoard> notices_;
    std::shared_ptr<StreamHealth> health_;
    std::unique_ptr<BinanceUserDataStream> userData_;
    // Orders last known open: order id -> symbol.
    std::map<QString, QString> openOrders_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Ends the polls of the current stream.
    std::shared_ptr<Cancellation> polls_;
    std::shared_ptr<int> pollsInFlight_ = std::make_shared<int>(0);
};

}  // namespace zt
