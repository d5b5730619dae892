#pragma once

#include <QStackedWidget>
#include <QStringList>
#include <memory>

#include "app/routes/RouteGuard.h"
#include "presentation/ports/NavigatorPort.h"

namespace zt {

// The root navigator: a stack of pages made by the route processor. A route whose page is
// already on the stack (the workspace home) brings the stack back to it; a route that yields no
// page changes nothing. A page with a backRequested() signal is popped by it. Every page pushed
// or popped is announced, for the breadcrumb's observer.
class AppNavigator : public QStackedWidget, public NavigatorPort {
    Q_OBJECT
public:
    explicit AppNavigator(QWidget* parent = nullptr);

    void setRouteProcessor(std::shared_ptr<const RouteGuardProcessor> processor);

    // True when a page is shown for the route; a malformed route is logged.
    bool pushNamed(const QString& name, const QVariant& arguments = {});
    // The route names of the stack, bottom first.
    const QStringList& routeNames() const { return names_; }
    QString currentRouteName() const { return names_.isEmpty() ? QString() : names_.last(); }

    // Pops until the page is on top; nothing when it is not on the stack.
    void popUntil(QWidget* route) override;

public slots:
    // Removes the top page; the first page stays.
    void pop();

signals:
    void routePushed(QWidget* route, const QString& name);
    void routePopped(QWidget* route);

private:
    std::shared_ptr<const RouteGuardProcessor> processor_;
    QStringList names_;
};

}  // namespace zt
