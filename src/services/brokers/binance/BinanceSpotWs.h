#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "models/trading_context/UserTradingContext.h"
#include "services/brokers/Notifier.h"
#include "services/brokers/binance/BinanceRestApi.h"
#include "services/brokers/binance/BinanceSpotApi.h"
#include "services/brokers/common/BrokerStreamSocket.h"

namespace zt {

// The exchange's WebSocket traffic: one market stream per live subscription key (klines and
// 24-hour tickers, opened when the key's channel is created and closed with it), and the user
// data stream of the signed-in account, whose execution reports are merged into the user
// trading context and whose account events update the held balances.
class BinanceSpotWs : public BinanceRestApi {
public:
    static constexpr std::chrono::minutes keepAlivePeriod{30};

    struct Links {
        BinanceSpotApi& spotApi;
        TickerStatsNotifier& tickerStats;
        CandlesNotifier& candles;
        // The stored orders; none: execution reports are not kept.
        std::function<UserTradingContext*()> tradingContext;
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

    QCoro::Task<> startUserDataStream();
    QCoro::Task<> stopUserDataStream();
    // Keeps the listen key alive; when the exchange refuses, a new key and stream replace it.
    QCoro::Task<> keepAliveUserDataStream();
    void handleUserDataStreamMessage(const QString& text);

    // Where lost streams are told; none: only logged.
    void setNotices(std::shared_ptr<NoticeBoard> notices) { notices_ = std::move(notices); }
    // "Binance: live data lost; reconnecting"
    static QString lostNotice();

    // "ethusdt@kline_15m"
    static QString klineStreamName(const TickerWithTimeFrame& key);
    static QString subscribeMessage(const QString& streamName);

    const std::shared_ptr<BrokerStreamSocket>& userDataSocket() const { return userDataSocket_; }

private:
    QCoro::Task<> createUserDataStream();
    void openUserDataSocket();
    void armKeepAlive();
    std::shared_ptr<BrokerStreamSocket> openStream(const QString& path, std::optional<QString> subscribe,
                                                    std::function<void(const QString&)> onText, QString label);

    Links links_;
    std::shared_ptr<NoticeBoard> notices_;
    std::optional<QString> listenKey_;
    std::shared_ptr<BrokerStreamSocket> userDataSocket_;
    std::unique_ptr<ClockTimer> keepAliveTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zt
