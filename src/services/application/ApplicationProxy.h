#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace zt {

// The platform side of the application: its version and the interception of the main window's
// close request.
class ApplicationProxy {
public:
    // Answers whether the window may close; it runs to its end before the window closes.
    using CloseHandler = std::function<QCoro::Task<bool>()>;

    virtual ~ApplicationProxy() = default;
    // The application's version string from its package information.
    virtual QCoro::Task<QString> readVersion() = 0;
    // Installs the handler of the window's close request, replacing an earlier one.
    virtual void setCloseHandler(CloseHandler handler) = 0;
};

}  // namespace zt
