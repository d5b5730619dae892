#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "services/backend/RemoteStorageUserAccount.h"

namespace zt {

class AuthenticationService;
class SupabaseService;

// Reads and writes files of the signed-in user in the backend's storage (bucket
// "user_account"). Documents live under "<user id>\<name>". A refusal of the storage is
// raised as RemoteStorageException (a ServerException with the storage's message, status and
// error code); nobody signed in as ServerException; other errors unchanged.
class RemoteStorageService {
public:
    static constexpr const char* bucket = "user_account";

    RemoteStorageService(SupabaseService& supabase, AuthenticationService& authentication);

    // The document's text, or none for an empty file.
    QCoro::Task<std::optional<QString>> downloadToString(QString name);
    QCoro::Task<QString> uploadFromString(QString text, QString name);
    // Uploads, replacing a stored file; answers the path.
    QCoro::Task<QString> uploadFromBytes(QByteArray bytes, QString name);
    QCoro::Task<QByteArray> downloadFile(QString path);
    QCoro::Task<void> deleteFile(QString path);

    // The path of a user's document: the user id, a backslash, the name.
    static QString userPath(const QString& userId, const QString& name);

    RemoteStorageUserAccount& userAccount() { return userAccount_; }

private:
    QString requireUserPath(const QString& name);

    SupabaseService& supabase_;
    AuthenticationService& authentication_;
    RemoteStorageUserAccount userAccount_;
};

}  // namespace zt
