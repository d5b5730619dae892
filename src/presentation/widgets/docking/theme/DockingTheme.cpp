/*
 * Provides one DockingThemeData to a widget subtree: of() walks up parent widgets to the nearest
 * theme, and setData() sends a DockingThemeChangeEvent to every descendant when the data changes.
 * The content widget fills a layout with no margins.
 */
#include "presentation/widgets/docking/theme/DockingTheme.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace zt {

QEvent::Type DockingThemeChangeEvent::eventType() {
    // Registered once, on the first call, so every event of this class shares one type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

DockingTheme::DockingTheme(DockingThemeData data, QWidget* parent) : QWidget(parent), data_(std::move(data)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void DockingTheme::setContent(QWidget* content) {
    if (content_ == content) return;
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_) layout()->addWidget(content_);
}

void DockingTheme::setData(const DockingThemeData& data) {
    const bool changed = !(data == data_);
    data_ = data;
    if (!changed) return;
    // findChildren is recursive, so views at any depth are told, and data_ already holds the new
    // value when they handle the event.
    const QList<QWidget*> views = findChildren<QWidget*>();
    for (QWidget* view : views) {
        DockingThemeChangeEvent event;
        QCoreApplication::sendEvent(view, &event);
    }
}

const DockingThemeData& DockingTheme::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* theme = dynamic_cast<const DockingTheme*>(w)) return theme->data_;
    static const DockingThemeData fallback;
    return fallback;
}

}  // namespace zt
