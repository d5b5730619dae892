/*
 * Provides a fake DataAnalysisSources for service tests and a builder for filled orders.
 * FakeAnalysisSources answers from public fields that a test sets before it calls the service. Its
 * transactions() coroutine copies the list and the error on entry. When a delay is set, it then
 * suspends on the fake clock's sleep timer until the clock passes the delay or closeSession()
 * runs. A held request stays in waiting_ until it resumes, so heldRequests() tells a test how many
 * are still pending. journalOrder turns a spec of decimal strings and one millisecond time into an
 * immutable Order.
 */
#pragma once

#include <QHash>
#include <QString>
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/result/ServerException.h"
#include "services/data_analysis/DataAnalysisSources.h"
#include "support/FakeClock.h"

namespace zt::test {

// Orders, positions and transactions as a connected broker would give them; transactions can
// be held back until the fake clock moves on, or fail. Like a broker connection that closes,
// closeSession() fails every transactions request still held back, so none waits forever.
class FakeAnalysisSources final : public DataAnalysisSources {
public:
    // Registers USD and EUR under their codes. These are the keys findCurrency looks up after
    // trimming and upper-casing, so " usd" finds the USD asset.
    explicit FakeAnalysisSources(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {
        auto usd = std::make_shared<CurrencyAsset>();
        usd->code = QStringLiteral("USD");
        usd->symbol = QStringLiteral("$");
        auto eur = std::make_shared<CurrencyAsset>();
        eur->code = QStringLiteral("EUR");
        eur->symbol = QStringLiteral("€");
        currencies[usd->code] = usd;
        currencies[eur->code] = eur;
    }

    QString currency = QStringLiteral("USD");
    QHash<QString, std::shared_ptr<const CurrencyAsset>> currencies;
    bool isConnected = true;
    std::vector<OrderPtr> orderList;
    std::vector<PositionPtr> positionList;
    std::vector<Transaction> transactionList;
    std::chrono::milliseconds transactionsDelay{0};
    // When set, transactions() fails with this message after any delay. It is checked after
    // closed_, so a closed session's message comes first.
    std::optional<QString> transactionsError;
    // Rates by "FROM_TO"; a known asset missing here converts at 1; an unknown one raises.
    QHash<QString, double> rates;
    QStringList unknownAssets;
    // Counts every rate() call, including the ones that throw.
    int rateCalls = 0;

    QString userCurrency() const override { return currency; }
    std::shared_ptr<const CurrencyAsset> findCurrency(const QString& code) const override {
        // An unregistered code gives a null pointer, the default QHash::value returns.
        return currencies.value(code.trimmed().toUpper());
    }
    bool connected() const override { return isConnected; }
    std::shared_ptr<const std::vector<OrderPtr>> orders() const override {
        // Each call returns a fresh copy of orderList, so later edits to the list don't reach a
        // caller that already holds one.
        return std::make_shared<const std::vector<OrderPtr>>(orderList);
    }
    std::vector<PositionPtr> positions() const override { return positionList; }
    QCoro::Task<std::shared_ptr<const std::vector<Transaction>>> transactions() override {
        // Copied before suspending, so edits to transactionList or transactionsError during the
        // delay don't change this request's answer.
        const auto list = transactionList;
        const auto error = transactionsError;
        if (transactionsDelay.count() > 0) {
            // Declared in the coroutine frame, so the timer stays alive while the request waits
            // and is destroyed when the block ends after the request resumes.
            std::unique_ptr<ClockTimer> timer;
            HeldRequest held{this, transactionsDelay, &timer};
            co_await held;
        }
        // A request resumed by closeSession, or started after it, fails here before the error or
        // the list is looked at.
        if (closed_) throw ServerException(QStringLiteral("Connection closed"));
        if (error) throw ServerException(*error);
        co_return std::make_shared<const std::vector<Transaction>>(list);
    }
    // Ends the session: every held request resumes and fails; later ones fail at once.
    void closeSession() {
        closed_ = true;
        // Moving the handles out first lets the loop walk its own list while each resumed request
        // runs to its end. waiting_ is left empty.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (std::coroutine_handle<> handle : waiting) handle.resume();
    }
    int heldRequests() const { return static_cast<int>(waiting_.size()); }
    double rate(const QString& from, const QString& to) override {
        ++rateCalls;
        if (unknownAssets.contains(from) || unknownAssets.contains(to))
            throw ServerException(QStringLiteral("Currency not found: ") + from + QStringLiteral(" or ") + to);
        // Example: rates["EUR_USD"] = 1.1 makes rate("EUR", "USD") give 1.1, while rate("USD",
        // "EUR") gives 1 unless its own key is set.
        return rates.value(from + QLatin1Char('_') + to, 1.0);
    }

private:
    // Suspends a request until the clock's timer fires or the session closes. It owns nothing:
    // the timer lives in the request's frame.
    struct HeldRequest {
        FakeAnalysisSources* sources;
        std::chrono::milliseconds delay;
        std::unique_ptr<ClockTimer>* timer;

        // Skips suspension once the session is closed, so a later request throws at once and never
        // starts a timer.
        bool await_ready() const noexcept { return sources->closed_; }
        void await_suspend(std::coroutine_handle<> handle) {
            FakeAnalysisSources* owner = sources;
            // The handle is registered before the timer starts, so closeSession can find it even
            // if the clock never moves.
            owner->waiting_.push_back(handle);
            *timer = owner->clock_->startSleepTimer(delay, [owner, handle] {
                // Removed before resuming, so heldRequests() stops counting it and closeSession
                // won't resume it again.
                std::erase(owner->waiting_, handle);
                handle.resume();
            });
        }
        void await_resume() const noexcept {}
    };

    std::shared_ptr<FakeClock> clock_;
    std::vector<std::coroutine_handle<>> waiting_;
    bool closed_ = false;
};

struct JournalOrderSpec {
    QString symbol;
    OrderSide side = OrderSide::buy;
    QString baseQty;
    QString price;
    qint64 updatedMs = 0;
    OrderStatus status = OrderStatus::filled;
    QString quoteQty = QStringLiteral("0");
    QString quoteAsset = QStringLiteral("USD");
    QString orderId;
};

// Both the update and creation times come from updatedMs. quoteQty defaults to "0" and orderId to
// empty, and each decimal string goes through BigFloat::parse.
inline OrderPtr journalOrder(const JournalOrderSpec& spec) {
    OrderData data;
    data.ticker.brokerId = QStringLiteral("fake");
    data.orderId = spec.orderId;
    data.ticker.symbol = spec.symbol;
    data.ticker.quoteAsset = spec.quoteAsset;
    data.side = spec.side;
    data.status = spec.status;
    data.filledBaseQty = BigFloat::parse(spec.baseQty.toStdString());
    data.filledQuoteQty = BigFloat::parse(spec.quoteQty.toStdString());
    data.filledAvgPrice = BigFloat::parse(spec.price.toStdString());
    data.updatedTime = QDateTime::fromMSecsSinceEpoch(spec.updatedMs);
    data.createdTime = data.updatedTime;
    return std::make_shared<const Order>(std::move(data));
}

}  // namespace zt::test
