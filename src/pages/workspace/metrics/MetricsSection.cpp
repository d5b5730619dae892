#include "pages/workspace/metrics/MetricsSection.h"

#include <QVBoxLayout>

#include "models/user_context/MetricsSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "presentation/widgets/TextView.h"

namespace zt {

MetricsSection::MetricsSection(std::function<UserContext&()> userContext, QWidget* parent)
    : ThemedWidget(parent), context_(findOrCreateContext(userContext())) {
    auto* layout = new QVBoxLayout(this);
    ticker_ = new TextView(QString(), TextView::panelNormal());
    ticker_->setObjectName(QStringLiteral("metricsTicker"));
    layout->addWidget(ticker_, 0, Qt::AlignTop | Qt::AlignLeft);
    refresh();
}

std::shared_ptr<MetricsSectionContext> MetricsSection::findOrCreateContext(UserContext& userContext) {
    const auto page = userContext.findPageContext<ChartPageContext>();
    if (!page) return std::make_shared<MetricsSectionContext>();
    if (auto found = page->findSectionContext<MetricsSectionContext>()) return found;
    auto created = std::make_shared<MetricsSectionContext>();
    page->sectionsContexts.push_back(created);
    return created;
}

void MetricsSection::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    refresh();
}

void MetricsSection::refresh() {
    const auto& ticker = context_->ticker.value();
    ticker_->setText(ticker ? ticker->symbol : QString());
}

}  // namespace zt
