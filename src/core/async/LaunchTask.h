#pragma once

#include <QString>
#include <exception>
#include <qcoro/qcorotask.h>

#include "core/log/LogService.h"

namespace zt {

// Runs a task started from a slot or an event handler to its end; a failure is logged under
// the given name instead of being lost with the task. The task's own code checks, after each
// wait, that the objects it touches still exist.
inline void launchTask(QCoro::Task<> task, QString where) {
    [](QCoro::Task<> running, QString name) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (const std::exception& error) {
            LogService::error(error, name);
        } catch (...) {
            LogService::error(QStringLiteral("Unknown error"), name);
        }
    }(std::move(task), std::move(where));
}

}  // namespace zt
