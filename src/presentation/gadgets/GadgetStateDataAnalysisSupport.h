#pragma once

#include <QMetaObject>

#include "presentation/gadgets/GadgetWidget.h"
#include "services/data_analysis/PendingAnalysis.h"

namespace zt {

class AnalysisSummary;

// The base of the gadgets that show analysis results. It follows the analysis service's pending
// analysis and shows a progress view while it runs, the error view when it failed or found no
// broker, and otherwise the gadget's own content. A change of the section's period builds the
// content again over the current summary (refreshAnalysisContent).
class GadgetStateDataAnalysisSupport : public GadgetWidget {
    Q_OBJECT
public:
    enum class StateView { none, progress, error, notConnected, content };

    using GadgetWidget::GadgetWidget;
    ~GadgetStateDataAnalysisSupport() override;

    // Follows the service's pending analysis of now and shows its state; the gadget does it
    // itself when first shown, and the section after starting a new analysis.
    void buildContent();
    StateView stateView() const { return stateView_; }
    // The summary of the followed analysis; none before buildContent or without a service.
    const AnalysisSummary* summary() const;
    // The same, shared: views that keep parts of it keep it alive.
    std::shared_ptr<const AnalysisSummary> sharedSummary() const;

protected:
    // The gadget's view of a completed analysis; it reads summary().
    virtual QWidget* buildAnalysisContent() = 0;
    // The period changed while the content shows: the default builds it again; a gadget may
    // update its view in place instead.
    virtual void refreshAnalysisContent();

    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void onPeriodChanged();

    PendingAnalysisPtr pending_;
    QMetaObject::Connection pendingConnection_;
    StateView stateView_ = StateView::none;
};

}  // namespace zt
