/*
 * Runs appcast update checks: it fetches the feed from a secure address, picks the newest release
 * above the current version, downloads its file and verifies its Ed25519 signature before
 * reporting it. All mutable data lives in a shared State. Timers hold it through a weak pointer
 * and launched checks through a shared one, so a check can outlive the call that started it. Each
 * outcome is kept as the last one and turned into one event on the stream.
 */
#include "services/auto_update/AppcastUpdater.h"

#include <vector>

#include "core/async/Launch.h"
#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpUtils.h"
#include "core/log/LogService.h"
#include "services/auto_update/Ed25519.h"

namespace zt {

namespace {

// A release that must not be used; its text says why.
class RefusedUpdate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString statusText(int status) { return QString::number(status); }

// Lets a task that has a result be launched where a task without one is expected.
template <typename T>
QCoro::Task<> discardResult(QCoro::Task<T> task) {
    co_await std::move(task);
}

}  // namespace

struct AppcastUpdater::State {
    Dependencies deps;
    QUrl feed;
    int interval = 0;
    std::unique_ptr<ClockTimer> schedule;
    BroadcastStream<UpdaterEvent> events;
    UpdateCheckOutcome last;
    bool checking = false;

    // Replaces any existing timer, and a non-positive interval leaves none. The timer holds only a
    // weak pointer, so it never keeps the state alive. On each firing it re-arms itself before
    // launching the check.
    void arm(const std::shared_ptr<State>& self) {
        schedule.reset();
        if (interval <= 0) return;
        std::weak_ptr<State> weak = self;
        schedule = deps.clock->startTimer(std::chrono::seconds(interval), [weak] {
            if (auto alive = weak.lock()) {
                alive->arm(alive);
                launch(alive, discardResult(run(alive)), QStringLiteral("Update check"));
            }
        });
    }

    // Checks the address before anything is sent. Any status but 200 raises a plain failure rather
    // than a refusal, so the outcome becomes failed.
    QCoro::Task<QByteArray> fetch(QUrl url, const char* what) {
        if (!HttpUtils::isSecureAddress(url, deps.allowLoopbackHttp))
            throw RefusedUpdate(std::string("The ") + what + " is not an https address");
        HttpRequest request;
        request.url = url;
        const HttpResponse response = co_await deps.http->send(std::move(request));
        if (response.statusCode != 200)
            throw std::runtime_error(std::string("The ") + what + " answered " + statusText(response.statusCode).toStdString());
        co_return response.body;
    }

    QCoro::Task<UpdateCheckOutcome> findUpdate() {
        const QByteArray feedText = co_await fetch(feed, "update feed");
        std::optional<AppcastItem> newest = newestUpdate(parseAppcast(feedText), deps.currentVersion);
        if (!newest) co_return UpdateCheckOutcome{UpdateCheckStatus::upToDate, std::nullopt, {}};
        UpdateCheckOutcome outcome{UpdateCheckStatus::refused, newest, {}};
        if (newest->edSignature.isEmpty()) throw RefusedUpdate("The update has no Ed25519 signature");
        // The announced length is checked before the download and again against the bytes
        // received, and the real size is checked against the cap. A feed that omits the length is
        // therefore still rejected past maxFileBytes.
        if (newest->length && *newest->length > deps.maxFileBytes) throw RefusedUpdate("The update is too large");
        const QByteArray file = co_await fetch(newest->url, "update file");
        if (file.size() > deps.maxFileBytes) throw RefusedUpdate("The update is too large");
        if (newest->length && *newest->length != file.size())
            throw RefusedUpdate("The update file does not have the announced length");
        if (!verifyEd25519(deps.publicKey, file, newest->edSignature))
            throw RefusedUpdate("The update's signature does not verify");
        outcome.status = UpdateCheckStatus::available;
        co_return outcome;
    }

    static QCoro::Task<UpdateCheckOutcome> run(std::shared_ptr<State> self) {
        // A check that is already running is not duplicated; the caller gets the previous outcome
        // at once.
        if (self->checking) co_return UpdateCheckOutcome(self->last);  // a copy: the last outcome stays
        self->checking = true;
        self->events.post({UpdaterEventType::checkingForUpdate, std::nullopt, {}});
        UpdateCheckOutcome outcome;
        try {
            if (!self->feed.isValid() || self->feed.isEmpty()) throw std::runtime_error("No update feed is set");
            outcome = co_await self->findUpdate();
        } catch (const RefusedUpdate& refused) {
            outcome.status = UpdateCheckStatus::refused;
            outcome.message = QString::fromUtf8(refused.what());
        } catch (const std::exception& error) {
            outcome.status = UpdateCheckStatus::failed;
            outcome.message = QString::fromUtf8(error.what());
        }
        // Reached after any std::exception, so a failed check does not leave checking set.
        self->checking = false;
        self->last = outcome;
        switch (outcome.status) {
        case UpdateCheckStatus::available:
            self->events.post({UpdaterEventType::updateAvailable, outcome.item, {}});
            break;
        case UpdateCheckStatus::upToDate:
            self->events.post({UpdaterEventType::updateNotAvailable, std::nullopt, {}});
            break;
        // Refused and failed outcomes are both logged and posted as a single error event carrying
        // their message.
        default:
            LogService::error(outcome.message, QStringLiteral("Update check"));
            self->events.post({UpdaterEventType::error, std::nullopt, outcome.message});
            break;
        }
        co_return outcome;
    }
};

AppcastUpdater::AppcastUpdater(Dependencies dependencies) : state_(std::make_shared<State>()) {
    state_->deps = std::move(dependencies);
    if (!state_->deps.http) state_->deps.http = std::make_shared<DefaultHttpClient>();
    if (!state_->deps.clock) state_->deps.clock = Clock::system();
}

// Destroying the timer first stops further scheduled checks; a launched check that still holds the
// state can finish.
AppcastUpdater::~AppcastUpdater() { state_->schedule.reset(); }

BroadcastStream<UpdaterEvent>& AppcastUpdater::events() { return state_->events; }

QCoro::Task<void> AppcastUpdater::setFeedURL(QUrl url) {
    state_->feed = std::move(url);
    co_return;
}

QCoro::Task<void> AppcastUpdater::setScheduledCheckInterval(int seconds) {
    state_->interval = seconds;
    state_->arm(state_);
    co_return;
}

QCoro::Task<void> AppcastUpdater::checkForUpdates(bool inBackground) {
    if (inBackground) {
        // Launched detached, so its result is seen only through events and lastOutcome.
        launch(state_, discardResult(State::run(state_)), QStringLiteral("Update check"));
        co_return;
    }
    co_await State::run(state_);
}

QCoro::Task<UpdateCheckOutcome> AppcastUpdater::check() { return State::run(state_); }

const UpdateCheckOutcome& AppcastUpdater::lastOutcome() const { return state_->last; }

const QUrl& AppcastUpdater::feedUrl() const { return state_->feed; }

int AppcastUpdater::scheduledCheckInterval() const { return state_->interval; }

}  // namespace zt
