/*
 * Runs one journal analysis per call. Orders and positions are compiled synchronously, then a
 * coroutine waits for the transactions, finishes the same summary and reports through a
 * PendingAnalysis. Each call replaces the service's current summary and pending analysis, while an
 * earlier coroutine keeps working on its own through the pointers it holds.
 */
#include "services/data_analysis/DataAnalysisService.h"

#include "core/result/ServerException.h"
#include "core/system/Clock.h"
#include "services/data_analysis/JournalCompiler.h"

namespace zt {

namespace {

// The wait for the transactions and the steps after it, on this analysis's own summary.
QCoro::Task<> dataAnalysisFinish(std::shared_ptr<DataAnalysisSources> sources, std::shared_ptr<const Clock> clock,
                                 PendingAnalysisPtr pending) {
    // The summary comes from pending, not from the service, so a later analyse call cannot
    // redirect this analysis's results.
    AnalysisSummary& summary = *pending->summary();
    try {
        QCoro::Task<std::shared_ptr<const std::vector<Transaction>>> receiving = sources->transactions();
        std::shared_ptr<const std::vector<Transaction>> transactions = co_await receiving;
        // A missing transactions list compiles as an empty one.
        if (!transactions) transactions = std::make_shared<const std::vector<Transaction>>();
        JournalCompiler compiler(summary, *sources);
        // compile runs after the awaited fetch, on the time line that analyse prepared.
        compiler.compile(std::move(transactions), clock->nowMs());
        summary.status = AnalysisSummaryStatus::completed;
        pending->complete();
    } catch (...) {
        summary.status = AnalysisSummaryStatus::error;
        pending->fail(std::current_exception());
    }
}

}  // namespace

DataAnalysisService::DataAnalysisService(Dependencies dependencies)
    : d_(std::move(dependencies)), summary_(std::make_shared<AnalysisSummary>(d_.clock)) {
    if (!d_.clock) d_.clock = Clock::system();
}

PendingAnalysisPtr DataAnalysisService::analyse() {
    summary_ = std::make_shared<AnalysisSummary>(d_.clock);
    pending_ = std::make_shared<PendingAnalysis>(summary_);
    AnalysisSummary& summary = *summary_;
    PendingAnalysisPtr pending = pending_;
    try {
        const QString code = d_.sources->userCurrency();
        auto currency = d_.sources->findCurrency(code);
        // An unknown user currency aborts the analysis as an error.
        if (!currency) throw ServerException(QStringLiteral("Currency not found: %1").arg(code));
        summary.currency = *currency;
        // With no broker connection the analysis completes at once, with the currency set but no
        // trades compiled.
        if (!d_.sources->connected()) {
            summary.status = AnalysisSummaryStatus::not_connected;
            pending->complete();
            return pending;
        }
        summary.status = AnalysisSummaryStatus::analyzing;
        JournalCompiler compiler(summary, *d_.sources);
        compiler.prepareRealized(d_.sources->orders());
        compiler.prepareUnrealized(d_.sources->positions());
        // The outcome of this step arrives through pending, not through this call.
        dataAnalysisFinish(d_.sources, d_.clock, pending);
    } catch (...) {
        summary.status = AnalysisSummaryStatus::error;
        pending->fail(std::current_exception());
    }
    return pending;
}

}  // namespace zt
