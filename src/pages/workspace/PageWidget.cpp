/*
 * Builds the page frame around a content widget and finds, for any widget, the split-view theme of
 * the page it stands in.
 */
#include "pages/workspace/PageWidget.h"

#include <QVBoxLayout>

#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/LoadingOverlay.h"

namespace zt {

PageWidget::PageWidget(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new PanelTheme(PanelThemeLevel::level3, content_);
    panel->setAutoFillBackground(true);
    overlay_ = new LoadingOverlay(panel);
    layout->addWidget(overlay_);
}

// The walk starts at the widget itself and climbs the parents to the nearest PageWidget; a null
// widget, or one outside any page, gives none.
std::optional<MultiSplitViewThemeData> PageWidget::splitViewThemeOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* page = qobject_cast<const PageWidget*>(w)) return page->splitViewTheme();
    return std::nullopt;
}

}  // namespace zt
