#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace zt {

class NavigatorPort;

// The pages on the application navigator's stack, in push order, as the breadcrumb shows them. A
// page is tracked by identity; a push of a page already listed, or of one with a name already
// listed, adds nothing.
class NavigationStackObserver : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QPointer<QWidget> route;
        std::optional<QString> name;
    };

    explicit NavigationStackObserver(QObject* parent = nullptr);

    void setNavigator(NavigatorPort* navigator) { navigator_ = navigator; }
    const QList<Entry>& routes() const { return routes_; }
    bool contains(const QWidget* route) const;

    // Back to that page: pops the navigator only while the page is on the stack.
    void popTo(QWidget* route);

public slots:
    void didPush(QWidget* route, const QString& name);
    void didPop(QWidget* route);

signals:
    void changed();

private:
    NavigatorPort* navigator_ = nullptr;
    QList<Entry> routes_;
};

}  // namespace zt
