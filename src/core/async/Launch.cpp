/*
 * Wraps each launched task in a coroutine that logs any exception under the label. Once the task
 * ends, it also logs a fault if the owner is gone by then.
 */
#include "core/async/Launch.h"

#include <exception>

#include "core/log/LogService.h"

namespace zt {

namespace {

QCoro::Task<> runLogged(TaskOwner owner, QCoro::Task<> task, QString label) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        LogService::error(error, label);
    } catch (...) {
        LogService::error(QStringLiteral("Unknown error"), label);
    }
    if (!owner.isAlive()) LogService::error(QStringLiteral("A task ended after its owner was destroyed"), label);
}

}  // namespace

void launch(TaskOwner owner, QCoro::Task<> task, QString label) {
    runLogged(std::move(owner), std::move(task), std::move(label));
}

}  // namespace zt
