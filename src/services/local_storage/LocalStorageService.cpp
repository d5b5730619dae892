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

QString LocalStorageService::backupStamp() const {
    return QDateTime::fromMSecsSinceEpoch(clock_->nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
}

std::optional<QString> LocalStorageService::backupObject(const QString& name) {
    const auto copy = proxy_->backup(proxy_->documentPath(name, LocalStorageType::perUser), backupStamp());
    if (!copy) return std::nullopt;
    return QFileInfo(*copy).fileName();
}

QString LocalStorageService::backupText(const QString& name, const QString& text) {
    const QString base = proxy_->documentPath(name, LocalStorageType::perUser) + QStringLiteral(".backup-") + backupStamp();
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n) target = base + QStringLiteral("-%1").arg(n);
    proxy_->write(target, text);
    return QFileInfo(target).fileName();
}

}  // namespace zt
