#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace zt {

// What the views need of the application controller: the active language and the application
// event on which the whole application view rebuilds.
class AppControllerPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString locale() const = 0;
    virtual void setLocale(const QString& locale) = 0;
    // The languages of the language menu, in its order.
    virtual QStringList locales() const { return {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es")}; }
    // Re-enters the current section, then posts the application event.
    virtual void notify() = 0;

signals:
    // Posted by notify: the application view rebuilds on it.
    void applicationEvent();
};

}  // namespace zt
