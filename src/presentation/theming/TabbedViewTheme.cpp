/*
 * A host widget that keeps one child filling its area and answers theme lookups for the tabbed
 * views below it. When its data changes, it notifies only the views it governs.
 */
#include "presentation/theming/TabbedViewTheme.h"

#include "presentation/theming/ThemeScope.h"

#include <QCoreApplication>

namespace zt {

TabbedViewTheme::TabbedViewTheme(TabbedViewThemeData data, QWidget* parent) : QWidget(parent), data_(std::move(data)) {}

void TabbedViewTheme::setChild(QWidget* child) {
    if (child_ == child) return;
    // The old child is deleted immediately, not deferred, together with its subtree.
    delete child_;
    child_ = child;
    if (!child) return;
    child->setParent(this);
    child->setGeometry(rect());
    child->show();
}

void TabbedViewTheme::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
}

void TabbedViewTheme::setData(const TabbedViewThemeData& data) {
    if (data == data_) return;
    data_ = data;
    // Only the views whose nearest theme is this one look different.
    const QList<QWidget*> views = findChildren<QWidget*>();
    for (QWidget* view : views) {
        // A view whose nearest ancestor theme is a nested TabbedViewTheme is skipped, since that
        // inner theme still supplies its data.
        const QWidget* nearest = view->parentWidget();
        while (nearest && !qobject_cast<const TabbedViewTheme*>(nearest)) nearest = nearest->parentWidget();
        if (nearest != this) continue;
        AppearanceChangeEvent event;
        QCoreApplication::sendEvent(view, &event);
    }
}

const TabbedViewThemeData& TabbedViewTheme::classic() {
    static const TabbedViewThemeData theme = ClassicTheme::build();
    return theme;
}

const TabbedViewThemeData& TabbedViewTheme::of(const QWidget* context) {
    // The walk starts at the context itself, so a theme widget passed in resolves to its own data.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* theme = qobject_cast<const TabbedViewTheme*>(w)) return theme->data_;
    return classic();
}

}  // namespace zt
