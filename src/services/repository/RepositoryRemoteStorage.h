#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zt {

// What the repository needs of the backend: who is signed in, and the signed-in user's copy of
// a document in the backend's storage ("<user id>\<name>" in the bucket "user_account").
class RepositoryRemoteStorage {
public:
    virtual ~RepositoryRemoteStorage() = default;

    // The id of the signed-in backend user; none when no account is held.
    virtual std::optional<QString> signedInUserId() const = 0;
    // The stored text of the document; none when the user has no copy of it or the copy is
    // empty. Any other failure (no network, refusal) raises.
    virtual QCoro::Task<std::optional<QString>> downloadToString(QString name) = 0;
    // Stores the text as the document, replacing a stored copy; raises on failure
    // (ServerException with the backend's message for a refusal).
    virtual QCoro::Task<void> uploadFromString(QString text, QString name) = 0;
};

}  // namespace zt
