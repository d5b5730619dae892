/*
 * Moves a gadget through the states of the analysis it follows. buildContent takes the service's
 * current pending analysis and, while it still runs, listens for its finished signal; either way
 * it calls showState. showState maps the pending analysis and its summary status to one state view
 * and installs it through setContent. Period changes reach onPeriodChanged, which refreshes only
 * while the content shows. Exceptions from the subclass's builders are logged; during a build they
 * also switch the gadget to the error view.
 */
#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"

#include "core/log/LogService.h"
#include "presentation/gadgets/GadgetStateViews.h"
#include "presentation/gadgets/GadgetTexts.h"
#include "services/data_analysis/DataAnalysisService.h"

namespace zt {

GadgetStateDataAnalysisSupport::~GadgetStateDataAnalysisSupport() { disconnect(pendingConnection_); }

const AnalysisSummary* GadgetStateDataAnalysisSupport::summary() const {
    return pending_ ? pending_->summary().get() : nullptr;
}

std::shared_ptr<const AnalysisSummary> GadgetStateDataAnalysisSupport::sharedSummary() const {
    return pending_ ? pending_->summary() : nullptr;
}

void GadgetStateDataAnalysisSupport::buildContent() {
    // stateView_ is none only before the first buildContent, so the period connection is made
    // once. A later call, such as the section starting a new analysis, would otherwise connect it
    // again.
    if (stateView_ == StateView::none)
        connect(this, &GadgetWidget::periodChanged, this, &GadgetStateDataAnalysisSupport::onPeriodChanged);
    // Drops the listener on an earlier pending analysis, so its late finished signal cannot
    // replace the state of the newer one.
    disconnect(pendingConnection_);
    pending_ = environment().analysis ? environment().analysis->pendingAnalysis() : nullptr;
    if (pending_ && !pending_->isFinished())
        pendingConnection_ = connect(pending_.get(), &PendingAnalysis::finished, this,
                                     &GadgetStateDataAnalysisSupport::showState);
    showState();
}

void GadgetStateDataAnalysisSupport::showState() {
    // Stays error when there is no pending analysis, or when it finished with an error or without
    // a summary.
    StateView view = StateView::error;
    if (pending_ && !pending_->isFinished()) {
        view = StateView::progress;
    } else if (pending_ && !pending_->error() && pending_->summary()) {
        switch (pending_->summary()->status) {
        case AnalysisSummaryStatus::not_connected: view = StateView::notConnected; break;
        case AnalysisSummaryStatus::error: view = StateView::error; break;
        case AnalysisSummaryStatus::analyzing: view = StateView::progress; break;
        case AnalysisSummaryStatus::completed: view = StateView::content; break;
        }
    }
    stateView_ = view;
    switch (view) {
    case StateView::progress: setContent(new GadgetProgressView()); break;
    case StateView::notConnected: setContent(new GadgetErrorView(GadgetTexts::notConnected)); break;
    case StateView::content:
        try {
            setContent(buildAnalysisContent());
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Journal gadget ") + (item() ? item()->type : QString()));
            stateView_ = StateView::error;
            setContent(new GadgetErrorView(GadgetTexts::analysisError));
        }
        break;
    default: setContent(new GadgetErrorView(GadgetTexts::analysisError)); break;
    }
}

void GadgetStateDataAnalysisSupport::refreshAnalysisContent() { showState(); }

void GadgetStateDataAnalysisSupport::onPeriodChanged() {
    // Progress, error and not-connected views have nothing to refresh; the next showState builds
    // content from the summary current then.
    if (stateView_ != StateView::content) return;
    try {
        refreshAnalysisContent();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Journal gadget ") + (item() ? item()->type : QString()));
    }
}

void GadgetStateDataAnalysisSupport::showEvent(QShowEvent* event) {
    GadgetWidget::showEvent(event);
    // Building waits for the first show; later shows keep whatever state is already displayed.
    if (stateView_ == StateView::none) buildContent();
}

}  // namespace zt
