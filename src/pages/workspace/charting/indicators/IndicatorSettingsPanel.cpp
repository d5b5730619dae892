/*
 * Builds the settings dialog of one indicator on the current chart. The panel looks up the
 * indicator's context on that chart, parses the script's declared properties when the indicator
 * holds none yet, and merges the declarations into the context with copyDeclarations. It then
 * hands that context to a PropertiesPanel inside a scroll area, so edits land on this chart's
 * context only. A close button under the list closes the enclosing dialog with true.
 * showIndicatorSettings checks that the context exists before building anything, then opens the
 * panel in a fixed-width dialog that a tap outside does not dismiss.
 */
#include "pages/workspace/charting/indicators/IndicatorSettingsPanel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <QVBoxLayout>

#include "pages/workspace/charting/indicators/IndicatorCellBuilder.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/properties/PropertiesPanel.h"
#include "services/indicators/IndicatorsService.h"
#include "services/indicators/PropertiesParser.h"

namespace zt {

void IndicatorSettingsPanel::copyDeclarations(const Indicator& indicator, IndicatorContext& context,
                                              const RepositoryEventSinkPtr& events) {
    // This loop only adds or replaces. Context properties with no declaration of that name stay,
    // and a match of the same value class keeps its value. Example: declarations a and b against a
    // context of b and c, with b of the same class, gives b, c, a.
    for (const PropertyPtr& declared : indicator.properties) {
        auto same = std::find_if(context.properties.begin(), context.properties.end(),
                                 [&](const PropertyPtr& own) { return own->name == declared->name; });
        PropertyPtr copy;
        if (same == context.properties.end()) {
            copy = declared->copyWith();
            context.properties.push_back(copy);
        } else if ((*same)->value()->className() != declared->value()->className()) {
            // A value of the old kind would not read as the new declaration: start from its default.
            copy = declared->copyWith();
            *same = copy;
        }
        // copy stays null when the existing property was kept, so only added or replaced
        // properties get the chart's sink; with no events, no sink is set at all.
        if (copy && events) copy->setEventSink(events);
    }
    // The context is pointed at the sink on every call, even when nothing was copied.
    if (events) context.setEventSink(events);
}

IndicatorSettingsPanel::IndicatorSettingsPanel(IndicatorViewsServices services, IndicatorPtr indicator,
                                               QWidget* parent)
    : ThemedWidget(parent) {
    const ChartingContextPtr chart = services.currentChart();
    // Without a current chart, or when getContext finds none, context_ stays null and the panel
    // shows only an empty scroll area and the close button.
    if (chart) context_ = services.indicators->getContext(*chart, *indicator);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->verticalScrollBar()->setStyleSheet(QLatin1String(indicatorScrollBarStyle));
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    // A parse error is swallowed; the panel then goes on with whatever declarations the indicator
    // holds, possibly none.
    if (context_ && indicator->properties.empty()) {
        // No chart has read the script's declarations yet.
        try {
            PropertiesParser().parse(*indicator, indicator->code);
        } catch (const PropertiesParseError&) {
        }
    }
    if (context_) {
        // chart is not null here, because context_ is only set when a chart exists.
        copyDeclarations(*indicator, *context_, chart->events());
        // The properties panel edits the context in place, so each change takes effect on this
        // chart with no save step.
        properties_ = new PropertiesPanel(*context_, std::nullopt, services.host);
        properties_->setAutoFillBackground(false);
        scroll->setWidget(properties_);
    }
    column->addWidget(scroll, 1);

    ClickableItemOptions options;
    options.text = LocalizedText(TextId::close);
    options.leftIcon = IndicatorIcons::done;
    options.type = ClickableItemType::button;
    // ExtendedDialog::of finds the enclosing dialog; outside a dialog the tap does nothing.
    options.onTap = [this](QPointF) {
        if (ExtendedDialog* dialog = ExtendedDialog::of(this)) dialog->closeWith(true);
    };
    close_ = new ClickableItem(std::move(options), this);
    column->addWidget(close_, 0, Qt::AlignRight);
}

QCoro::Task<> showIndicatorSettings(IndicatorViewsServices services, IndicatorPtr indicator) {
    const ChartingContextPtr chart = services.currentChart();
    // This check runs before the dialog is built, so an indicator that is not on the chart opens
    // nothing; the panel looks the context up again itself.
    if (!chart || !services.indicators->getContext(*chart, *indicator)) co_return;
    QWidget* root = dialogRootOf(*services.host);
    ExtendedDialogOptions options;
    options.width = IndicatorSettingsPanel::dialogWidth;
    // The height follows the dialog root's current height, for example 0.6 × 1000 px = 600 px; the
    // width stays fixed.
    options.height = root->height() * IndicatorSettingsPanel::heightFactor;
    options.wrapContent = false;
    // A tap on the barrier does not close the dialog; only the panel's close button does.
    options.barrierDismissible = false;
    co_await showExtendedDialog(*services.host, new IndicatorSettingsPanel(services, std::move(indicator)),
                                std::move(options));
}

}  // namespace zt
