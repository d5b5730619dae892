/*
 * Keeps a table of panel builders, keyed by area id, for the charting section. The constructor
 * fills every known id with a placeholder that draws its tab label, then replaces "indicators"
 * with the indicators docking item. setBuilder can replace the builder of any id, and build looks
 * up an id and calls its builder, returning null for an unknown id.
 */
#include "pages/workspace/charting/ChartingPanelFactory.h"

#include <QPainter>

#include "pages/workspace/charting/ChartingSectionTexts.h"
#include "pages/workspace/charting/indicators/IndicatorsPanel.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"

namespace zt {

ChartingPanelPlaceholder::ChartingPanelPlaceholder(ThreeLanguageText label, QWidget* parent)
    : ThemedWidget(parent), label_(label) {}

QString ChartingPanelPlaceholder::text() const { return label_.in(appLocalizationsOf(this)); }

// Draws the label in the panel or level-1 text style, centred and word-wrapped so long labels fit
// narrow panels.
void ChartingPanelPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TextStyle style = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level1).normal;
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
}

ChartingPanelFactory::ChartingPanelFactory() {
    // tabLabel is dereferenced without a check, which holds only while panelIds and the label
    // table list the same seven ids. Adding an id to one of them but not the other makes this
    // dereference fail.
    for (const QString& id : panelIds()) {
        const ThreeLanguageText label = *tabLabel(id);
        // The label is captured by value, and the placeholder builder ignores both of its
        // arguments.
        builders_.insert(id, [label](const QString&, const ChartingPanelServices&) -> QWidget* {
            return new ChartingPanelPlaceholder(label);
        });
    }
    // Inserting after the loop replaces the placeholder builder for this id.
    builders_.insert(QStringLiteral("indicators"), [](const QString& id, const ChartingPanelServices& services) {
        return buildIndicatorsDockingItem(id, services.indicatorViews);
    });
}

const QStringList& ChartingPanelFactory::panelIds() {
    static const QStringList ids{QStringLiteral("tools"),      QStringLiteral("watch_list"), QStringLiteral("properties"),
                                 QStringLiteral("brokers"),    QStringLiteral("indicators"), QStringLiteral("positions"),
                                 QStringLiteral("orders")};
    return ids;
}

std::optional<ThreeLanguageText> ChartingPanelFactory::tabLabel(const QString& areaId) {
    namespace T = ChartingTexts;
    static const QHash<QString, ThreeLanguageText> labels{
        {QStringLiteral("tools"), T::tools},           {QStringLiteral("watch_list"), T::watchList},
        {QStringLiteral("properties"), T::properties}, {QStringLiteral("brokers"), T::brokers},
        {QStringLiteral("indicators"), T::indicators}, {QStringLiteral("positions"), T::positions},
        {QStringLiteral("orders"), T::orders}};
    const auto found = labels.find(areaId);
    if (found == labels.end()) return std::nullopt;
    return found.value();
}

// An existing builder for the id is replaced. A new id can be built from then on, though tabLabel
// still returns none for it.
void ChartingPanelFactory::setBuilder(const QString& areaId, ChartingPanelBuilder builder) {
    builders_.insert(areaId, std::move(builder));
}

// An unknown id gives nullptr without calling any builder.
QWidget* ChartingPanelFactory::build(const QString& areaId, const ChartingPanelServices& services) const {
    const auto found = builders_.find(areaId);
    return found == builders_.end() ? nullptr : found.value()(areaId, services);
}

}  // namespace zt
