#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "services/brokers/BrokerConnector.h"
#include "services/brokers/binance/BinanceOrderParams.h"
#include "services/brokers/binance/BinanceRestApi.h"

namespace zt {

// The exchange's spot side as the connector uses it: the instrument list it owns, orders and
// the account. Every trading call is a signed request.
class BinanceSpotApi : public BinanceRestApi {
public:
    static constexpr const char* exchangeInfoPath = "/api/v3/exchangeInfo";
    static constexpr const char* openOrdersPath = "/api/v3/openOrders";
    static constexpr const char* accountPath = "/api/v3/account";

    using BinanceRestApi::BinanceRestApi;

    // Created empty with the object; instruments are appended and updated, never removed.
    const InstrumentListPtr& instruments() const { return instruments_; }

    // Loads the spot symbols in trading into the list under one notification lock.
    QCoro::Task<InstrumentListPtr> fetchTickers();
    // The list's instrument of that ticker, or a new empty one appended.
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker);
    // The list's instrument of that ticker / symbol, or none.
    InstrumentPtr findByTicker(const Ticker& ticker) const;
    InstrumentPtr findBySymbol(const QString& symbol) const;

    static constexpr const char* orderListPath = "/api/v3/orderList";

    // Sends the order once; completes when the exchange has accepted it.
    QCoro::Task<> sendOrder(BinanceOrderCall call);
    // Whether the exchange knows the call's order (or order list) of that client order id.
    QCoro::Task<bool> findOrder(BinanceOrderCall call, QString clientOrderId);
    QCoro::Task<> cancelOrder(OrderPtr order);
    // The open orders of every symbol in the list (others are skipped). A cancellation ends the
    // reads of this and of refreshBalances with HttpCancelledError.
    QCoro::Task<std::vector<OrderPtr>> fetchOpenOrders(std::shared_ptr<Cancellation> cancellation = nullptr);

    // The account, read at the first call; later calls give the same portfolio.
    QCoro::Task<Portfolio> getPortfolio();
    // Reads the account again into the held portfolio.
    QCoro::Task<> refreshBalances(std::shared_ptr<Cancellation> cancellation = nullptr);
    // Replaces the held balances of the given assets (a zero balance goes).
    void applyBalances(const std::vector<Balance>& balances);
    const std::optional<Portfolio>& portfolio() const { return portfolio_; }
    // refreshBalances, a failure only logged.
    QCoro::Task<> refreshBalancesLogged();

private:
    InstrumentListPtr instruments_ = std::make_shared<InstrumentList>();
    std::optional<Portfolio> portfolio_;
    // Gone with the API: a read still in flight then leaves its result alone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zt
