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

}  // namespace zt
