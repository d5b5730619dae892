#include "services/data_analysis/PendingAnalysis.h"

#include <qcoro/qcorosignal.h>

namespace zt {

QCoro::Task<AnalysisSummaryPtr> PendingAnalysis::wait(std::shared_ptr<PendingAnalysis> pending) {
    if (!pending->finished_) co_await qCoro(pending.get(), &PendingAnalysis::finished);
    if (pending->error_) std::rethrow_exception(pending->error_);
    co_return pending->summary_;
}

void PendingAnalysis::complete() {
    finished_ = true;
    emit finished();
}

void PendingAnalysis::fail(std::exception_ptr error) {
    error_ = std::move(error);
    complete();
}

}  // namespace zt
