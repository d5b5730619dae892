#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

#include "services/auto_update/Appcast.h"

namespace zt {

// What an appcast-driven updater tells its listeners.
class UpdaterListener {
public:
    virtual ~UpdaterListener() = default;
    virtual void onUpdaterCheckingForUpdate() {}
    // A newer release whose file came over https and whose signature verified.
    virtual void onUpdaterUpdateAvailable(const AppcastItem&) {}
    virtual void onUpdaterUpdateNotAvailable() {}
    // A failed check, or a release refused (insecure address, missing or wrong signature).
    virtual void onUpdaterError(const QString&) {}
};

// The appcast-driven updater as the update check drives it.
class UpdaterProxy {
public:
    virtual ~UpdaterProxy() = default;
    virtual QCoro::Task<void> addListener(std::shared_ptr<UpdaterListener> listener) = 0;
    virtual QCoro::Task<void> setFeedURL(QUrl url) = 0;
    // From then on the updater checks again every interval on its own.
    virtual QCoro::Task<void> setScheduledCheckInterval(int seconds) = 0;
    // In the background: starts the check and completes at once.
    virtual QCoro::Task<void> checkForUpdates(bool inBackground) = 0;
};

}  // namespace zt
