/*
 * Keeps session values in the platform's secure store through QtKeychain jobs, one job per call.
 * Each job runs to completion before its result is read, and every job has the insecure fallback
 * turned off.
 */
#include "services/backend/KeychainSessionStore.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace zt {

namespace {

template <typename JobT>
QCoro::Task<void> runJob(JobT& job) {
    // The job lives on the coroutine's frame, so auto-delete is turned off to keep the library
    // from deleting it after it finishes.
    job.setAutoDelete(false);
    job.start();
    // Suspends until the job emits finished.
    co_await qCoro(&job, &QKeychain::Job::finished);
}

}  // namespace

KeychainSessionStore::KeychainSessionStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSessionStore::read(QString key) {
    QKeychain::ReadPasswordJob job(service_);
    job.setInsecureFallback(false);
    job.setKey(key);
    co_await runJob(job);
    // Any error, a key that is not stored included, reads as none.
    if (job.error() != QKeychain::NoError) co_return std::nullopt;
    co_return job.textData();
}

QCoro::Task<void> KeychainSessionStore::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(service_);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(value);
    co_await runJob(job);
    // The store's error text never holds the value itself.
    if (job.error() != QKeychain::NoError)
        throw std::runtime_error(("Error saving value: " + job.errorString()).toStdString());
}

QCoro::Task<void> KeychainSessionStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setInsecureFallback(false);
    job.setKey(key);
    // The job's error is not checked, so a failed or needless deletion does not raise.
    co_await runJob(job);
}

}  // namespace zt
