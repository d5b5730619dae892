/*
 * Keeps the breadcrumb's list of pages in step with the navigator's pushes and pops, emitting
 * changed() only when the list really changes, and turns a breadcrumb press into a pop back to a
 * listed page.
 */
#include "pages/navigation/NavigationStackObserver.h"

#include "presentation/ports/NavigatorPort.h"

namespace zt {

NavigationStackObserver::NavigationStackObserver(QObject* parent) : QObject(parent) {}

bool NavigationStackObserver::contains(const QWidget* route) const {
    for (const Entry& entry : routes_)
        if (entry.route == route) return true;
    return false;
}

void NavigationStackObserver::didPush(QWidget* route, const QString& name) {
    const std::optional<QString> named = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    for (const Entry& entry : routes_)
        if (entry.route == route || entry.name == named) return;  // two unnamed pages count as one name
    routes_.append({route, named});
    emit changed();
}

void NavigationStackObserver::didPop(QWidget* route) {
    // Removes every entry for that page; popping a page that is not listed emits nothing.
    const auto removed = routes_.removeIf([route](const Entry& entry) { return entry.route == route; });
    if (removed > 0) emit changed();
}

void NavigationStackObserver::popTo(QWidget* route) {
    // Without a navigator, or for a page that is no longer listed, a press does nothing.
    if (!navigator_ || !route || !contains(route)) return;
    navigator_->popUntil(route);
}

}  // namespace zt
