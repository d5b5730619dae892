/*
 * A container widget that applies one panel level's text colour, background and font to its
 * subtree through palette and font inheritance. It refreshes them when the appearance changes,
 * when it is reparented and when it is shown.
 */
#include "presentation/theming/PanelTheme.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"

#include <QVBoxLayout>

namespace zt {

PanelTheme::PanelTheme(PanelThemeLevel level, QWidget* child, QWidget* parent) : QWidget(parent), level_(level) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
    refreshPalette();
}

void PanelTheme::setChild(QWidget* child) {
    if (child_ == child) return;
    if (child_) {
        layout()->removeWidget(child_);
        // The replaced child is removed from the layout and deleted later by the event loop, so
        // callers must not keep using it.
        child_->deleteLater();
    }
    child_ = child;
    if (child_) layout()->addWidget(child_);
}

const PanelThemeData& PanelTheme::panel() const { return ApplicationTheme::panelOf(this, level_); }

bool PanelTheme::event(QEvent* event) {
    // A reparent or a show can place the widget under a different ambient theme, so the palette is
    // recomputed then too.
    if (event->type() == AppearanceChangeEvent::eventType() || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::Show)
        refreshPalette();
    return QWidget::event(event);
}

void PanelTheme::refreshPalette() {
    // Plain text and list items below take the level's normal style, icons its icon style.
    const PanelThemeData& p = panel();
    QPalette palette = this->palette();
    const QColor text = p.normal.qcolor();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, text);
    palette.setColor(QPalette::Window, p.qbackground());
    setPalette(palette);
    setFont(p.normal.font());
}

}  // namespace zt
