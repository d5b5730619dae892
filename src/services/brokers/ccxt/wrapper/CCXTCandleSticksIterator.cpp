/*
 * Reads a symbol's candle history backward, one page at a time. windowOf maps each timeframe to
 * the library's name plus a calendar unit and multiplier. alignDateToTimeframe and
 * computeStartDate use only that unit and multiplier to bound a page on UTC boundaries.
 * fecthCandleSticks starts the JavaScript engine, fetches the range, copies the rows in reverse
 * order, and hands back a token just before the range.
 */
#include "services/brokers/ccxt/wrapper/CCXTCandleSticksIterator.h"

#include <QTimeZone>
#include <stdexcept>

#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"
#include "services/brokers/ccxt/wrapper/MarketManager.h"

namespace zt {

namespace {

// Seconds and milliseconds are dropped; any unit other than minute, hour or day truncates to the
// first of the month, for example 14:37:25 UTC by hour gives 14:00:00.
QDateTime startOfUnit(const QDateTime& date, DateTimeUnit unit) {
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    switch (unit) {
    case DateTimeUnit::minute:
        return QDateTime(day, QTime(time.hour(), time.minute()), Qt::UTC);
    case DateTimeUnit::hour:
        return QDateTime(day, QTime(time.hour(), 0), Qt::UTC);
    case DateTimeUnit::day:
        return QDateTime(day, QTime(0, 0), Qt::UTC);
    default:
        return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0), Qt::UTC);
    }
}

// Minutes and hours move by fixed seconds, while days and months move by calendar steps.
QDateTime addUnits(const QDateTime& date, DateTimeUnit unit, qint64 n) {
    switch (unit) {
    case DateTimeUnit::minute:
        return date.addSecs(n * 60);
    case DateTimeUnit::hour:
        return date.addSecs(n * 3600);
    case DateTimeUnit::day:
        return date.addDays(n);
    default:
        return date.addMonths(static_cast<int>(n));
    }
}

}  // namespace

CCXTCandleSticksIterator::Window CCXTCandleSticksIterator::windowOf(InstrumentTimeframe timeframe) {
    using T = InstrumentTimeframe;
    using U = DateTimeUnit;
    switch (timeframe) {
    case T::m1: return {QStringLiteral("1m"), U::minute, 1};
    case T::m3: return {QStringLiteral("3m"), U::minute, 3};
    case T::m5: return {QStringLiteral("5m"), U::minute, 5};
    case T::m15: return {QStringLiteral("15m"), U::minute, 15};
    case T::m30: return {QStringLiteral("30m"), U::minute, 30};
    case T::h1: return {QStringLiteral("1h"), U::hour, 1};
    case T::h2: return {QStringLiteral("2h"), U::hour, 2};
    case T::h4: return {QStringLiteral("4h"), U::hour, 4};
    case T::h6: return {QStringLiteral("6h"), U::hour, 6};
    case T::h8: return {QStringLiteral("8h"), U::hour, 8};
    case T::d1: return {QStringLiteral("1d"), U::day, 1};
    case T::d3: return {QStringLiteral("3d"), U::day, 3};
    // A week is seven units of a day, so its page bounds fall on UTC day starts, not on week
    // starts.
    case T::w1: return {QStringLiteral("1w"), U::day, 7};
    case T::M1: return {QStringLiteral("1M"), U::month, 1};
    default:
        throw std::invalid_argument("Unsupported timeframe: " + enumInfoOf<InstrumentTimeframe>().text(timeframe));
    }
}

QDateTime CCXTCandleSticksIterator::alignDateToTimeframe(const QDateTime& date, InstrumentTimeframe timeframe) {
    const DateTimeUnit unit = windowOf(timeframe).unit;
    // Only the unit is used, not the multiplier: 14:37 in an h4 frame gives 14:59:59.999 UTC, the
    // start of the next hour minus one millisecond.
    return addUnits(startOfUnit(date, unit), unit, 1).addMSecs(-1);
}

QDateTime CCXTCandleSticksIterator::computeStartDate(const QDateTime& end, InstrumentTimeframe timeframe) {
    const Window window = windowOf(timeframe);
    // For h4 the page reaches 4 x 200 + 1 = 801 hours back, then truncates: an end of 14:59:59.999
    // gives a start 801 hours earlier, at 05:00:00.000 UTC.
    return startOfUnit(addUnits(end.toUTC(), window.unit, -(200LL * window.multiplier + 1)), window.unit);
}

CCXTCandleSticksIterator::CCXTCandleSticksIterator(QString connector, Ticker ticker, InstrumentTimeframe timeframe,
                                                   std::shared_ptr<CCXTWrapper> wrapper)
    : BaseCandleSticksIterator(std::move(connector), std::move(ticker), timeframe), wrapper_(std::move(wrapper)) {}

QCoro::Task<BaseApiResponse> CCXTCandleSticksIterator::fecthCandleSticks(int, std::optional<CandlePageToken> token) {
    const Window window = windowOf(timeframe());
    // A qint64 token continues from the previous page; no token, or a token of another kind,
    // starts at the end of the current unit by the wrapper's clock.
    const QDateTime end = token && std::holds_alternative<qint64>(*token)
                              ? QDateTime::fromMSecsSinceEpoch(std::get<qint64>(*token), Qt::UTC)
                              : alignDateToTimeframe(wrapper_->clock().now(), timeframe());
    const QDateTime start = computeStartDate(end, timeframe());
    // The engine is started here because history can be read before any connection has started it.
    co_await wrapper_->initializeJSEngine();
    const std::vector<CCXTPrice> prices =
        co_await wrapper_->markets().fetchOHLCV(ticker().symbol, window.name, start, end, rowLimit);
    BaseApiResponse page;
    page.bars.reserve(prices.size());
    // Rows are copied in reverse of the order the fetch returns them, with the last bar field left
    // empty.
    for (auto it = prices.rbegin(); it != prices.rend(); ++it)
        page.bars.push_back(CandleStick{it->time.toMSecsSinceEpoch(), false, it->open, it->close, it->high, it->low,
                                        std::nullopt});
    // Any non-empty page continues, even a short one; the next page ends one millisecond before
    // this start, so pages never overlap.
    if (page.bars.empty()) page.nextPageToken = integerEndMarker;
    else page.nextPageToken = start.toMSecsSinceEpoch() - 1;
    co_return page;
}

}  // namespace zt
