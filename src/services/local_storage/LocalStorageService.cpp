#include "services/local_storage/LocalStorageService.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "core/json/Json.h"
#include "core/log/LogService.h"
#include "core/system/Clock.h"
#include "services/local_storage/PlainName.h"

namespace zt {

// A null clock falls back to Clock::system(), so backupStamp always has a clock to read.
LocalStorageService::LocalStorageService(std::unique_ptr<LocalStorageProxy> proxy, std::shared_ptr<Clock> clock)
    : proxy_(std::move(proxy)), clock_(clock ? std::move(clock) : Clock::system()) {}

namespace {
// Logs only when a text was read and its bytes were invalid; a missing document (none) passes
// through without a log line, and the text is answered unchanged either way.
std::optional<QString> checkedText(const QString& name, std::optional<QString> text, bool validUtf8) {
    if (text && !validUtf8)
        LogService::error(QStringLiteral("The document ") + name + QStringLiteral(" is not valid UTF-8"),
                          QStringLiteral("Its invalid bytes read as U+FFFD"));
    return text;
}
}  // namespace

std::optional<QString> LocalStorageService::readObject(const QString& name, LocalStorageType type,
                                                       const QString& subFolder) {
    // Starts true, so a read that leaves the flag untouched counts as valid.
    bool validUtf8 = true;
    auto text = proxy_->read(proxy_->documentPath(name, type, subFolder), &validUtf8);
    return checkedText(name, std::move(text), validUtf8);
}

std::optional<LocalStorageService::StoredText> LocalStorageService::readText(const QString& name) {
    bool validUtf8 = true;
    auto text = proxy_->read(proxy_->documentPath(name, LocalStorageType::perUser), &validUtf8);
    // The same log as readObject, but the flag is also answered, so the caller can tell a text
    // whose bytes were replaced by U+FFFD.
    text = checkedText(name, std::move(text), validUtf8);
    if (!text) return std::nullopt;
    return StoredText{std::move(*text), validUtf8};
}

int LocalStorageService::removeTemporaryFiles(const QString& name) {
    return proxy_->removeTemporaryFiles(proxy_->documentPath(name, LocalStorageType::perUser));
}

void LocalStorageService::writeObject(const QString& name, const QString& text, LocalStorageType type,
                                      const QString& subFolder) {
    proxy_->write(proxy_->documentPath(name, type, subFolder), text);
}

void LocalStorageService::deleteObject(const QString& name, const QString& subFolder) {
    // The proxy's answer is dropped, so deleting a document that does not exist is silent.
    proxy_->remove(proxy_->documentPath(name, LocalStorageType::perUser, subFolder));
}

QStringList LocalStorageService::findObjects(const QString& subFolder) {
    // The sub-folder is appended to cachePath by hand rather than resolved by documentPath, so it
    // must pass the plain-name rule here.
    PlainName::require(subFolder, "folder name");
    return proxy_->list(proxy_->cachePath(LocalStorageType::perUser) + subFolder);
}

QString LocalStorageService::backupStamp() const {
    // UTC to the millisecond with no separators, e.g. 123 ms after the epoch gives
    // "19700101T000000123Z".
    return QDateTime::fromMSecsSinceEpoch(clock_->nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
}

std::optional<QString> LocalStorageService::backupObject(const QString& name) {
    // The proxy answers none when there is no document to copy; only the copy's file name is
    // passed on, not its full path.
    const auto copy = proxy_->backup(proxy_->documentPath(name, LocalStorageType::perUser), backupStamp());
    if (!copy) return std::nullopt;
    return QFileInfo(*copy).fileName();
}

QString LocalStorageService::backupText(const QString& name, const QString& text) {
    const QString base = proxy_->documentPath(name, LocalStorageType::perUser) + QStringLiteral(".backup-") + backupStamp();
    QString target = base;
    // When the stamped name is already taken, e.g. by two backups in the same millisecond, "-2",
    // "-3", … are tried in turn: with "…Z" and "…Z-2" both present, the text goes to "…Z-3".
    for (int n = 2; QFileInfo::exists(target); ++n) target = base + QStringLiteral("-%1").arg(n);
    proxy_->write(target, text);
    return QFileInfo(target).fileName();
}

namespace {
// Whether a backup holds the content: the same bytes, or the same JSON value written otherwise
// (a document saved again with what it could not read kept as stored).
std::function<bool(const QByteArray&)> sameContentAs(const QByteArray& content) {
    // The document's own content is parsed at most once, and only when a backup's bytes differ;
    // the shared optional carries the parsed value across findBackup's calls. Parsing with
    // exceptions off yields a discarded value for text that is not JSON.
    auto json = std::make_shared<std::optional<Json>>();
    return [content, json](const QByteArray& kept) {
        if (kept == content) return true;
        if (!*json) *json = Json::parse(content.toStdString(), nullptr, false);
        // Content that is not JSON matches only byte for byte.
        if ((*json)->is_discarded()) return false;
        const Json other = Json::parse(kept.toStdString(), nullptr, false);
        // A backup that is the same JSON value written with different formatting still counts as
        // the same content.
        return !other.is_discarded() && other == **json;
    };
}
}  // namespace

std::optional<QString> LocalStorageService::backupObjectOnce(const QString& name) {
    const QString path = proxy_->documentPath(name, LocalStorageType::perUser);
    QFile file(path);
    // A document that cannot be opened falls back to a plain backup, which answers none when there
    // is no document.
    if (!file.open(QIODevice::ReadOnly)) return backupObject(name);
    if (const auto kept = proxy_->findBackup(path, sameContentAs(file.readAll()))) return QFileInfo(*kept).fileName();
    return backupObject(name);
}

QString LocalStorageService::backupTextOnce(const QString& name, const QString& text) {
    const QString path = proxy_->documentPath(name, LocalStorageType::perUser);
    // The text is compared as UTF-8 bytes, the encoding the documents are stored in.
    if (const auto kept = proxy_->findBackup(path, sameContentAs(text.toUtf8()))) return QFileInfo(*kept).fileName();
    return backupText(name, text);
}

}  // namespace zt
