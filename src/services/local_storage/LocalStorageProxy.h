#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "services/local_storage/LocalStorageType.h"

namespace zt {

class UserIdSource;

// The folder naming shared by every platform's file store.
class LocalStorageProxyBase {
public:
    static constexpr const char* localFolder = "local";

    explicit LocalStorageProxyBase(const UserIdSource* userIds = nullptr) : userIds_(userIds) {}
    virtual ~LocalStorageProxyBase() = default;

    void setUserIdSource(const UserIdSource* userIds) { userIds_ = userIds; }
    const UserIdSource* userIdSource() const { return userIds_; }

    // "local" for allUsers and for a signed-out user; the signed-in user's id otherwise.
    // InvalidNameError when that id is not a plain name.
    QString getUserIdOrLocal(LocalStorageType type) const;

private:
    const UserIdSource* userIds_;
};

// The desktop file store: one folder per user inside the application-support folder.
// Names are plain names; writes are atomic (a temporary file renamed over the document).
class LocalStorageProxy : public LocalStorageProxyBase {
public:
    // supportFolder "" means the application-support folder.
    explicit LocalStorageProxy(QString supportFolder = {}, const UserIdSource* userIds = nullptr);

    // The folder of the type, created with its parents, ending with a separator.
    QString cachePath(LocalStorageType type) const;
    // The path of a document; InvalidNameError for a name (or sub-folder) that is not plain.
    QString documentPath(const QString& name, LocalStorageType type, const QString& subFolder = {}) const;

    // The file's text; validUtf8, when given, tells whether its bytes were valid UTF-8 (invalid
    // sequences read as U+FFFD).
    std::optional<QString> read(const QString& path, bool* validUtf8 = nullptr) const;
    void write(const QString& path, const QString& text) const;
    bool remove(const QString& path) const;
    // File names without their extension directly inside the folder; empty when it is absent.
    QStringList list(const QString& folder) const;
    // Removes the temporary files that an interrupted write of the file left beside it
    // ("<file>." and six letters or digits); the number removed.
    int removeTemporaryFiles(const QString& path) const;
    // Copies the file beside itself as "<file>.backup-<stamp>"; the copy's path.
    std::optional<QString> backup(const QString& path, const QString& stamp) const;
    // The path of a backup of the file ("<file>.backup-...") whose bytes the test accepts, if any.
    std::optional<QString> findBackup(const QString& path, const std::function<bool(const QByteArray&)>& same) const;

private:
    QString supportFolder() const;

    QString supportFolder_;
};

}  // namespace zt
