/*
 * Paints the placeholder's optional centred text and turns a section context into its view by
 * comparing the section's type string, handing each view only the services it uses. A section
 * whose needed services are missing gets a placeholder instead.
 */
#include "pages/workspace/SectionViews.h"

#include <QPainter>

#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/SectionContext.h"
#include "models/user_context/UserContext.h"
#include "pages/workspace/journal/JournalSection.h"
#include "pages/workspace/metrics/MetricsSection.h"
#include "pages/workspace/screener/ScreenerSection.h"
#include "presentation/gadgets/BrokersJournalAccount.h"
#include "services/brokers/BrokersService.h"
#include "presentation/theming/ApplicationTheme.h"

namespace zt {

SectionPlaceholder::SectionPlaceholder(QString sectionId, QString text, QWidget* parent)
    : ThemedWidget(parent), sectionId_(std::move(sectionId)), text_(std::move(text)) {}

void SectionPlaceholder::paintEvent(QPaintEvent*) {
    // A placeholder made with only an id paints nothing and stays a blank panel.
    if (text_.isEmpty()) return;
    QPainter painter(this);
    const TextStyle style = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level3).normal;
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text_);
}

QWidget* SectionViews::make(const SectionContext& section, const SectionViewServices& services) {
    const QString& type = section.type;
    // Without the user context or a dialog host the journal cannot be built, so a blank
    // placeholder bound to the id stands in.
    if (type == QLatin1String("journal_section")) {
        if (services.userContext && services.dialogs)
        {
            // The assets gadget's account lives as long as the section it serves.
            auto* account = services.brokers ? new BrokersJournalAccount(*services.brokers, services.assets,
                                                                         services.userContext)
                                             : nullptr;
            auto* view = new JournalSection(section.id, {services.userContext, *services.dialogs, services.analysis,
                                                         services.clock,
                                                         services.brokers ? &services.brokers->events() : nullptr,
                                                         services.brokers ? &services.brokers->market() : nullptr,
                                                         account});
            // The account is made before the view and has no parent until here.
            if (account) account->setParent(view);
            return view;
        }
        return new SectionPlaceholder(section.id);
    }
    if (type == QLatin1String("metrics_section")) {
        // Every field is copied as given, null or empty ones included; the dialog host serves as
        // the section's host.
        MetricsSectionServices metrics;
        metrics.userContext = services.userContext;
        metrics.metrics = services.metrics;
        metrics.brokers = services.brokers;
        metrics.host = services.dialogs;
        metrics.icons = services.icons;
        metrics.vendorSite = services.vendorSite;
        metrics.openUrl = services.openUrl;
        return new MetricsSection(std::move(metrics));
    }
    // Only with a maker set; otherwise the type falls through to the blank placeholder further
    // down.
    if (type == QLatin1String("charting_section") && services.chartingSection) return services.chartingSection(section);
    if (type == QLatin1String("screener_section")) {
        ScreenerServices screener;
        screener.brokers = services.brokers;
        // Only a given clock replaces the one the screener's services start with.
        if (services.clock) screener.clock = services.clock;
        screener.icons = services.icons;
        if (auto userContext = services.userContext) {
            // The getter is captured by copy and the chart page is looked up at each call, so the
            // screener reaches the charting section of whichever workspace is loaded then; null
            // when there is no chart page or no charting context.
            screener.chartingSection = [userContext]() -> std::shared_ptr<ChartingSectionContext> {
                auto page = userContext().findPageContext<ChartPageContext>();
                return page ? page->findSectionContext<ChartingSectionContext>() : nullptr;
            };
        }
        return new ScreenerSection(std::move(screener));
    }
    if (type == QLatin1String("watchlists_section")) return new WatchlistsSection();
    if (type == QLatin1String("charting_section")) return new SectionPlaceholder(section.id);
    // Any other type, the empty string included, gets the invalid-section text.
    return new SectionPlaceholder(section.id, QLatin1String(invalidSectionText));
}

}  // namespace zt
