#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/system/Clock.h"
#include "services/application/ApplicationProxy.h"

namespace zt {

// The application's version, the interception of the window's close request and the periodic
// save of the workspace: a first wait of 60 seconds, then a tick every 60 seconds. A tick
// that comes while a save runs is skipped; a failed save is logged and the next tick saves
// again.
class ApplicationService {
public:
    static constexpr std::chrono::seconds savePeriod{60};
    using SaveCallback = std::function<QCoro::Task<>()>;

    struct Dependencies {
        std::shared_ptr<ApplicationProxy> proxy;
        std::shared_ptr<Clock> clock;  // none: the system clock
    };

    explicit ApplicationService(Dependencies dependencies);
    ~ApplicationService();
    ApplicationService(const ApplicationService&) = delete;
    ApplicationService& operator=(const ApplicationService&) = delete;

    // "" until initialize has read it.
    const QString& version() const;
    bool isSaving() const;
    // Whether the repeating timer runs (the first wait is over and no stop came).
    bool isPeriodicSaveRunning() const;

    // Reads the version, then installs onClose as the handler of the window's close request.
    QCoro::Task<void> initialize(ApplicationProxy::CloseHandler onClose);
    // Waits the first 60 seconds, then starts the repeating timer; completes when it runs (or
    // at once when a stop came during the wait).
    QCoro::Task<void> periodicSave(SaveCallback callback);
    // Cancels the repeating timer, or the first wait, and forgets it.
    void stopPeriodicSave();

private:
    struct State;

    std::shared_ptr<ApplicationProxy> proxy_;
    std::shared_ptr<State> state_;
};

}  // namespace zt
