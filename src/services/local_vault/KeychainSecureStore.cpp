/*
 * Runs QtKeychain's read, write and delete jobs as coroutines under one service name. Each method
 * builds its job on its own frame, runs it through runJob and then maps the job's error: an absent
 * entry is none for read and no failure for remove, and any other error becomes SecureStoreError.
 */
#include "services/local_vault/KeychainSecureStore.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace zt {

namespace {

template <typename JobT>
QCoro::Task<void> runJob(JobT& job, const QString& key) {
    // Auto-delete is off because the job is a local of the caller's coroutine frame, not a heap
    // object; the plain-text fallback is refused.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.start();
    // Suspends until the job emits finished; the caller reads job.error() afterwards.
    co_await qCoro(&job, &QKeychain::Job::finished);
}

SecureStoreError storeError(const QKeychain::Job& job) {
    // The keychain's error text names the failure, never the value.
    return SecureStoreError(job.errorString().toStdString());
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(service_);
    co_await runJob(job, key);
    if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job.error() != QKeychain::NoError) throw storeError(job);
    co_return job.textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(service_);
    job.setTextData(value);
    co_await runJob(job, key);
    if (job.error() != QKeychain::NoError) throw storeError(job);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(service_);
    co_await runJob(job, key);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) throw storeError(job);
}

}  // namespace zt
