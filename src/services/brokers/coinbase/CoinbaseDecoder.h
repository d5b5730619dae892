#pragma once

#include "core/json/Json.h"
#include "core/math/BigFloat.h"
#include "models/candles/CandleStick.h"
#include "models/instruments/Instrument.h"
#include "models/order_requests/OrderRequest.h"
#include "models/orders/Order.h"
#include "models/orders/Transaction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zt {

// The exchange's JSON records turned into the trading model, and the order bodies it takes.
// Strict: a missing key or a value of another kind raises JsonFieldError naming the key.
class CoinbaseDecoder {
public:
    static constexpr const char* brokerId = "Coinbase";

    // How a log line names a record that could not be read: its id under key, never the whole
    // record (it holds balances and orders).
    static QString recordId(const Json& object, const char* key);

    // The instrument of a product; none when it is disabled or its trading is.
    static InstrumentPtr decodeProduct(const Json& product);
    // The rules of a product: the broker rule shared by every product and its own sizes.
    static FeaturesPtr tickerFeatures(const Json& product);

    // Writes a ticker's 24-hour volume, ask, bid, change fraction and last price into the
    // instrument's statistics; the reference price stays.
    static void decodeTicker(Instrument& instrument, const Json& ticker);
    static CandleStick decodeCandle(const Json& candle);

    // The order of the history; its fee, in the product's quote currency, is appended to fees
    // unless it is zero.
    static Order decodeOrder(const Instrument& instrument, const Json& order, std::vector<Transaction>& fees);
    // The value at the position of text in texts, else the default.
    template <typename T>
    static T select(const QStringList& texts, const std::vector<T>& values, const QString& text, T defaultValue) {
        const qsizetype at = texts.indexOf(text);
        return at >= 0 && at < static_cast<qsizetype>(values.size()) ? values[static_cast<size_t>(at)] : defaultValue;
    }

    // The transactions of one completed deposit or withdrawal item and its fee; none for an item
    // that is not completed.
    static std::vector<Transaction> decodeTransfer(const Json& item, bool deposit);

    // The body of a new order; none for a kind or time in force the exchange does not take.
    static std::optional<Json> orderBody(const OrderRequest& request, const QString& clientOrderId);
    // A plain decimal text of the number's shortest double form, never an exponent, a whole
    // value ending in ".0": 25.0, 0.5, 0.0000001.
    static QString decimalText(const BigFloat& value);
    static QString decimalText(double value);
};

}  // namespace zt
