#include "services/data_analysis/JournalCompiler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "core/json/JsonDates.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/data_analysis/EpochMsCache.h"
#include "services/data_analysis/JournalDecimal.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zt {

namespace {

constexpr std::uint32_t journalNoLot = UINT32_MAX;
// Open lots at once that an account's pairing is given room for before its pool grows.
constexpr std::size_t journalLotsReserved = 4096;

// An open lot: what remains of a filled order (its place in the order list) not yet closed by
// the other side; `next` is the symbol's next lot, or the next free place in the pool.
template <typename Number>
struct JournalLot {
    Number remaining;
    Number price;
    std::uint32_t order = 0;
    std::uint32_t next = journalNoLot;
};

// The open lots of every symbol in one list; a closed lot's place is taken by the next one.
template <typename Number>
class JournalLotPool {
public:
    JournalLotPool(AnalysisArena* arena, std::size_t room) : lots_(AnalysisArenaAllocator<JournalLot<Number>>(arena)) {
        lots_.reserve(room);
    }

    JournalLot<Number>& operator[](std::uint32_t place) { return lots_[place]; }
    std::uint32_t add(const JournalLot<Number>& lot) {
        std::uint32_t place = free_;
        if (place == journalNoLot) {
            place = static_cast<std::uint32_t>(lots_.size());
            lots_.push_back(lot);
        } else {
            free_ = lots_[place].next;
            lots_[place] = lot;
        }
        lots_[place].next = journalNoLot;
        return place;
    }
    void release(std::uint32_t place) {
        lots_[place].next = free_;
        free_ = place;
    }

private:
    AnalysisColumn<JournalLot<Number>> lots_;
    std::uint32_t free_ = journalNoLot;
};

// The open lots of one symbol, oldest first, all of one side.
struct JournalSymbolQueue {
    OrderSide side = OrderSide::buy;
    std::uint32_t head = journalNoLot;
    std::uint32_t tail = journalNoLot;
    // The rate of the last exit's quote asset, asked once per asset.
    QString quoteAsset;
    double rate = 0;
    bool rated = false;

    bool empty() const { return head == journalNoLot; }
    template <typename Number>
    void push(JournalLotPool<Number>& pool, const JournalLot<Number>& lot) {
        const std::uint32_t place = pool.add(lot);
        if (tail == journalNoLot) head = place;
        else pool[tail].next = place;
        tail = place;
    }
    template <typename Number>
    void popFront(JournalLotPool<Number>& pool) {
        const std::uint32_t place = head;
        head = pool[place].next;
        if (head == journalNoLot) tail = journalNoLot;
        pool.release(place);
    }
};

// A symbol's text as a key: a short hash of its characters, compared in full.
struct JournalSymbolHash {
    std::size_t operator()(const QString& symbol) const noexcept {
        std::uint64_t hash = 1469598103934665603ULL;
        const QChar* chars = symbol.constData();
        for (qsizetype i = 0, n = symbol.size(); i < n; ++i) hash = (hash ^ chars[i].unicode()) * 1099511628211ULL;
        return static_cast<std::size_t>(hash);
    }
};

struct JournalSymbolEqual {
    bool operator()(const QString& a, const QString& b) const noexcept {
        return a.size() == b.size() &&
               std::memcmp(a.constData(), b.constData(), static_cast<std::size_t>(a.size()) * sizeof(QChar)) == 0;
    }
};

// Asks for the pages of a column's first `count` places in one call: fresh memory then costs no
// fault per page. Best effort; the pages are written soon after.
template <typename Column>
void journalPrefault(const Column& column, std::size_t count) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    count = std::min(count, column.capacity());
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (count == 0 || page == 0 || (page & (page - 1)) != 0) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(column.data());
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + count * sizeof(typename Column::value_type)) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)column;
    (void)count;
#endif
}

// The filled base quantity, else quote ÷ price; read in place for an order without children.
// False for an order with neither a base quantity nor a price to read its quote amount with.
template <typename Number>
bool journalOrderQuantity(const Order& order, const Number& price, Number& quantity) {
    if (order.isParent()) {
        const BigFloat base = order.filledBaseQty();
        if (base > BigFloat::zero()) {
            quantity = Number::of(base);
            return true;
        }
        if (price.isZero()) return false;
        quantity = Number::quotient(Number::of(order.filledQuoteQty()), price);
        return true;
    }
    const OrderData& stored = order.data();
    quantity = Number::of(stored.filledBaseQty);
    if (quantity.isPositive()) return true;
    if (price.isZero()) return false;
    quantity = Number::quotient(Number::of(stored.filledQuoteQty), price);
    return true;
}

// Asks for the cache lines of the fields the pairing reads: the orders are large and apart, and
// reading them one after the other would wait for memory at every one.
void journalPrefetchOrder(const Order& order) {
    const OrderData& data = order.data();
    __builtin_prefetch(&data.ticker.symbol);
    __builtin_prefetch(&data.ticker.quoteAsset);
    __builtin_prefetch(&data.filledBaseQty);
    __builtin_prefetch(&data.filledQuoteQty);
    __builtin_prefetch(&data.filledAvgPrice);
    __builtin_prefetch(&data.status);
    __builtin_prefetch(&data.updatedTime);
    __builtin_prefetch(&data.stopLoss);
}

template <typename Number>
Number journalOrderPrice(const Order& order) {
    return Number::of(order.isParent() ? order.filledAvgPrice() : order.data().filledAvgPrice);
}

AnalysisDirection journalDirection(double difference) {
    return difference >= 0 ? AnalysisDirection::up : AnalysisDirection::down;
}

std::optional<AnalysisSpotType> journalSpotType(TransactionType type) {
    switch (type) {
        case TransactionType::feeOrCommission: return AnalysisSpotType::feeOrCommission;
        case TransactionType::deposit: return AnalysisSpotType::deposit;
        case TransactionType::withdrawal: return AnalysisSpotType::withdraw;
        case TransactionType::dividend: return AnalysisSpotType::dividend;
        case TransactionType::exchange: return AnalysisSpotType::exchange;
        case TransactionType::trade: return std::nullopt;
    }
    return std::nullopt;
}

// A transaction's spot before it joins the time line.
struct JournalEntry {
    qint64 time = 0;
    double value = 0;
    std::uint32_t source = 0;
    std::uint8_t kind = 0;

    bool operator<(const JournalEntry& other) const {
        return time != other.time ? time < other.time : source < other.source;
    }
};

// Orders the trades (after the opening spot) by time, stably, when they are not in order already.
void journalSortTrades(AnalysisTimeline& line) {
    if (std::is_sorted(line.times.begin() + 1, line.times.end())) return;
    std::vector<std::size_t> order(line.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin() + 1, order.end(),
                     [&](std::size_t a, std::size_t b) { return line.times[a] < line.times[b]; });
    auto permute = [&](auto& column) {
        auto sorted = column;
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = column[order[i]];
        column = std::move(sorted);
    };
    permute(line.times);
    permute(line.kinds);
    permute(line.sources);
    permute(line.values);
}

}  // namespace

void JournalSkippedFills::add(Kind& kind, const Order& order) {
    if (kind.count++ == 0) kind.first = order.orderId() + QStringLiteral(" of ") + order.ticker().symbol;
}

void JournalSkippedFills::log() const {
    const auto line = [](const Kind& kind, const char* what) {
        if (kind.count == 0) return;
        LogService::error(QStringLiteral("The journal skipped %1 filled order(s) %2 (the first: order %3)")
                              .arg(kind.count)
                              .arg(QLatin1String(what), kind.first),
                          QStringLiteral("journal analysis"));
    };
    line(empty, "without a readable quantity");
    line(beyondRange, "whose quantity or value is beyond the range of numbers");
}

double JournalCompiler::rateTo(const QString& from) {
    const QString& to = summary_.currency.code;
    auto cached = rates_.constFind(from);
    if (cached != rates_.constEnd()) return *cached;
    const double rate = sources_.rate(from, to);
    if (!std::isfinite(rate)) throw ServerException(QStringLiteral("Currency not found: %1 or %2").arg(from, to));
    rates_.insert(from, rate);
    return rate;
}

template <typename Number>
void JournalCompiler::pairOrders(AnalysisTimeline& line, JournalSkippedFills& skipped) {
    const std::vector<OrderPtr>& list = *line.orders;
    const std::size_t count = list.size();
    EpochMsCache& epoch = line.epoch;
    // The open lots, after the columns in the arena: their room is given back when the pairing ends
    // and serves the compiled columns next.
    JournalLotPool<Number> pool(line.arena.get(), std::min(count, journalLotsReserved));
    std::unordered_map<QString, JournalSymbolQueue, JournalSymbolHash, JournalSymbolEqual> queues;
    constexpr std::size_t ahead = 12;
    for (std::size_t k = 0; k < std::min(ahead, count); ++k) journalPrefetchOrder(*list[k]);
    for (std::uint32_t k = 0; k < count; ++k) {
        if (k + ahead < count) journalPrefetchOrder(*list[k + ahead]);
        // The symbol's characters, once its order's fields have come.
        if (k + ahead / 2 < count) __builtin_prefetch(list[k + ahead / 2]->data().ticker.symbol.constData());
        const Order& order = *list[k];
        if (order.status() != OrderStatus::filled) continue;
        const Number price = journalOrderPrice<Number>(order);
        Number quantity;
        if (!journalOrderQuantity(order, price, quantity) || !quantity.isPositive()) {
            skipped.add(skipped.empty, order);
            continue;
        }
        // Its value must be a number for the figures built on it (P&L, equity, risk) to be.
        if (!Number::productFitsDouble(quantity, price)) {
            skipped.add(skipped.beyondRange, order);
            continue;
        }
        JournalSymbolQueue& queue = queues[order.ticker().symbol];
        const OrderSide side = order.side();
        if (queue.empty() || queue.side == side) {
            queue.side = side;
            queue.push(pool, {quantity, price, k});
            continue;
        }
        const QString& quoteAsset = order.ticker().quoteAsset;
        if (!queue.rated || queue.quoteAsset != quoteAsset) {
            queue.rate = rateTo(quoteAsset);
            queue.quoteAsset = quoteAsset;
            queue.rated = true;
        }
        const double rate = queue.rate;
        const qint64 timeMs = epoch.toMs(order.updatedTime());
        while (quantity.isPositive() && !queue.empty()) {
            JournalLot<Number>& lot = pool[queue.head];
            const Number matched = Number::min(quantity, lot.remaining);
            const Number move = side == OrderSide::sell ? price - lot.price : lot.price - price;
            AnalysisTradeRef trade{.entry = lot.order, .exit = k};
            int scale = 0;
            if (!matched.toFixed64(trade.matchedMantissa, scale) || scale > INT8_MAX) {
                trade.matchedMantissa = static_cast<std::int64_t>(line.bigQuantities.size());
                scale = -1;
                line.bigQuantities.push_back(matched.toBigFloat());
            }
            line.times.push_back(timeMs);
            line.kinds.push_back(static_cast<std::uint8_t>(AnalysisSpotType::trade));
            line.sources.push_back(static_cast<std::uint32_t>(line.trades.size()));
            line.values.push_back(Number::productToDouble(matched, move) * rate);
            line.trades.push_back(trade);
            line.tradeScales.push_back(static_cast<std::int8_t>(scale));
            lot.remaining = lot.remaining - matched;
            quantity = quantity - matched;
            if (!lot.remaining.isPositive()) queue.popFront(pool);
        }
        if (quantity.isPositive()) {
            queue.side = side;
            queue.push(pool, {quantity, price, k});
        }
    }
}

void JournalCompiler::prepareRealized(std::shared_ptr<const std::vector<OrderPtr>> orders) {
    auto line = std::make_shared<AnalysisTimeline>();
    if (orders) line->orders = std::move(orders);
    const std::vector<OrderPtr>& list = *line->orders;
    const std::size_t count = list.size();
    // Room for the transactions that join the trades later: address space that no page backs
    // until written, so that they are merged in place.
    const std::size_t room = 2 * count + 1;
    // One block for the columns: those of the spots, the trades', and the compiled totals'.
    line->arena->reserve(room * (sizeof(qint64) + sizeof(std::uint8_t) + sizeof(std::uint32_t) + 4 * sizeof(double)) +
                         count * (sizeof(AnalysisTradeRef) + sizeof(std::int8_t)) +
                         std::min(count, journalLotsReserved) * sizeof(JournalLot<JournalExactDecimal>) + 16 * 64);
    line->times.reserve(room);
    line->kinds.reserve(room);
    line->sources.reserve(room);
    line->values.reserve(room);
    line->trades.reserve(count);
    line->tradeScales.reserve(count);
    // About one trade per order: their places are written next.
    journalPrefault(line->times, count + 1);
    journalPrefault(line->kinds, count + 1);
    journalPrefault(line->sources, count + 1);
    journalPrefault(line->values, count + 1);
    journalPrefault(line->trades, count);
    journalPrefault(line->tradeScales, count);
    EpochMsCache& epoch = line->epoch;
    line->times.push_back(epoch.toMs(JsonRead::smallestDateTime()));
    line->kinds.push_back(static_cast<std::uint8_t>(AnalysisSpotType::trade) | AnalysisTimeline::openingBit);
    line->sources.push_back(0);
    line->values.push_back(0);

    JournalSkippedFills skipped;
    try {
        pairOrders<JournalDecimal>(*line, skipped);
    } catch (const JournalDecimalOverflow&) {
        // Values beyond 128 bits: the pairing again, in BigFloat.
        line->truncate(1);
        skipped = {};
        pairOrders<JournalExactDecimal>(*line, skipped);
    }
    skipped.log();
    journalSortTrades(*line);
    summary_.setTimeline(std::move(line));
}

void JournalCompiler::prepareUnrealized(const std::vector<PositionPtr>& positions) {
    // A position without a price yet adds nothing.
    for (const PositionPtr& position : positions)
        if (const std::optional<BigFloat> pnl = position->PnL())
            summary_.unrealizedPnl += pnl->toDouble() * rateTo(position->ticker.quoteAsset);
}

void JournalCompiler::compile(std::shared_ptr<const std::vector<Transaction>> transactions, qint64 nowMs) {
    std::shared_ptr<AnalysisTimeline> timeline = summary_.timeline();
    if (!timeline) {
        prepareRealized(nullptr);
        timeline = summary_.timeline();
    }
    AnalysisTimeline& line = *timeline;

    // The transactions' times and rates first, which may fail on a currency: the time line is
    // untouched then. The rates are cached from here on.
    const std::vector<Transaction>& list = *transactions;
    AnalysisColumn<JournalEntry> entries = line.column<JournalEntry>();
    entries.reserve(list.size());
    EpochMsCache& epoch = line.epoch;
    bool tradeLogged = false;
    for (std::uint32_t k = 0; k < list.size(); ++k) {
        const Transaction& transaction = list[k];
        const std::optional<AnalysisSpotType> type = journalSpotType(transaction.type);
        if (!type) {
            if (!tradeLogged)
                LogService::error(QStringLiteral("Transactions of type trade are not analysed"),
                                  QStringLiteral("journal analysis"));
            tradeLogged = true;
            continue;
        }
        const double rate = rateTo(transaction.amountCurrency);
        entries.push_back({epoch.toMs(transaction.datetime), JournalDecimal::toDouble(transaction.amount) * rate, k,
                           static_cast<std::uint8_t>(*type)});
    }
    // By time, then by place in the list: the order a stable sort gives.
    if (!std::is_sorted(entries.begin(), entries.end()))
        std::sort(entries.begin(), entries.end());

    // Merged from the back, in place: a transaction goes after the trades of its instant.
    line.transactions = std::move(transactions);
    std::size_t from = line.size();
    std::size_t pending = entries.size();
    const std::size_t total = from + pending;
    line.times.reserve(total);
    line.kinds.reserve(total);
    line.sources.reserve(total);
    line.values.reserve(total);
    journalPrefault(line.times, total);
    journalPrefault(line.kinds, total);
    journalPrefault(line.sources, total);
    journalPrefault(line.values, total);
    line.times.resize(total);
    line.kinds.resize(total);
    line.sources.resize(total);
    line.values.resize(total);
    for (std::size_t at = total; pending > 0;) {
        --at;
        if (from > 0 && line.times[from - 1] > entries[pending - 1].time) {
            --from;
            line.times[at] = line.times[from];
            line.kinds[at] = line.kinds[from];
            line.sources[at] = line.sources[from];
            line.values[at] = line.values[from];
        } else {
            const JournalEntry& entry = entries[--pending];
            line.times[at] = entry.time;
            line.kinds[at] = entry.kind;
            line.sources[at] = entry.source;
            line.values[at] = entry.value;
        }
    }
    walkTotals(line, nowMs - 24LL * 3600 * 1000);
    // The spots made so far, if any, were made before these changes.
    summary_.setTimeline(std::move(timeline));
}

void JournalCompiler::walkTotals(AnalysisTimeline& line, qint64 cutoffMs) {
    double trades = 0, olderTrades = 0, olderWins = 0, realized = 0, olderRealized = 0;
    double equity = 0, olderEquity = 0, fees = 0, olderFees = 0;
    double cumulated = 0, peak = 0;
    int wins = 0, losses = 0;
    const std::size_t total = line.size();
    for (auto* column : {&line.equity, &line.drawdownAbsolute, &line.drawdownRelative}) {
        column->reserve(total);
        journalPrefault(*column, total);
    }
    line.equity.assign(total, 0);
    line.drawdownAbsolute.assign(total, 0);
    line.drawdownRelative.assign(total, 0);
    for (std::size_t i = 0; i < total; ++i) {
        if (!line.countedAt(i)) continue;
        const bool older = line.times[i] < cutoffMs;
        const double value = line.values[i];
        double pnl = 0;
        switch (line.typeAt(i)) {
            case AnalysisSpotType::trade: {
                pnl = value;
                const bool win = pnl >= 0;
                if (win) line.kinds[i] |= AnalysisTimeline::winBit;
                ++(win ? wins : losses);
                trades += 1;
                realized += pnl;
                equity += pnl;
                if (older) {
                    olderTrades += 1;
                    olderWins += win ? 1 : 0;
                    olderRealized += pnl;
                    olderEquity += pnl;
                }
                break;
            }
            case AnalysisSpotType::deposit:
            case AnalysisSpotType::withdraw:
            case AnalysisSpotType::exchange:
                equity += value;
                if (older) olderEquity += value;
                break;
            case AnalysisSpotType::feeOrCommission:
                fees += value;
                equity += value;
                if (older) {
                    olderFees += value;
                    olderEquity += value;
                }
                break;
            case AnalysisSpotType::dividend: break;
        }
        line.equity[i] = equity;
        cumulated += pnl;
        peak = std::max(peak, cumulated);
        line.drawdownAbsolute[i] = peak - cumulated;
        if (peak != 0) line.drawdownRelative[i] = (peak - cumulated) / peak;
    }
    summary_.wins = wins;
    summary_.losses = losses;
    // A ratio over no trades is not a number, which reads as down.
    auto ratio = [](double a, double b) { return b == 0 ? std::nan("") : a / b; };
    summary_.equityDirection = journalDirection(equity - olderEquity);
    summary_.realizedPnlDirection = journalDirection(realized - olderRealized);
    summary_.feesDirection = journalDirection(fees - olderFees);
    summary_.realizedPnlAvgDirection = journalDirection(ratio(realized, trades) - ratio(olderRealized, olderTrades));
    summary_.winRateDirection = journalDirection(ratio(wins, trades) - ratio(olderWins, olderTrades));
}

}  // namespace zt
