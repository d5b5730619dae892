#include "services/local_storage/LocalStorageService.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/system/Clock.h"
#include "services/local_storage/PlainName.h"

namespace zt {

LocalStorageService::LocalStorageService(std::unique_ptr<LocalStorageProxy> proxy, std::shared_ptr<Clock> clock)
    : proxy_(std::move(proxy)), clock_(clock ? std::move(clock) : Clock::system()) {}

std::optional<QString> LocalStorageService::readObject(const QString& name, LocalStorageType type,
                                                       const QString& subFolder) {
    return proxy_->read(proxy_->documentPath(name, type, subFolder));
}

void LocalStorageService::writeObject(const QString& name, const QString& text, LocalStorageType type,
                                      const QString& subFolder) {
    proxy_->write(proxy_->documentPath(name, type, subFolder), text);
}

void LocalStorageService::deleteObject(const QString& name, const QString& subFolder) {
    proxy_->remove(proxy_->documentPath(name, LocalStorageType::perUser, subFolder));
}

QStringList LocalStorageService::findObjects(const QString& subFolder) {
    PlainName::require(subFolder, "folder name");
    return proxy_->list(proxy_->cachePath(LocalStorageType::perUser) + subFolder);
}

std::optional<QString> LocalStorageService::backupObject(const QString& name) {
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(clock_->nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    const auto copy = proxy_->backup(proxy_->documentPath(name, LocalStorageType::perUser), stamp);
    if (!copy) return std::nullopt;
    return QFileInfo(*copy).fileName();
}

}  // namespace zt
