#pragma once

#include <QByteArray>
#include <memory>

#include "core/enums/EnumInfo.h"
#include "core/http/HttpClient.h"
#include "core/system/Clock.h"
#include "services/auto_update/UpdaterProxy.h"

namespace zt {

ZT_ENUM(UpdateCheckStatus, notChecked, upToDate, available, refused, failed)

// What the last check found.
struct UpdateCheckOutcome {
    UpdateCheckStatus status = UpdateCheckStatus::notChecked;
    std::optional<AppcastItem> item;  // the release considered
    QString message;                  // why it was refused or failed
};

// Our appcast-driven updater. A release counts only when the feed and its file come over https
// and the file's Ed25519 signature verifies under the public key; it is then reported to the
// event stream, never run: installing is left to the user.
class AppcastUpdater final : public UpdaterProxy {
public:
    // The public half of the key that signs our releases (raw, base64).
    static constexpr const char* releasePublicKey = "w2zDlMg+1KGjPHM30uqSzr6dzSedyqv08aTaUAdLxR8=";
    static constexpr qint64 defaultMaxFileBytes = 1024LL * 1024 * 1024;

    struct Dependencies {
        QString currentVersion;
        std::shared_ptr<HttpClient> http;  // none: the platform client
        std::shared_ptr<Clock> clock;      // none: the system clock
        QByteArray publicKey = QByteArray::fromBase64(releasePublicKey);
        // Also plain http on 127.0.0.1 / ::1 / localhost (tests serve feeds there).
        bool allowLoopbackHttp = false;
        qint64 maxFileBytes = defaultMaxFileBytes;
    };

    explicit AppcastUpdater(Dependencies dependencies);
    ~AppcastUpdater() override;

    BroadcastStream<UpdaterEvent>& events() override;
    QCoro::Task<void> setFeedURL(QUrl url) override;
    QCoro::Task<void> setScheduledCheckInterval(int seconds) override;
    QCoro::Task<void> checkForUpdates(bool inBackground) override;

    // One check, run to its end.
    QCoro::Task<UpdateCheckOutcome> check();
    const UpdateCheckOutcome& lastOutcome() const;
    const QUrl& feedUrl() const;
    int scheduledCheckInterval() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace zt
