/*
 * Provides test doubles for the repository storage. A fake backend keeps every user's files in one
 * map, with switches that make downloads or uploads fail. A Gate can hold uploads suspended, and
 * an await helper runs a task by pumping events until it finishes.
 */
#pragma once

#include <QMap>
#include <QString>
#include <coroutine>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/result/ServerException.h"
#include "services/repository/RepositoryRemoteStorage.h"
#include "support/AsyncTestSupport.h"

#include <gtest/gtest.h>

namespace zt::test {

// Holds coroutines that wait on it until the test opens it.
class Gate {
public:
    // Starts open, so waits complete at once unless a test closes the gate first.
    bool isOpen = true;
    std::vector<std::coroutine_handle<>> waiting;

    auto wait() {
        struct Awaiter {
            Gate& gate;
            bool await_ready() const { return gate.isOpen; }
            void await_suspend(std::coroutine_handle<> h) { gate.waiting.push_back(h); }
            void await_resume() {}
        };
        return Awaiter{*this};
    }
    void open() {
        isOpen = true;
        // Moves the list out before resuming, so a coroutine that waits again during resumption is
        // queued for the next open.
        auto resumed = std::move(waiting);
        waiting.clear();
        for (auto h : resumed) h.resume();
    }
};

// The backend's storage of every user, with the faults a real one shows.
class FakeRemoteStorage final : public RepositoryRemoteStorage {
public:
    std::optional<QString> userId;
    QMap<QString, QString> files;  // "<user id>\<name>" -> text
    bool failDownloads = false;
    bool failUploads = false;
    Gate uploadGate;
    int downloads = 0;
    std::vector<QString> uploads;  // paths, in order

    static QString path(const QString& user, const QString& name) { return user + QLatin1Char('\\') + name; }

    std::optional<QString> signedInUserId() const override { return userId; }

    // Counts every call, including those that then throw; an empty stored text is reported like a
    // missing file.
    QCoro::Task<std::optional<QString>> downloadToString(QString name) override {
        ++downloads;
        if (!userId) throw ServerException(QStringLiteral("Nobody is signed in"));
        if (failDownloads) throw std::runtime_error("Network is unreachable");
        auto it = files.constFind(path(*userId, name));
        if (it == files.cend() || it->isEmpty()) co_return std::nullopt;
        co_return *it;
    }

    QCoro::Task<void> uploadFromString(QString text, QString name) override {
        if (!userId) throw ServerException(QStringLiteral("Nobody is signed in"));
        const QString target = path(*userId, name);
        // The target is fixed before suspending, so a held upload still writes to the user who
        // started it.
        co_await uploadGate.wait();
        // Checked after the gate; a failing upload stores nothing and is not logged.
        if (failUploads) throw ServerException(QStringLiteral("The resource already exists"));
        files.insert(target, text);
        uploads.push_back(target);
    }
};

template <typename T>
T await(QCoro::Task<T> task) {
    auto outcome = startTask(std::move(task));
    // EXPECT instead of ASSERT, so a timeout is recorded and get still runs.
    EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
    return outcome->get();
}

}  // namespace zt::test
