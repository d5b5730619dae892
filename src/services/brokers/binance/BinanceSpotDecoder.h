#pragma once

#include <vector>

#include "core/json/Json.h"
#include "models/candles/CandleStick.h"
#include "models/instruments/Instrument.h"
#include "models/instruments/InstrumentStats.h"
#include "models/orders/Order.h"
#include "models/portfolios/Portfolio.h"

namespace zt {

// The exchange's REST records as model objects. Each raises JsonFieldError on a record
// that lacks a key or holds a value of the wrong form; the error names the record by its id
// (order id, asset) and the field, never its content.
class BinanceSpotDecoder {
public:
    static constexpr const char* portfolioName = "Default account";
    static constexpr const char* portfolioId = "0000";

    // One kline array: open time, then open, high, low, close, volume as decimal texts.
    static CandleStick decodeCandleStick(const Json& array);
    // An order record of /api/v3/order, /api/v3/openOrders and the order history.
    static Order decodeOrder(const Json& record, const Instrument& instrument);
    // The account record: its non-empty balances under "Default account".
    static Portfolio decodePortfolio(const Json& record, bool sandbox);
    // The balances of an account record, without those whose amounts are both 0.
    static std::vector<Balance> decodeBalances(const Json& record);

private:
    static Order decodeOrderRecord(const Json& record, const Instrument& instrument);
};

// The records of the streams.
class BinanceSpotEventDecoder {
public:
    // A 24-hour ticker event into the instrument's statistics.
    static void decodeTickerStatsFromEvent(const Json& event, InstrumentStats& stats);
    // An execution report of the user data stream.
    static Order decodeOrder(const Json& event, const Instrument& instrument);
    // The "k" object of a kline event.
    static CandleStick decodeCandleStickFromEvent(const Json& kline);
    // The balances of an "outboundAccountPosition" event ("B": asset "a", free "f", locked "l"),
    // zero balances included so that they can replace the held ones.
    static std::vector<Balance> decodeAccountPosition(const Json& event);

private:
    static Order decodeReport(const Json& event, const Instrument& instrument);
};

}  // namespace zt
