#pragma once

#include <QObject>
#include <exception>
#include <memory>
#include <qcoro/qcorotask.h>

#include "services/data_analysis/AnalysisSummary.h"

namespace zt {

// The outcome of one analysis, which any number of gadgets may wait on: its summary, or the
// error that ended it.
class PendingAnalysis final : public QObject {
    Q_OBJECT
public:
    explicit PendingAnalysis(AnalysisSummaryPtr summary) : summary_(std::move(summary)) {}

    const AnalysisSummaryPtr& summary() const { return summary_; }
    bool isFinished() const { return finished_; }
    std::exception_ptr error() const { return error_; }

    // Completes with the summary once finished; raises the analysis's error.
    static QCoro::Task<AnalysisSummaryPtr> wait(std::shared_ptr<PendingAnalysis> pending);

    void complete();
    void fail(std::exception_ptr error);

signals:
    void finished();

private:
    AnalysisSummaryPtr summary_;
    bool finished_ = false;
    std::exception_ptr error_;
};

using PendingAnalysisPtr = std::shared_ptr<PendingAnalysis>;

}  // namespace zt
