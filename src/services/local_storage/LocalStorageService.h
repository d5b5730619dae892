#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "services/local_storage/LocalStorageProxy.h"
#include "services/local_storage/LocalStorageType.h"

namespace zt {

class Clock;

// Named UTF-8 text documents in the per-user folder (or the folder shared by all users) of the
// application-support folder. Every name is a plain name (InvalidNameError otherwise); a write
// replaces the document atomically. Calls come from the user-interface thread and complete
// before they return.
class LocalStorageService {
public:
    // Sub-folder of the per-user folder that holds the user's indicator scripts.
    static constexpr const char* indicatorsFolder = "indicators";

    explicit LocalStorageService(std::unique_ptr<LocalStorageProxy> proxy = std::make_unique<LocalStorageProxy>(),
                                 std::shared_ptr<Clock> clock = {});

    LocalStorageProxy& proxy() { return *proxy_; }
    void setUserIdSource(const UserIdSource* userIds) { proxy_->setUserIdSource(userIds); }
    const UserIdSource* userIdSource() const { return proxy_->userIdSource(); }

    // The document's text; none when it does not exist. Bytes that are not UTF-8 read as U+FFFD
    // (logged).
    std::optional<QString> readObject(const QString& name, LocalStorageType type = LocalStorageType::perUser,
                                      const QString& subFolder = {});
    // A per-user document as readObject reads it, and whether its bytes were valid UTF-8.
    struct StoredText {
        QString text;
        bool validUtf8 = true;
    };
    std::optional<StoredText> readText(const QString& name);
    // Creates or replaces the document with the whole text.
    void writeObject(const QString& name, const QString& text, LocalStorageType type = LocalStorageType::perUser,
                     const QString& subFolder = {});
    // Deletes the document from the per-user folder when it exists (never from the shared one).
    void deleteObject(const QString& name, const QString& subFolder = {});
    // Names, without extension, of the files in the per-user folder's sub-folder ("indicators"
    // by default); empty when the sub-folder does not exist.
    QStringList findObjects(const QString& subFolder = QString::fromLatin1(indicatorsFolder));

    // Removes what an interrupted save of the per-user document left beside it; the number removed.
    int removeTemporaryFiles(const QString& name);

    // Keeps a copy of the per-user document beside it, named "<name>.backup-<UTC time>", before
    // it is replaced or deleted; answers the copy's file name, none when there is no document.
    std::optional<QString> backupObject(const QString& name);
    // Keeps the text as a backup of the per-user document "<name>" (a damaged copy that never
    // became the document itself); answers the copy's file name.
    QString backupText(const QString& name, const QString& text);
    // As backupObject and backupText, but a content already kept in a backup is not copied
    // again: the answer is then that backup's file name.
    std::optional<QString> backupObjectOnce(const QString& name);
    QString backupTextOnce(const QString& name, const QString& text);

private:
    QString backupStamp() const;

    std::unique_ptr<LocalStorageProxy> proxy_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace zt
