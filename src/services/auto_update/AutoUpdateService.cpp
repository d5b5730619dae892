/*
 * Derives the update feed address from the vendor site and hands it, with an hourly interval, to
 * the updater for a first background check.
 */
#include "services/auto_update/AutoUpdateService.h"

namespace zt {

AutoUpdateService::AutoUpdateService(Dependencies dependencies) : deps_(std::move(dependencies)) {}

std::optional<QUrl> AutoUpdateService::feedUrl(const std::optional<QUrl>& vendorSite) {
    if (!vendorSite || !vendorSite->isValid() || vendorSite->host().isEmpty()) return std::nullopt;
    if (vendorSite->scheme() != QLatin1String("https") && vendorSite->scheme() != QLatin1String("http"))
        return std::nullopt;
    QUrl feed = *vendorSite;
    QString path = feed.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    feed.setPath(path + QLatin1String(feedPath));
    feed.setQuery(QString());
    feed.setFragment(QString());
    return feed;
}

QCoro::Task<void> AutoUpdateService::autoUpdate() {
    const std::optional<QUrl> feed = feedUrl(deps_.vendorSite);
    if (!feed || !deps_.updater) co_return;
    std::shared_ptr<UpdaterProxy> updater = deps_.updater;
    // Stored as a member, so the subscription lives as long as the service does.
    updates_ = updater->events().listen([](const UpdaterEvent&) {});
    co_await updater->setFeedURL(*feed);
    co_await updater->setScheduledCheckInterval(checkIntervalSeconds);
    co_await updater->checkForUpdates(true);
}

}  // namespace zt
