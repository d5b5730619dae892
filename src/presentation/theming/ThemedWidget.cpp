/*
 * Routes the scope's appearance event to an overridable hook and marks it handled; other events go
 * to QWidget.
 */
#include "presentation/theming/ThemedWidget.h"

#include "presentation/theming/ThemeScope.h"

namespace zt {

bool ThemedWidget::event(QEvent* event) {
    if (event->type() == AppearanceChangeEvent::eventType()) {
        appearanceChanged();
        return true;
    }
    return QWidget::event(event);
}

void ThemedWidget::appearanceChanged() {
    updateGeometry();
    update();
}

}  // namespace zt
