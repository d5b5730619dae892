#pragma once

#include <QDateTime>
#include <memory>
#include <optional>

#include "models/candles/CandleSticksIterator.h"

namespace zt {

class CCXTWrapper;

// The candle history of one symbol through the exchange library, page by page: each page asks
// for the 200 bars (and one more unit) before its end, 204 rows at most, on UTC boundaries. The
// token of the next page is the millisecond before this page's start; an empty page ends the
// history.
class CCXTCandleSticksIterator final : public BaseCandleSticksIterator {
public:
    static constexpr int rowLimit = 204;

    // What the library is asked for a timeframe: its name, unit and multiplier.
    struct Window {
        QString name;
        DateTimeUnit unit;
        int multiplier;
    };
    // Raises std::invalid_argument "Unsupported timeframe: ..." for h12.
    static Window windowOf(InstrumentTimeframe timeframe);
    // The last millisecond of the UTC minute, hour, day or month holding date.
    static QDateTime alignDateToTimeframe(const QDateTime& date, InstrumentTimeframe timeframe);
    // end minus 200 x multiplier + 1 units, moved back to the start of its UTC unit.
    static QDateTime computeStartDate(const QDateTime& end, InstrumentTimeframe timeframe);

    CCXTCandleSticksIterator(QString connector, Ticker ticker, InstrumentTimeframe timeframe,
                             std::shared_ptr<CCXTWrapper> wrapper);

protected:
    QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) override;

private:
    std::shared_ptr<CCXTWrapper> wrapper_;
};

}  // namespace zt
