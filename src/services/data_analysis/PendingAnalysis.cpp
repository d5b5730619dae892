/*
 * Holds one analysis's outcome. complete or fail marks it finished and emits finished; wait
 * returns at once when already finished, otherwise it awaits that signal.
 */
#include "services/data_analysis/PendingAnalysis.h"

#include <qcoro/qcorosignal.h>

namespace zt {

QCoro::Task<AnalysisSummaryPtr> PendingAnalysis::wait(std::shared_ptr<PendingAnalysis> pending) {
    AnalysisSummaryPtr summary = pending->summary_;
    if (!pending->finished_) co_await qCoro(pending.get(), &PendingAnalysis::finished);
    if (pending->error_) std::rethrow_exception(pending->error_);
    co_return summary;
}

void PendingAnalysis::complete() {
    finished_ = true;
    emit finished();
}

void PendingAnalysis::fail(std::exception_ptr error) {
    // The error is stored before the signal, so a resumed waiter rethrows it.
    error_ = std::move(error);
    complete();
}

}  // namespace zt
