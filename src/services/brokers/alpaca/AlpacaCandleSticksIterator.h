#pragma once

#include "models/candles/CandleSticksIterator.h"
#include "services/brokers/settings/BrokersSettings.h"

#include <functional>
#include <memory>

namespace zt {

class HttpClient;

// The Alpaca history of one ticker and timeframe: the newest bar first, then pages of 200
// older bars, through the connector's authorised client while it is connected, otherwise
// through a plain client without credentials.
class AlpacaCandleSticksIterator final : public BaseCandleSticksIterator {
public:
    // The authorised client while connected, else none.
    using ClientSource = std::function<HttpClient*()>;
    using PlainClientFactory = std::function<std::shared_ptr<HttpClient>()>;

    AlpacaCandleSticksIterator(std::weak_ptr<ClientSource> connector, PlainClientFactory plainClient,
                               BrokersSettings settings, Ticker ticker, InstrumentTimeframe timeframe);

protected:
    // The limit the base iterator passes is not used: the first page asks one bar, later pages 200.
    QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) override;

private:
    std::weak_ptr<ClientSource> connector_;
    PlainClientFactory plainClient_;
    BrokersSettings settings_;
};

}  // namespace zt
