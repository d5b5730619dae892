#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "core/json/Json.h"

namespace zt {

class LocalStorageService;
class RepositoryRemoteStorage;

// What every storage of the repository shares: the local file store, the remote copy (none
// in a build without backend) and the version written into the documents.
struct RepositoryEnvironment {
    LocalStorageService& local;
    RepositoryRemoteStorage* remote = nullptr;
    QString version;

    // The signed-in user's id, or "" when nobody is signed in (the folder "local");
    // InvalidNameError when the id is not a plain name.
    QString currentAccount() const;
};

// A stored document that cannot be used: not JSON, not an object, or not readable.
class DamagedDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One persisted document of the repository: its in-memory value, its local file "<name>.json"
// in the per-user folder and, when signed in, its remote copy.
//
// The value belongs to the account it was loaded for. Loading for another signed-in account
// starts from the default document, so nothing of one account reaches another; a signed-out
// workspace is kept by an account that has no stored copy yet. A storage saves only for the
// account its value belongs to, and uploads only once a download for that account succeeded.
// A damaged or unusable stored document is backed up beside itself and replaced by the default;
// one that reads with fallbacks (a skipped element, a missing list, bytes that are not UTF-8) is
// used and backed up at once, before a save can overwrite it. A save never writes a document
// that the next load would reject.
class RepositoryStorage {
public:
    RepositoryStorage(QString name, const RepositoryEnvironment& environment);
    virtual ~RepositoryStorage() = default;
    RepositoryStorage(const RepositoryStorage&) = delete;
    RepositoryStorage& operator=(const RepositoryStorage&) = delete;

    const QString& name() const { return name_; }
    // "<name>.json", locally and remotely.
    QString fileName() const { return name_ + QStringLiteral(".json"); }
    const QString& lastUploadedJson() const { return lastUploadedJson_; }
    // The account the value belongs to ("" signed out); none before the first load.
    const std::optional<QString>& ownerAccount() const { return owner_; }
    // Whether the remote copy of the owner was downloaded (or found absent) since the last load.
    bool isRemoteVerified() const { return remoteVerified_; }

    // Reads the stored document of the current account into the value (see the class comment).
    QCoro::Task<void> load();
    // Writes the value locally and uploads it when signed in and changed since the last upload.
    QCoro::Task<void> save();
    // Writes the value locally; gives the JSON text.
    QString saveLocal();
    // Deletes the local file of the document, when it exists.
    void deleteLocal();
    // The value's JSON text.
    QString encodedText() const;
    // Makes this new (default) storage the current account's document in place of the
    // previous one; it uploads only when the previous one had reached the remote copy.
    void replaces(const RepositoryStorage& previous);

protected:
    enum class Check { valid, invalid };

    // Whether a stored text can be used; the document is its JSON form (discarded when the text
    // is no JSON). Raises DamagedDocumentError when the document cannot even be checked.
    virtual Check check(const QString& text, const Json& document) const = 0;
    // The value from the document; raises when it cannot be read.
    virtual void decode(const Json& document) = 0;
    virtual Json encode() const = 0;
    // Makes the value the default document.
    virtual void resetValue() = 0;
    // Makes the value one that the check accepts once written; runs before every write.
    virtual void prepareForSave() {}
    // Logged when a stored document fails the check ("Invalid ... - reset the context").
    virtual QString invalidMessage() const = 0;
    // Logged before the error when a stored document cannot be read ("Error decoding ...: ").
    virtual QString decodeErrorPrefix() const = 0;

    const RepositoryEnvironment& environment() const { return env_; }

private:
    QCoro::Task<std::optional<QString>> fetchText(const QString& account);
    std::optional<QString> readLocal();
    // Keeps a copy of a stored text that did not read cleanly (once per text).
    void keepUncleanCopy(const QString& text, bool fromRemote);
    QCoro::Task<void> use(const QString& account, const QString& text, bool fromRemote);
    // Backs up the damaged copies, then stores the default document for the account.
    QCoro::Task<void> replaceByDefault(const QString& account, std::optional<QString> remoteText);
    QCoro::Task<void> store(const QString& account);
    void writeLocal(const QString& account, const QString& text);
    bool ownsCurrentAccount(const QString& account) const { return owner_ && *owner_ == account; }

    QString name_;
    const RepositoryEnvironment& env_;
    QString lastUploadedJson_;
    std::optional<QString> owner_;
    bool remoteVerified_ = false;
    bool unsyncedLocalWrites_ = false;
    bool fromRemote_ = false;
    bool invalidUtf8_ = false;  // the local text read last had bytes that are not UTF-8
    std::optional<QString> keptText_;
};

// A storage holding a document of type T.
template <typename T>
class TypedRepositoryStorage : public RepositoryStorage {
public:
    using RepositoryStorage::RepositoryStorage;
    const std::shared_ptr<T>& value() const { return value_; }

protected:
    std::shared_ptr<T> value_;
};

}  // namespace zt
