#pragma once

#include "core/json/Json.h"
#include "models/candles/CandleSticksIterator.h"
#include "models/instruments/Instrument.h"
#include "models/portfolios/Portfolio.h"

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zt {

class HttpClient;

// The Alpaca REST calls and decoders of accounts, assets and historical bars.
class AlpacaRESTApi {
public:
    static constexpr const char* brokerId = "Alpaca";
    static const QString failedToGetAccountMessage;  // "Failed to get account"
    static const QString unableToRetrieveBarsMessage;  // "Unable to retreive the bars"
    // The "start" of every bars request: the epoch's local date at the broker's fixed offset.
    static const QString barsStart;  // "1970-01-01T00:00:00-05:00"

    // GET <tradingBase>v2/account; a status other than 200 raises "Failed to get account".
    static QCoro::Task<Portfolio> getUserAccount(HttpClient& client, QString tradingBase);
    // "Paper (PA...)" for an account number beginning with "PA", else "Live account (...)".
    static Portfolio decodeUserAccount(const Json& account);

    // The ticker of an active, tradable asset; none otherwise. Raises on a malformed field.
    static std::optional<Ticker> decodeTicker(const Json& asset);
    // false for an untradable asset; else replaces the instrument's trading rules.
    static bool analyzeInstrument(Instrument& instrument, const Json& asset);
    static TickerMarket translateInstrumentCategory(const QString& assetClass);

    // One page of bars, newest first: the newest bar alone without a token, 200 older bars with one.
    // A cancellation ends the request with HttpCancelledError.
    static QCoro::Task<BaseApiResponse> fecthCandleSticks(HttpClient& client, QString dataUrl, Ticker ticker,
                                                          InstrumentTimeframe timeframe,
                                                          std::optional<QString> pageToken,
                                                          std::shared_ptr<Cancellation> cancellation = nullptr);
    // The bars request's address (exposed for the paging rules).
    static QUrl barsUrl(const QString& dataUrl, const Ticker& ticker, InstrumentTimeframe timeframe,
                        const std::optional<QString>& pageToken);
    static BaseApiResponse decodeBarsPage(const Json& reply, const Ticker& ticker);
    static CandleStick decodeCandle(const Json& bar);
    // "1Min" ... "1Month".
    static QString timeframeText(InstrumentTimeframe timeframe);
};

}  // namespace zt
