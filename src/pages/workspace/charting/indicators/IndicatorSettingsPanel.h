#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "models/user_context/IndicatorContext.h"
#include "pages/workspace/charting/indicators/IndicatorViewsServices.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

class ClickableItem;
class PropertiesPanel;

// The values of one indicator's declared properties on the current chart: the editors work on
// the indicator's context of that chart directly, so other charts and the catalogue keep theirs.
class IndicatorSettingsPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double dialogWidth = 350;
    static constexpr double heightFactor = 0.6;

    IndicatorSettingsPanel(IndicatorViewsServices services, IndicatorPtr indicator, QWidget* parent = nullptr);

    // Gives the context a copy of each declaration it has no property of that exact name for,
    // in declaration order; a property whose kind differs from its declaration's is replaced in
    // place by a copy of the declaration. Copies post where the chart posts.
    static void copyDeclarations(const Indicator& indicator, IndicatorContext& context,
                                 const RepositoryEventSinkPtr& events);

    const IndicatorContextPtr& context() const { return context_; }
    PropertiesPanel* propertiesPanel() const { return properties_; }
    ClickableItem* closeButton() const { return close_; }

private:
    IndicatorContextPtr context_;
    PropertiesPanel* properties_ = nullptr;
    ClickableItem* close_ = nullptr;
};

// The settings dialog of the indicator on the current chart (350 px wide, 0.6 of the window's
// height); completes when it has closed. Nothing happens when the indicator is not on the chart.
QCoro::Task<> showIndicatorSettings(IndicatorViewsServices services, IndicatorPtr indicator);

}  // namespace zt
