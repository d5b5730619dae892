/*
 * Reads the account's transfer and fee history over REST and turns every record into a Transaction
 * passed to the callback. Each fetch walks one or more endpoints in its own way: offset pages for
 * on-chain, numbered pages for fiat, a single window for conversions, id cursors for trades. Every
 * request goes through get, which waits out any block, spaces the fiat-orders endpoint by its
 * weight, and pauses requestPause after each reply. Mappers tag each record with its kind and id
 * so the cache can upsert it, and a record missing a required field raises an error naming that
 * field.
 */
#include "services/brokers/binance/background_engine/BinanceTransactionsApi.h"

#include "core/json/JsonRead.h"

namespace zt {

namespace {

using Type = TransactionType;

// False for any non-object, so the optional readers below give their defaults instead of failing.
bool has(const Json& record, const char* key) {
    return record.is_object() && record.contains(key);
}

// A time of a record: epoch ms, or a UTC text "yyyy-MM-dd HH:mm:ss" as the withdrawal history
// gives its times.
QDateTime timeAt(const Json& record, const char* key) {
    const JsonReply read(record);
    // A text time is parsed as UTC and returned in local time; a text that does not match the
    // pattern raises rather than yielding an invalid time.
    if (read.json().at(key).is_string()) {
        QDateTime time = QDateTime::fromString(read.text(key), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        time.setTimeSpec(Qt::UTC);
        if (!time.isValid()) throw JsonFieldError(std::string("Binance record: \"") + key + "\" is not a time");
        return time.toLocalTime();
    }
    // Any other value is read as an integer of milliseconds since the epoch.
    return QDateTime::fromMSecsSinceEpoch(read.integer(key));
}

// The time of the first key present, else the epoch.
QDateTime timeOf(const Json& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (has(record, key)) return timeAt(record, key);
    // When no key is present the record still maps, dated at the epoch itself rather than failing.
    return QDateTime::fromMSecsSinceEpoch(0);
}

BigFloat amountOr(const Json& record, const char* key) {
    // An absent amount counts as zero instead of failing the record.
    return has(record, key) ? JsonReply(record).decimal(key) : BigFloat::zero();
}

QString textOr(const Json& record, const char* key) {
    return has(record, key) ? JsonReply(record).text(key) : QString();
}

// A value as notes show it: a text as it is, anything else in its JSON form, "null" when absent.
QString note(const Json& record, const char* key) {
    // E.g. a status of 1 reads "1", a text status reads without quotes, and a missing key reads
    // null.
    if (!has(record, key)) return QStringLiteral("null");
    const Json& value = record.at(key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// The record's own id under a kind, when it has one: the transaction's identity in the cache.
std::optional<QString> sourceOf(const char* kind, const Json& record, const char* key) {
    if (!has(record, key)) return std::nullopt;
    const Json& value = record.at(key);
    // Only a text or integer id gives a source, e.g. kind "deposit" gives "deposit:" followed by
    // the id as text; any other id type gives none.
    if (!value.is_string() && !value.is_number_integer()) return std::nullopt;
    return QString::fromLatin1(kind) + QLatin1Char(':') + JsonReply(record).idText(key);
}

Transaction make(Type type, QDateTime time, BigFloat amount, QString currency, QString notes,
                 std::optional<QString> source, QString symbol = {}) {
    Transaction t;
    t.type = type;
    t.datetime = std::move(time);
    t.symbol = std::move(symbol);
    t.amount = std::move(amount);
    t.amountCurrency = std::move(currency);
    t.notes = std::move(notes);
    t.sourceId = std::move(source);
    return t;
}

QString msText(const QDateTime& time) {
    // Milliseconds since the epoch, rounded towards negative infinity.
    return QString::number(time.toMSecsSinceEpoch());
}

// The records of a page under the key; none when it is missing or null.
const Json& listIn(const Json& reply, const char* key) {
    // A function-local static, so the reference returned stays valid after the call.
    static const Json empty = Json::array();
    // Only a reply that is not an object raises here.
    if (!reply.is_object()) throw JsonFieldError("Binance reply is not an object");
    if (JsonReply(reply).optionalList(key).empty()) return empty;
    return reply.at(key);
}

// Maps one record; a record that lacks a key names it as the history's log shows it.
void mapRecord(const std::function<void(const Json&)>& map, const Json& record) {
    // Turns a missing-field error into a field error whose text carries the missing path.
    try {
        map(record);
    } catch (const JsonMissingField& e) {
        throw JsonFieldError("Binance record: \"" + e.path() + "\" is missing");
    }
}

}  // namespace

// Starts from empty broker settings and a server time of its own; requestPause is the rest taken
// after each reply.
BinanceTransactionsApi::BinanceTransactionsApi(std::shared_ptr<Clock> clock, std::chrono::milliseconds requestPause,
                                               Callback callback)
    : BinanceRestApi(std::make_shared<BinanceBrokerSettings>(), std::move(clock), std::make_shared<BinanceServerTime>()),
      requestPause_(requestPause),
      callback_(std::move(callback)) {}

QCoro::Task<> BinanceTransactionsApi::wait() {
    co_await clock()->sleep(requestPause_);
}

void BinanceTransactionsApi::addTransaction(const Transaction& transaction) {
    // With no callback the transaction is dropped.
    if (callback_) callback_(transaction);
}

std::chrono::milliseconds BinanceTransactionsApi::spacingOf(const QString& path) {
    // Only the fiat-orders path is spaced. With a weight W against a budget of L per minute, calls
    // are kept 60000·W/L ms apart (integer division), so that endpoint's own calls fit the
    // per-minute budget.
    if (path != QLatin1String(fiatOrdersPath)) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(60000 * fiatOrdersWeight / uidWeightPerMinute);
}

QCoro::Task<Json> BinanceTransactionsApi::get(QString path, Params params) {
    // Waits out whatever block the base class reports before sending.
    const std::chrono::milliseconds blocked = blockedFor();
    co_await clock()->sleep(blocked);
    // A heavy endpoint is paced by its weight rather than run into the limit.
    const std::chrono::milliseconds spacing = spacingOf(path);
    if (spacing.count() > 0) {
        const auto last = lastSentMs_.find(path);
        if (last != lastSentMs_.end()) {
            // The wait is what remains of the spacing since the last call on this path, e.g. a
            // spacing of 30 ms with the last call 10 ms ago sleeps 20 ms.
            const std::chrono::milliseconds wait(last->second + spacing.count() - clock()->nowMs());
            co_await clock()->sleep(wait);
        }
        // Stamped after the wait and kept per path, so fiat deposit and withdrawal pages share one
        // spacing.
        lastSentMs_[path] = clock()->nowMs();
    }
    // Called apart from its wait: GCC 12 mishandles copies of shared values (path, params) made
    // inside a co_await expression, and the reply comes back empty.
    auto reading = httpGet(path, params, true);
    const HttpResponse response = co_await std::move(reading);
    Json body = parseBody(response);
    // Every reply is followed by the request pause, including the last page of a walk.
    co_await wait();
    co_return body;
}

// Arguments of co_await calls are named first: GCC mishandles temporaries inside them.
QCoro::Task<> BinanceTransactionsApi::fetchDepositHistory(QDateTime start, QDateTime end) {
    const QString onChainPath = QString::fromLatin1(depositOnChainPath);
    const QString fiatPath = QString::fromLatin1(fiatOrdersPath);
    const QString fiatType = QString::fromLatin1("0");
    const Mapper onChain = [this](const Json& r) { mapDepositOnChain(r); };
    const Mapper fiat = [this](const Json& r) { mapFiatDeposit(r); };
    const Mapper convert = [this](const Json& r) { mapConvertDeposit(r); };
    // Deposits come from three sources in turn: on-chain, then fiat orders of type "0", then
    // conversions, where a conversion's received side counts as the deposit.
    co_await getOnChain(onChainPath, start, end, onChain);
    co_await getFiat(fiatPath, fiatType, start, end, fiat);
    co_await getConvert(start, end, convert);
}

QCoro::Task<> BinanceTransactionsApi::fetchWithdrawalHistory(QDateTime start, QDateTime end) {
    const QString onChainPath = QString::fromLatin1(withdrawalOnChainPath);
    const QString fiatPath = QString::fromLatin1(fiatOrdersPath);
    // Type "1" asks the fiat-orders endpoint for withdrawals; conversions here count their given
    // side.
    const QString fiatType = QString::fromLatin1("1");
    const Mapper onChain = [this](const Json& r) { mapWithdrawalOnChain(r); };
    const Mapper fiat = [this](const Json& r) { mapFiatWithdrawal(r); };
    const Mapper convert = [this](const Json& r) { mapConvertWithdrawal(r); };
    co_await getOnChain(onChainPath, start, end, onChain);
    co_await getFiat(fiatPath, fiatType, start, end, fiat);
    co_await getConvert(start, end, convert);
}

QCoro::Task<> BinanceTransactionsApi::fetchPayments(QDateTime start, QDateTime end, bool buys) {
    const QString path = QString::fromLatin1(fiatPaymentsPath);
    // Type "0" reads buys and "1" sales on the fiat payments endpoint; the same flag picks the
    // sign in the mapping.
    const QString type = QString::fromLatin1(buys ? "0" : "1");
    const Mapper map = [this, buys](const Json& r) { mapFiatPayment(r, buys); };
    co_await getFiat(path, type, start, end, map);
}

QCoro::Task<> BinanceTransactionsApi::getOnChain(QString path, QDateTime start, QDateTime end, Mapper map) {
    Json previous;
    // Offsets step by one page: with a page size of N, a full page at offset 0 is followed by a
    // request at offset N.
    for (int offset = 0;; offset += onChainPageSize) {
        const Params params{{QStringLiteral("limit"), QString::number(onChainPageSize)},
                            {QStringLiteral("offset"), QString::number(offset)},
                            {QStringLiteral("startTime"), msText(start)},
                            {QStringLiteral("endTime"), msText(end)}};
        const Json reply = co_await get(path, params);
        if (!reply.is_array()) throw JsonFieldError("Binance reply is not a list");
        // A page that repeats the last one: the exchange ignores the offset asked for.
        if (offset > 0 && reply == previous) co_return;
        for (const Json& record : reply) mapRecord(map, record);
        // A page shorter than the page size is the last one.
        if (reply.size() < std::size_t(onChainPageSize)) co_return;
        previous = reply;
    }
}

QCoro::Task<> BinanceTransactionsApi::getFiat(QString path, QString transactionType, QDateTime start, QDateTime end,
                                              Mapper map) {
    Json previous;
    // Pages are numbered from 1.
    for (int page = 1;; ++page) {
        const Params params{{QStringLiteral("transactionType"), transactionType},
                            {QStringLiteral("rows"), QString::number(fiatPageSize)},
                            {QStringLiteral("beginTime"), msText(start)},
                            {QStringLiteral("endTime"), msText(end)},
                            {QStringLiteral("page"), QString::number(page)}};
        const Json reply = co_await get(path, params);
        // Anything but "success" means nothing to read for this window.
        if (!reply.is_object() || reply.value("message", Json()) != Json("success")) co_return;
        // A missing or null data list reads as empty, which is shorter than a page and so ends the
        // walk below.
        const Json& records = listIn(reply, "data");
        // A page that repeats the last one: the exchange ignores the page asked for.
        if (page > 1 && records == previous) co_return;
        for (const Json& record : records) mapRecord(map, record);
        if (records.size() < std::size_t(fiatPageSize)) co_return;
        previous = records;
    }
}

QCoro::Task<> BinanceTransactionsApi::getConvert(QDateTime start, QDateTime end, Mapper map) {
    // One request of up to 1000 conversions for the window; no further page is asked.
    const Params params{{QStringLiteral("startTime"), msText(start)},
                        {QStringLiteral("endTime"), msText(end)},
                        {QStringLiteral("limit"), QStringLiteral("1000")}};
    const QString path = QString::fromLatin1(convertPath);
    const Json reply = co_await get(path, params);
    for (const Json& record : listIn(reply, "list")) mapRecord(map, record);
}

QCoro::Task<> BinanceTransactionsApi::fetchTradeFees(QString symbol) {
    // Starts without fromId; after the first full page it is added as the third parameter.
    Params params{{QStringLiteral("symbol"), symbol}, {QStringLiteral("limit"), QString::number(tradesPageSize)}};
    std::optional<qint64> fromId;
    const QString path = QString::fromLatin1(myTradesPath);
    for (;;) {
        const Json reply = co_await get(path, params);
        if (!reply.is_array()) throw JsonFieldError("Binance reply is not a list");
        if (reply.empty()) co_return;
        for (const Json& trade : reply) mapRecord([this](const Json& r) { mapTradeFee(r); }, trade);
        if (reply.size() < std::size_t(tradesPageSize)) co_return;
        // The cursor is the last trade's id plus one, e.g. a page ending at id 4711 asks next from
        // 4712.
        const qint64 next = JsonReply(reply.back()).integer("id") + 1;
        // The ids must move on, or the same page would come back for ever.
        if (fromId && next <= *fromId) co_return;
        fromId = next;
        // Appended only once, so index 2 is fromId after symbol and limit.
        if (params.size() < 3) params.append({QStringLiteral("fromId"), QString()});
        params[2].second = QString::number(next);
    }
}

void BinanceTransactionsApi::mapDepositOnChain(const Json& r) {
    const JsonReply read(r);
    // The time, amount and asset are read strictly, so a record lacking one fails through
    // mapRecord with that field named.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(read.integer("insertTime"));
    addTransaction(make(Type::deposit, time, read.decimal("amount"), read.text("asset"),
                        QStringLiteral("Deposit status: ") + note(r, "status"), sourceOf("deposit", r, "id")));
}

void BinanceTransactionsApi::mapWithdrawalOnChain(const Json& r) {
    // applyTime is preferred to successTime; a missing amount or asset becomes zero or empty.
    addTransaction(make(Type::withdrawal, timeOf(r, {"applyTime", "successTime"}), amountOr(r, "amount"),
                        textOr(r, "asset"), QStringLiteral("Withdrawal status: ") + note(r, "status"),
                        sourceOf("withdrawal", r, "id")));
}

void BinanceTransactionsApi::mapFiatDeposit(const Json& r) {
    // The currency is read strictly here, unlike the fiat withdrawal, so a record without it
    // fails.
    const QString currency = JsonReply(r).text("fiatCurrency");
    const auto source = sourceOf("fiat", r, "orderNo");
    addTransaction(make(Type::deposit, timeOf(r, {"createTime", "updateTime"}), amountOr(r, "amount"), currency,
                        QStringLiteral("Fiat deposit"), source));
    // The fee is a second transaction with the same source id, dated by the creation time only,
    // its notes showing the fee as the exchange gave it.
    addTransaction(make(Type::feeOrCommission, timeOf(r, {"createTime"}), amountOr(r, "totalFee"), currency,
                        QStringLiteral("Fiat deposit fee: ") + note(r, "totalFee"), source));
}

void BinanceTransactionsApi::mapFiatWithdrawal(const Json& r) {
    const QString currency = textOr(r, "fiatCurrency");
    const auto source = sourceOf("fiat", r, "orderNo");
    addTransaction(make(Type::withdrawal, timeOf(r, {"createTime", "updateTime"}), amountOr(r, "amount"), currency,
                        QStringLiteral("Fiat withdrawal"), source));
    addTransaction(make(Type::feeOrCommission, timeOf(r, {"createTime"}), amountOr(r, "totalFee"), currency,
                        QStringLiteral("Fiat withdrawal fee: ") + note(r, "totalFee"), source));
}

namespace {
QString convertText(const Json& r) {
    // E.g. "10 USDT to 0.0002 BTC"; a missing part reads null.
    return note(r, "fromAmount") + QLatin1Char(' ') + note(r, "fromAsset") + QStringLiteral(" to ") +
           note(r, "toAmount") + QLatin1Char(' ') + note(r, "toAsset");
}
}  // namespace

void BinanceTransactionsApi::mapConvertDeposit(const Json& r) {
    // As a deposit a conversion is its received side: toAmount in toAsset, with both sides spelled
    // out in the notes.
    addTransaction(make(Type::deposit, timeOf(r, {"createTime"}), amountOr(r, "toAmount"), textOr(r, "toAsset"),
                        QStringLiteral("Convert from ") + convertText(r), sourceOf("convert", r, "orderId")));
}

void BinanceTransactionsApi::mapConvertWithdrawal(const Json& r) {
    // As a withdrawal it is the given side: fromAmount in fromAsset.
    addTransaction(make(Type::withdrawal, timeOf(r, {"createTime"}), amountOr(r, "fromAmount"), textOr(r, "fromAsset"),
                        QStringLiteral("Convert withdrawal from ") + convertText(r), sourceOf("convert", r, "orderId")));
}

void BinanceTransactionsApi::mapFiatPayment(const Json& r, bool buy) {
    BigFloat amount = amountOr(r, "obtainAmount");
    // A sale is recorded as a negative amount, e.g. an obtainAmount of 0.5 becomes -0.5.
    if (!buy) amount = amount * BigFloat::num(-1);
    addTransaction(make(buy ? Type::deposit : Type::withdrawal, timeOf(r, {"createTime", "updateTime"}), amount,
                        textOr(r, "cryptoCurrency"),
                        buy ? QStringLiteral("Crypto deposit via fiat payment") : QStringLiteral("Crypto withdrawal via fiat sale"),
                        sourceOf("payment", r, "orderNo")));
}

void BinanceTransactionsApi::mapTradeFee(const Json& r) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(JsonReply(r).integer("time"));
    const QString symbol = textOr(r, "symbol");
    // Trade ids are unique per symbol only.
    std::optional<QString> source = sourceOf("trade", r, "id");
    // E.g. a BTCUSDT trade becomes "trade:" plus its id, then "@BTCUSDT".
    if (source) source = *source + QLatin1Char('@') + symbol;
    // The fee is booked under the trade's symbol, in the commission's own asset.
    addTransaction(make(Type::feeOrCommission, time, amountOr(r, "commission"), textOr(r, "commissionAsset"),
                        QStringLiteral("Trade fee for trade ID: ") + note(r, "id"), source, symbol));
}

}  // namespace zt
