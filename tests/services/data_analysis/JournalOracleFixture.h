/*
 * Builds a reproducible random trading account, writes it as the JSON the Python reference reads,
 * and serves it to DataAnalysisService as a data source. random() draws everything from one seeded
 * generator, so a given Sizes always yields the same account. toOracleJson() then writes those
 * same orders and transactions with decimals as text. JournalOracleSources keeps a reference to
 * the data it was built from, so the data must outlive it, and it answers every request at once
 * from shared lists.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "services/data_analysis/DataAnalysisSources.h"

namespace zt::test {

// A random account for comparing the analysis with the Python oracle (tests/tools/
// journal_oracle.py): orders of both sides with partial fills, cancelled and quote-only ones,
// transactions of every kind, and quote assets converted at rates other than 1.
struct JournalOracleData {
    // The fixed moment the account ends at. Every random order and transaction time falls in
    // [nowMs − span, nowMs).
    qint64 nowMs = 1'700'000'000'000;
    QHash<QString, double> rates;  // into EUR
    std::vector<OrderPtr> orders;  // ascending update time
    std::vector<Transaction> transactions;

    struct Sizes {
        // With the defaults there are 2000 orders and 5 kinds × 300 = 1500 random transactions,
        // plus one trade transaction, 1501 in all.
        int orders = 2000;
        int symbols = 20;
        int transactionsPerKind = 300;
        qint64 spanDays = 365;
        unsigned seed = 59;
        bool someUnfilled = true;  // cancelled and partly filled orders among them
    };

    static JournalOracleData random(const Sizes& sizes) {
        JournalOracleData data;
        data.rates = {{"EUR", 1.0}, {"USD", 0.9}, {"USDT", 0.8993}};
        const QStringList quotes = {"USD", "USDT", "EUR"};
        // Every draw below comes from this generator in a fixed order. Adding, removing or
        // reordering a draw changes the whole account for the same seed.
        std::mt19937_64 random(sizes.seed);
        auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
        // Gives 0 to count − 1 from one raw draw; count must be positive.
        auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
        const qint64 spanMs = sizes.spanDays * 86'400'000;
        const qint64 startMs = data.nowMs - spanMs;
        std::vector<qint64> times(static_cast<std::size_t>(sizes.orders));
        for (qint64& time : times) time = startMs + static_cast<qint64>(random() % static_cast<quint64>(spanMs));
        // Sorted before being handed out in turn, which keeps the orders in ascending update time.
        std::sort(times.begin(), times.end());
        for (int i = 0; i < sizes.orders; ++i) {
            const int symbol = pick(sizes.symbols);
            OrderData order;
            order.ticker.brokerId = "fake";
            order.ticker.symbol = QStringLiteral("SYM%1").arg(symbol);
            // Symbols share a quote asset by number: SYM0 and SYM3 quote in USD, SYM1 in USDT,
            // SYM2 in EUR.
            order.ticker.quoteAsset = quotes[symbol % quotes.size()];
            order.side = pick(2) == 0 ? OrderSide::buy : OrderSide::sell;
            // One draw in 20 gives cancelled, one gives partially filled, and the other 18 give
            // filled. Without someUnfilled no draw is made here and every order is filled.
            const int state = sizes.someUnfilled ? pick(20) : 2;
            order.status = state == 0 ? OrderStatus::canceled : state == 1 ? OrderStatus::partially_filled
                                                                          : OrderStatus::filled;
            const double price = uniform(10, 1000);
            const double qty = uniform(0.001, 10);
            // The price is rounded to 2 decimals and the quantity to 3 before parsing, so the
            // quote amount is an exact product with at most 5 decimals; e.g. 123.45 × 2.500 =
            // 308.625.
            order.filledAvgPrice = BigFloat::parse(QString::number(price, 'f', 2).toStdString());
            const BigFloat base = BigFloat::parse(QString::number(qty, 'f', 3).toStdString());
            order.filledQuoteQty = base * order.filledAvgPrice;
            // One order in ten keeps its quote amount but has a zero base quantity, making it
            // quote-only.
            order.filledBaseQty = pick(10) == 0 ? BigFloat::zero() : base;
            order.updatedTime = QDateTime::fromMSecsSinceEpoch(times[static_cast<std::size_t>(i)]);
            order.createdTime = order.updatedTime;
            data.orders.push_back(std::make_shared<const Order>(std::move(order)));
        }
        const TransactionType kinds[] = {TransactionType::feeOrCommission, TransactionType::deposit,
                                         TransactionType::withdrawal, TransactionType::dividend,
                                         TransactionType::exchange};
        for (TransactionType kind : kinds)
            for (int i = 0; i < sizes.transactionsPerKind; ++i) {
                double amount = uniform(0.01, 5000);
                // Fees and withdrawals are always negative, deposits and dividends always
                // positive, and exchanges take either sign with even odds.
                if (kind == TransactionType::feeOrCommission || kind == TransactionType::withdrawal) amount = -amount;
                if (kind == TransactionType::exchange && pick(2) == 0) amount = -amount;
                // Drawn in this order: the time, the symbol, the currency.
                Transaction transaction;
                transaction.type = kind;
                transaction.datetime = QDateTime::fromMSecsSinceEpoch(
                    startMs + static_cast<qint64>(random() % static_cast<quint64>(spanMs)));
                transaction.symbol = QStringLiteral("SYM%1").arg(pick(sizes.symbols));
                transaction.amount = BigFloat::parse(QString::number(amount, 'f', 2).toStdString());
                transaction.amountCurrency = quotes[pick(3)];
                data.transactions.push_back(std::move(transaction));
            }
        // One trade-type transaction goes last, after every random one. It has amount 1 and no
        // time, symbol or currency set.
        Transaction trade;
        trade.type = TransactionType::trade;
        trade.amount = BigFloat::num(1);
        data.transactions.push_back(std::move(trade));
        return data;
    }

    // Written with six places through a double. The drawn order and transaction values have at
    // most five decimals, so six places keep all of them.
    static std::string decimalText(const BigFloat& value) { return QString::number(value.toDouble(), 'f', 6).toStdString(); }

    // The fixture as the oracle reads it; periods and chart are added by the caller.
    nlohmann::json toOracleJson() const {
        nlohmann::json rateTable = nlohmann::json::object();
        for (auto it = rates.begin(); it != rates.end(); ++it) rateTable[it.key().toStdString()] = it.value();
        nlohmann::json orderList = nlohmann::json::array();
        for (const OrderPtr& order : orders)
            orderList.push_back({{"symbol", order->ticker().symbol.toStdString()},
                                 {"side", order->side() == OrderSide::buy ? "buy" : "sell"},
                                 {"status", order->status() == OrderStatus::filled ? "filled" : "other"},
                                 {"base", decimalText(order->filledBaseQty())},
                                 {"quote", decimalText(order->filledQuoteQty())},
                                 {"price", decimalText(order->filledAvgPrice())},
                                 {"updated", order->updatedTime().toMSecsSinceEpoch()},
                                 {"quoteAsset", order->ticker().quoteAsset.toStdString()}});
        nlohmann::json transactionList = nlohmann::json::array();
        for (const Transaction& transaction : transactions)
            transactionList.push_back({{"type", enumName(transaction.type)},
                                       {"time", transaction.datetime.toMSecsSinceEpoch()},
                                       {"symbol", transaction.symbol.toStdString()},
                                       {"amount", decimalText(transaction.amount)},
                                       {"currency", transaction.amountCurrency.toStdString()}});
        // Times go out as epoch milliseconds and amounts as strings from decimalText.
        return {{"now", nowMs}, {"rates", rateTable}, {"orders", orderList}, {"transactions", transactionList}};
    }
};

// The data's account, answering at once.
class JournalOracleSources final : public DataAnalysisSources {
public:
    // The lists are shared as the broker service shares its last fetched ones.
    explicit JournalOracleSources(const JournalOracleData& data)
        : data_(data),
          orders_(std::make_shared<const std::vector<OrderPtr>>(data.orders)),
          transactions_(std::make_shared<const std::vector<Transaction>>(data.transactions)) {
        // The one currency this source knows: findCurrency gives it for every code, and
        // userCurrency names it.
        eur_->code = "EUR";
        eur_->symbol = "€";
    }
    QString userCurrency() const override { return "EUR"; }
    std::shared_ptr<const CurrencyAsset> findCurrency(const QString&) const override { return eur_; }
    bool connected() const override { return true; }
    // Returns the same shared list on every call; it was copied from the data once, at
    // construction.
    std::shared_ptr<const std::vector<OrderPtr>> orders() const override { return orders_; }
    std::vector<PositionPtr> positions() const override { return {}; }
    // Returns without suspending, so nothing here waits on a clock or an event loop.
    QCoro::Task<std::shared_ptr<const std::vector<Transaction>>> transactions() override { co_return transactions_; }
    // The target asset is ignored: every rate is the source asset's value into EUR, and an asset
    // not in the table converts at 1.
    double rate(const QString& from, const QString&) override { return data_.rates.value(from, 1.0); }

private:
    // A reference, not a copy, so the JournalOracleData passed in must outlive this source.
    const JournalOracleData& data_;
    std::shared_ptr<const std::vector<OrderPtr>> orders_;
    std::shared_ptr<const std::vector<Transaction>> transactions_;
    std::shared_ptr<CurrencyAsset> eur_ = std::make_shared<CurrencyAsset>();
};

}  // namespace zt::test
