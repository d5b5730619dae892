/*
 * Shared groundwork of the broker connectors: the capabilities record, the hubs that hold candle
 * and ticker-statistics listeners, instrument lookup by ticker, and the placement of a new order
 * whose answer may be lost. Subclasses supply the instrument list and say whether it is loaded,
 * and findOrCreateInstrument reads both. placeOrder is static and keeps no state of its own: it
 * runs the send and look-up coroutines it is given against the given clock.
 */
#include "services/brokers/common/BrokerConnectorBase.h"

#include "core/log/LogService.h"
#include "core/system/Uuid.h"
#include "services/brokers/common/OrderOutcome.h"

#include <algorithm>

namespace zt {

BrokerConnectorBase::BrokerConnectorBase(bool supportPositions) : support_(supportPositions) {}

InstrumentPtr BrokerConnectorBase::findOrCreateInstrument(const Ticker& ticker) {
    InstrumentList& list = instrumentList();
    if (auto found = list.firstWhereOrNull([&](const InstrumentPtr& i) { return i->ticker() == ticker; }))
        return *found;
    // Before the load, the list is still being built, so the new instrument joins it and later
    // calls find it there.
    if (!instrumentsLoaded()) {
        InstrumentPtr instrument = newInstrument(ticker);
        list.add(instrument);
        return instrument;
    }
    // After the load, unlisted tickers are kept aside. Asking for the same ticker twice then
    // returns the same unavailable instrument rather than a second copy.
    const auto kept = std::find_if(unlisted_.begin(), unlisted_.end(),
                                   [&](const InstrumentPtr& i) { return i->ticker() == ticker; });
    if (kept != unlisted_.end()) return *kept;
    InstrumentPtr instrument = newInstrument(ticker);
    instrument->setAvailable(false);
    unlisted_.push_back(instrument);
    return instrument;
}

InstrumentPtr BrokerConnectorBase::newInstrument(const Ticker& ticker) {
    return std::make_shared<Instrument>(ticker);
}

StreamSubscription BrokerConnectorBase::subscribeToCandlesticksUpdates(const TickerWithTimeFrame& key,
                                                                       CandlesCallback callback) {
    return candles_.subscribe(key, std::move(callback));
}

void BrokerConnectorBase::unsubscribeToCandlesticksUpdates(const TickerWithTimeFrame& key,
                                                           StreamSubscription& subscription) {
    candles_.unsubscribe(key, subscription);
}

StreamSubscription BrokerConnectorBase::subscribeToTickerStatsUpdates(const InstrumentPtr& instrument,
                                                                      TickerStatsCallback callback) {
    return tickerStats_.subscribe(instrument, std::move(callback));
}

void BrokerConnectorBase::unsubscribeToTickerStatsUpdates(const InstrumentPtr& instrument,
                                                          StreamSubscription& subscription) {
    tickerStats_.unsubscribe(instrument, subscription);
}

QString BrokerConnectorBase::newClientOrderId() {
    // The dashes of the version 4 UUID are removed, leaving its 32 hexadecimal digits.
    return Uuid::v4().remove(QLatin1Char('-'));
}

QCoro::Task<> BrokerConnectorBase::placeOrder(std::shared_ptr<Clock> clock, QString clientOrderId,
                                              std::function<QCoro::Task<>()> send,
                                              std::function<QCoro::Task<bool>(QString clientOrderId)> lookup) {
    // The failure is captured and handled after the try block because a coroutine cannot co_await
    // inside a catch handler, and the look-ups below await.
    std::exception_ptr failure;
    try {
        QCoro::Task<> sending = send();
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Any error that is not an unknown outcome, such as a refusal, reaches the caller unchanged.
    if (!isOutcomeUnknown(failure)) std::rethrow_exception(failure);
    // Errors' texts are not logged here: a failed request's text may hold its signed address.
    LogService::error(QStringLiteral("No clear answer to the new order ") + clientOrderId +
                      QStringLiteral("; looking it up"));
    if (!lookup || clientOrderId.isEmpty()) throw OrderStatusUnknownError();
    // The pauses add up, so the look-ups run 1, 3, 6 and 10 seconds after the failed send.
    for (std::size_t attempt = 0; attempt < lookupDelays.size(); ++attempt) {
        co_await clock->sleep(lookupDelays[attempt]);
        bool found = false;
        try {
            QCoro::Task<bool> looking = lookup(clientOrderId);
            found = co_await std::move(looking);
        } catch (const std::exception&) {
            LogService::error(QStringLiteral("Looking up the order ") + clientOrderId + QStringLiteral(" failed"));
        }
        if (found) co_return;
    }
    // After the last miss the caller gets OrderStatusUnknownError, and the order may or may not
    // exist at the exchange.
    throw OrderStatusUnknownError();
}

}  // namespace zt
