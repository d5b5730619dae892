#pragma once

#include <QString>
#include <exception>
#include <qcoro/qcorotask.h>

#include "core/log/LogService.h"

namespace zt {

// Starts a task from the event loop (a slot, a timer, a first frame) without awaiting it. Its
// failure goes to the log with the label: errors never cross the event loop. The task must
// not touch an object its caller may destroy before it ends.
inline void launch(QCoro::Task<> task, QString label) {
    [](QCoro::Task<> running, QString what) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (const std::exception& error) {
            LogService::error(error, what);
        } catch (...) {
            LogService::error(QStringLiteral("Unknown error"), what);
        }
    }(std::move(task), std::move(label));
}

}  // namespace zt
