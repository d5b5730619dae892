#pragma once

#include <QApplication>

namespace zt {

// The application object. An error an event handler lets through (a slot, a paint, a timer) is
// caught here and logged: errors never cross the event loop.
class ZtApplication final : public QApplication {
    Q_OBJECT
public:
    ZtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The two global error handlers: the toolkit's critical and fatal reports are shown on the
// console as before and logged; an error nothing caught is logged before the process ends.
void installErrorHandlers();

}  // namespace zt
