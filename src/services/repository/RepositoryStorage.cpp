#include "services/repository/RepositoryStorage.h"

#include "core/json/JsonRead.h"
#include "core/log/LogService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_storage/PlainName.h"
#include "services/repository/RepositoryRemoteStorage.h"

namespace zt {

QString RepositoryEnvironment::currentAccount() const {
    if (!remote) return {};
    const std::optional<QString> userId = remote->signedInUserId();
    // The id names the local folder and the remote path: only a plain name is accepted.
    return userId ? PlainName::require(*userId, "user id") : QString();
}

RepositoryStorage::RepositoryStorage(QString name, const RepositoryEnvironment& environment)
    : name_(std::move(name)), env_(environment) {}

QString RepositoryStorage::encodedText() const { return QString::fromStdString(encode().dump()); }

void RepositoryStorage::replaces(const RepositoryStorage& previous) {
    const QString account = env_.currentAccount();
    owner_ = account;
    remoteVerified_ = previous.remoteVerified_ && previous.owner_ == account;
}

QCoro::Task<void> RepositoryStorage::load() {
    const QString account = env_.currentAccount();
    if (!ownsCurrentAccount(account)) {
        // Another signed-in account's document never reaches this one; a signed-out workspace
        // stays in memory for an account that has no stored copy yet.
        if (owner_ && !owner_->isEmpty()) resetValue();
        owner_.reset();
        lastUploadedJson_.clear();
        remoteVerified_ = false;
        unsyncedLocalWrites_ = false;
    }
    try {
        env_.local.removeTemporaryFiles(fileName());
    } catch (const std::exception& e) {
        LogService::error(e);
    }
    const std::optional<QString> text = co_await fetchText(account);
    if (text) co_await use(account, *text, fromRemote_);
    owner_ = account;
}

std::optional<QString> RepositoryStorage::readLocal() {
    std::optional<LocalStorageService::StoredText> stored = env_.local.readText(fileName());
    if (!stored) return std::nullopt;
    invalidUtf8_ = !stored->validUtf8;
    return std::move(stored->text);
}

QCoro::Task<std::optional<QString>> RepositoryStorage::fetchText(const QString& account) {
    fromRemote_ = false;
    invalidUtf8_ = false;
    if (account.isEmpty()) co_return readLocal();
    try {
        std::optional<QString> text = co_await env_.remote->downloadToString(fileName());
        remoteVerified_ = true;
        if (!text || text->isEmpty()) co_return std::nullopt;
        fromRemote_ = true;
        co_return text;
    } catch (const std::exception& e) {
        // Without the remote copy the local copy serves, and nothing is uploaded until a
        // download succeeds.
        remoteVerified_ = false;
        LogService::error(e, QStringLiteral("Unable to download ") + fileName());
    }
    co_return readLocal();
}

QCoro::Task<void> RepositoryStorage::use(const QString& account, const QString& text, bool fromRemote) {
    const std::optional<QString> damagedCopy = fromRemote ? std::optional<QString>(text) : std::nullopt;
    Check outcome = Check::valid;
    std::string damage;
    int readIssues = 0;
    try {
        const Json document = Json::parse(text.toStdString(), nullptr, false);
        outcome = check(text, document);
        if (outcome == Check::valid) {
            if (!document.is_object()) throw DamagedDocumentError("The document is not a JSON object");
            const JsonReadScope scope;
            decode(document);
            readIssues = scope.issues();
        }
    } catch (const std::exception& e) {
        damage = e.what();
    }
    if (!damage.empty()) {
        LogService::error(decodeErrorPrefix() + QString::fromStdString(damage));
        co_await replaceByDefault(account, damagedCopy);
        co_return;
    }
    if (outcome == Check::invalid) {
        LogService::error(invalidMessage());
        co_await replaceByDefault(account, damagedCopy);
        co_return;
    }
    if (readIssues > 0 || invalidUtf8_) keepUncleanCopy(text, fromRemote);
    if (fromRemote) {
        const std::optional<QString> local = env_.local.readObject(fileName());
        // Changes kept only locally while the remote copy could not be reached are not lost.
        if (unsyncedLocalWrites_ && local && *local != text) env_.local.backupObject(fileName());
        env_.local.writeObject(fileName(), text);
        unsyncedLocalWrites_ = false;
    }
}

void RepositoryStorage::keepUncleanCopy(const QString& text, bool fromRemote) {
    if (keptText_ == text) return;
    // The local file holds the bytes as read; a remote copy is kept as the text it gave. A
    // content kept by an earlier run is not copied again at every start.
    const std::optional<QString> copy = fromRemote ? std::optional<QString>(env_.local.backupTextOnce(fileName(), text))
                                                   : env_.local.backupObjectOnce(fileName());
    keptText_ = text;
    LogService::error(QStringLiteral("The document ") + fileName() + QStringLiteral(" did not read cleanly"),
                      QStringLiteral("A copy is kept as ") + copy.value_or(QString()));
}

QCoro::Task<void> RepositoryStorage::replaceByDefault(const QString& account, std::optional<QString> remoteText) {
    // The local copy is about to be replaced; a damaged remote copy that differs from it is kept too.
    if (remoteText && env_.local.readObject(fileName()) != remoteText) env_.local.backupText(fileName(), *remoteText);
    env_.local.backupObject(fileName());
    deleteLocal();
    resetValue();
    try {
        co_await store(account);
    } catch (const std::exception& e) {
        // The default is stored locally; the next save uploads it.
        LogService::error(e, QStringLiteral("Unable to save the default ") + name_);
    }
}

QCoro::Task<void> RepositoryStorage::save() {
    const QString account = env_.currentAccount();
    // Until the current account's documents are loaded, the value belongs to no one here.
    if (!ownsCurrentAccount(account)) co_return;
    co_await store(account);
}

QString RepositoryStorage::saveLocal() {
    prepareForSave();
    const QString text = encodedText();
    if (!ownsCurrentAccount(env_.currentAccount())) return text;
    writeLocal(env_.currentAccount(), text);
    return text;
}

void RepositoryStorage::writeLocal(const QString& account, const QString& text) {
    env_.local.writeObject(fileName(), text);
    if (!account.isEmpty() && !remoteVerified_) unsyncedLocalWrites_ = true;
}

QCoro::Task<void> RepositoryStorage::store(const QString& account) {
    prepareForSave();
    const QString text = encodedText();
    writeLocal(account, text);
    if (account.isEmpty() || !remoteVerified_ || text == lastUploadedJson_) co_return;
    co_await env_.remote->uploadFromString(text, fileName());
    lastUploadedJson_ = text;
}

void RepositoryStorage::deleteLocal() { env_.local.deleteObject(fileName()); }

}  // namespace zt
