/*
 * Maps storage locations onto folders under the application support folder and carries out the
 * file operations on them. getUserIdOrLocal picks a per-user folder or the shared local one,
 * cachePath creates and returns it, and documentPath appends a checked name and an optional
 * subfolder. read, write, remove, list, backup and the clean-up helpers then work on such paths.
 * Failures are thrown as runtime_error with a message from fileError, while a missing file or
 * folder yields nullopt, false, an empty list or zero.
 */
#include "services/local_storage/LocalStorageProxy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

#include "core/system/AppPaths.h"
#include "services/local_storage/PlainName.h"
#include "services/local_storage/UserIdSource.h"

namespace zt {

namespace {
// For example, fileError("read", "/x/a.json", "denied") reads "Unable to read /x/a.json: denied".
// It is returned, so each caller throws it.
std::runtime_error fileError(const char* action, const QString& path, const QString& reason) {
    return std::runtime_error(std::string("Unable to ") + action + " " + path.toStdString() + ": " +
                              reason.toStdString());
}
}  // namespace

QString LocalStorageProxyBase::getUserIdOrLocal(LocalStorageType type) const {
    // Shared storage, no id source or no current id all fall back to localFolder; only a present
    // id goes through PlainName::require, whose result names the folder.
    if (type == LocalStorageType::allUsers || !userIds_) return QString::fromLatin1(localFolder);
    const std::optional<QString> userId = userIds_->getUserId();
    if (!userId) return QString::fromLatin1(localFolder);
    return PlainName::require(*userId, "user id");
}

LocalStorageProxy::LocalStorageProxy(QString supportFolder, const UserIdSource* userIds)
    : LocalStorageProxyBase(userIds), supportFolder_(std::move(supportFolder)) {}

QString LocalStorageProxy::supportFolder() const {
    // An empty support folder given at construction means the application's default one.
    return supportFolder_.isEmpty() ? AppPaths::applicationSupportFolder() : supportFolder_;
}

QString LocalStorageProxy::cachePath(LocalStorageType type) const {
    const QString root = supportFolder();
    const QString folder = getUserIdOrLocal(type);
    QDir dir(root);
    // The root and the user folder are both made on every call, so callers may write straight into
    // the returned path.
    if (!dir.mkpath(QStringLiteral(".")) || !dir.mkpath(folder))
        throw fileError("create", QDir(root).filePath(folder), QStringLiteral("cannot create the folder"));
    // The trailing slash lets callers append a file name directly.
    return QDir(dir.filePath(folder)).path() + QLatin1Char('/');
}

QString LocalStorageProxy::documentPath(const QString& name, LocalStorageType type, const QString& subFolder) const {
    // The name is checked before cachePath creates any folder, and it is checked even when there
    // is no subfolder.
    PlainName::require(name, "document name");
    if (subFolder.isEmpty()) return cachePath(type) + name;
    PlainName::require(subFolder, "folder name");
    return cachePath(type) + subFolder + QLatin1Char('/') + name;
}

std::optional<QString> LocalStorageProxy::read(const QString& path, bool* validUtf8) const {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) throw fileError("read", path, file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Invalid UTF-8 does not stop the read: the decoder substitutes replacement characters, and
    // validUtf8, when given, reports false.
    QString text = decoder.decode(file.readAll());
    if (validUtf8) *validUtf8 = !decoder.hasError();
    return text;
}

void LocalStorageProxy::write(const QString& path, const QString& text) const {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) throw fileError("write", path, QStringLiteral("no folder"));
    // The text goes to a temporary file beside the document, which then replaces it whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw fileError("write", path, file.errorString());
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed commit throws. The uncommitted QSaveFile is then discarded,
    // leaving the previous document untouched.
    if (file.write(bytes) != bytes.size() || !file.commit()) throw fileError("write", path, file.errorString());
}

bool LocalStorageProxy::remove(const QString& path) const {
    QFile file(path);
    // Returns false when the file is already absent; throws only when removing it fails.
    if (!file.exists()) return false;
    if (!file.remove()) throw fileError("delete", path, file.errorString());
    return true;
}

QStringList LocalStorageProxy::list(const QString& folder) const {
    QStringList names;
    const QDir dir(folder);
    if (!dir.exists()) return names;
    // Dot files are an editor's back-ups and swap files or a writer's partial copies.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
        // Backup copies such as a.json.backup-S are skipped so that they never appear as
        // documents.
        if (entry.fileName().startsWith(QLatin1Char('.')) || entry.fileName().contains(QStringLiteral(".backup-")))
            continue;
        // completeBaseName drops only the last suffix, so a.b.json is listed as a.b.
        names.append(entry.completeBaseName());
    }
    return names;
}

int LocalStorageProxy::removeTemporaryFiles(const QString& path) const {
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    if (!dir.exists()) return 0;
    // The form of the temporary file that a save writes beside the document before it replaces it.
    const QRegularExpression temporary(QLatin1Char('^') + QRegularExpression::escape(target.fileName()) +
                                       QStringLiteral(R"(\.[A-Za-z0-9]{6}$)"));
    int removed = 0;
    // For layout.json this removes names like layout.json.Ab12Cd but not layout.json.backup-S.
    // Hidden files are included in the search.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!temporary.match(entry.fileName()).hasMatch()) continue;
        // The first failed removal throws; files already removed stay removed.
        if (!QFile::remove(entry.absoluteFilePath()))
            throw fileError("delete", entry.absoluteFilePath(), QStringLiteral("remove failed"));
        ++removed;
    }
    return removed;
}

std::optional<QString> LocalStorageProxy::backup(const QString& path, const QString& stamp) const {
    if (!QFile::exists(path)) return std::nullopt;
    QString target = path + QStringLiteral(".backup-") + stamp;
    // With stamp S the copy is path.backup-S, then path.backup-S-2, path.backup-S-3 and so on, up
    // to the first free name, so an existing backup is never overwritten.
    for (int n = 2; QFile::exists(target); ++n) target = path + QStringLiteral(".backup-") + stamp + QStringLiteral("-%1").arg(n);
    if (!QFile::copy(path, target)) throw fileError("back up", path, QStringLiteral("copy failed"));
    return target;
}

std::optional<QString> LocalStorageProxy::findBackup(const QString& path,
                                                     const std::function<bool(const QByteArray&)>& same) const {
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QStringLiteral(".backup-");
    // Each file named like a backup of path is read whole and passed to same; the first one it
    // accepts is returned, and files that cannot be opened are passed over.
    for (const QFileInfo& entry : info.dir().entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        QFile file(entry.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly) && same(file.readAll())) return entry.absoluteFilePath();
    }
    return std::nullopt;
}

}  // namespace zt
