#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "services/auto_update/Appcast.h"

namespace zt {

enum class UpdaterEventType { checkingForUpdate, updateAvailable, updateNotAvailable, error };

// What an appcast-driven updater tells of its checks.
struct UpdaterEvent {
    UpdaterEventType type;
    // updateAvailable: a newer release whose file came over https and whose signature verified.
    std::optional<AppcastItem> item;
    // error: why the check failed, or why the release was refused (insecure address, missing or
    // wrong signature).
    QString message;
};

// The appcast-driven updater as the update check drives it.
class UpdaterProxy {
public:
    virtual ~UpdaterProxy() = default;
    virtual BroadcastStream<UpdaterEvent>& events() = 0;
    virtual QCoro::Task<void> setFeedURL(QUrl url) = 0;
    // From then on the updater checks again every interval on its own.
    virtual QCoro::Task<void> setScheduledCheckInterval(int seconds) = 0;
    // In the background: starts the check and completes at once.
    virtual QCoro::Task<void> checkForUpdates(bool inBackground) = 0;
};

}  // namespace zt
