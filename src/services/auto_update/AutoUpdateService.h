#pragma once

#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "services/auto_update/UpdaterProxy.h"

namespace zt {

// The update check run once per run after the first frame; the updater repeats it hourly.
// Without a vendor site nothing is checked.
class AutoUpdateService {
public:
    static constexpr const char* feedPath = "/storage/appcast.xml";
    static constexpr int checkIntervalSeconds = 3600;

    struct Dependencies {
        std::shared_ptr<UpdaterProxy> updater;
        std::optional<QUrl> vendorSite;  // the site's address setting; none: unset
    };

    explicit AutoUpdateService(Dependencies dependencies);

    // The feed address on the vendor's site; none when the site is unset or not a web address.
    static std::optional<QUrl> feedUrl(const std::optional<QUrl>& vendorSite);

    // Listens to the updater, sets the feed address and the hourly schedule, then starts a check in
    // the background; completes once the check has started.
    QCoro::Task<void> autoUpdate();

private:
    Dependencies deps_;
    // The updater's events; none of them is acted on.
    StreamSubscription updates_;
};

}  // namespace zt
