#pragma once

#include <QProcess>
#include <QUrl>
#include <memory>

#include "core/json/Json.h"
#include "services/backend/SupabaseClient.h"
#include "support/AsyncTestSupport.h"
#include "support/QtPrinters.h"

namespace zt::test {

// The backend stand-in (tests/tools/backend_standin.js) on 127.0.0.1, running in a node
// child process for the life of the object, with its test controls.
class BackendStandIn {
public:
    static constexpr const char* anonKey = "standin-anon-key";
    static constexpr const char* email = "trader@example.com";
    static constexpr const char* password = "correct horse";

    BackendStandIn();
    ~BackendStandIn();

    QUrl url() const { return url_; }
    BackendSettings settings() const;

    // Test controls (not recorded): every request seen since the last reset, the server
    // function calls, the stored objects.
    Json requests();
    Json calls();
    Json objects();
    void reset();
    // Answers status and body on the next count requests to path (of that method only, when given).
    void fault(const QString& path, int status, const Json& body, int count = 1, const QByteArray& method = {});
    // Keeps back the answers to the next count requests of the method to paths beginning with
    // pathPrefix, until release; heldCount is how many are kept back now.
    void hold(const QByteArray& method, const QString& pathPrefix, int count = 1);
    int heldCount();
    void release();
    // The code of the last password-reset mail sent to the address.
    QString lastCode(const QString& email);
    // Merges metadata into the user's record.
    void setMetadata(const QString& email, const Json& metadata);
    // The broker's authorisation page agrees to the request at url: the code for its state
    // waits for the code poll. Answers {"state", "code"}.
    Json authorizeBroker(const QUrl& url);
    // Sets the OAuth side's controls ("codeAfterPolls", "expirationDate", "rejectNext") given in
    // changes; answers the live broker tokens {"tokens", "refresh"}.
    Json oauth(const Json& changes = Json::object());
    // The database tables, by name.
    Json tables();
    // The address the stand-in redirects a GET of url to (no redirect followed).
    QUrl redirectOf(const QUrl& url);

private:
    QByteArray control(const QByteArray& method, const QString& pathAndQuery, const Json& body = nullptr);

    QProcess node_;
    QUrl url_;
};

// Runs a coroutine to its end while processing events, and gives its result or error. The events
// it posted are delivered first, as are those their listeners passed on (the client's changes
// reach the authentication service's listeners in two turns).
template <typename T>
T run(QCoro::Task<T> task, int limitMs = 20000) {
    auto outcome = startTask(std::move(task));
    if (!pumpUntil([&] { return outcome->done; }, limitMs)) throw std::runtime_error("The task did not end in time");
    for (int turn = 0; turn < 2; ++turn) QCoreApplication::sendPostedEvents();
    return outcome->get();
}

}  // namespace zt::test
