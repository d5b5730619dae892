/*
 * Keeps the pages in a QStackedWidget with a list of route names that pushNamed and pop keep in
 * step. Pages come from the route processor, and popped pages are deleted later.
 */
#include "app/routes/AppNavigator.h"

#include "core/log/LogService.h"

namespace zt {

AppNavigator::AppNavigator(QWidget* parent) : QStackedWidget(parent) {}

void AppNavigator::setRouteProcessor(std::shared_ptr<const RouteGuardProcessor> processor) {
    processor_ = std::move(processor);
}

bool AppNavigator::pushNamed(const QString& name, const QVariant& arguments) {
    if (!processor_) return false;
    std::optional<PageRoute> route;
    try {
        route = processor_->route(RouteSettings{name, arguments});
    } catch (const MalformedRouteError& error) {
        LogService::error(error, QStringLiteral("Unable to open ") + name);
        return false;
    }
    QWidget* page = route && route->buildPage ? route->buildPage() : nullptr;
    if (!page) return false;
    const int existing = indexOf(page);
    // A page already on the stack pops down to it instead of being added twice, and no routePushed
    // follows.
    if (existing >= 0) {
        while (count() > existing + 1) pop();
        return true;
    }
    addWidget(page);
    names_.append(route->name);
    // The signal is looked up by its signature string, so only pages that declare backRequested()
    // get the connection.
    if (page->metaObject()->indexOfSignal("backRequested()") >= 0)
        connect(page, SIGNAL(backRequested()), this, SLOT(pop()));  // NOLINT: any page kind
    setCurrentWidget(page);
    emit routePushed(page, route->name);
    return true;
}

void AppNavigator::popUntil(QWidget* route) {
    const int index = indexOf(route);
    if (index < 0) return;
    while (count() > index + 1) pop();
}

void AppNavigator::pop() {
    // The bottom page is never removed. deleteLater lets a page pop itself from inside its own
    // signal.
    if (count() <= 1) return;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    names_.removeLast();
    top->hide();
    top->deleteLater();
    setCurrentIndex(count() - 1);
    emit routePopped(top);
}

}  // namespace zt
