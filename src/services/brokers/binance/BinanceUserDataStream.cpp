/*
 * Keeps the account's live updates coming over the WebSocket API and falls back to REST polling
 * while that fails. Every callback holds a weak pointer to one shared State, so timers and socket
 * handlers do nothing once the stream is gone. A run goes start, then a signed subscription
 * request on connect, then an answer within subscribeTimeout. Success marks the stream up and ends
 * polling, and a clock error triggers a resync and a retry. A refusal, a missing answer or a drop
 * goes down and starts polling, and each poll round may ask for the subscription again.
 */
#include "services/brokers/binance/BinanceUserDataStream.h"

#include <QMessageAuthenticationCode>

#include "core/async/Launch.h"
#include "core/http/HttpErrors.h"
#include "core/log/LogService.h"
#include "core/json/JsonRead.h"

namespace zt {

const QString BinanceUserDataStream::subscribeMethod = QStringLiteral("userDataStream.subscribe.signature");
const QString BinanceUserDataStream::unavailableNotice =
    QStringLiteral("Binance account updates are delayed: orders and balances are read every 5 seconds until the "
                   "account stream is back.");

namespace {
const QString logLabel = QStringLiteral("Binance user data stream");
}  // namespace

// pendingId is the one request awaiting an answer, requests numbers the ids, resyncs counts clock
// retries since the last success, and lastRequestMs spaces resubscribe attempts.
struct BinanceUserDataStream::State {
    explicit State(Links links_) : links(std::move(links_)) {}

    Links links;
    std::shared_ptr<BrokerStreamSocket> socket;
    std::unique_ptr<ClockTimer> answerTimer;
    std::unique_ptr<ClockTimer> pollTimer;
    std::optional<QString> pendingId;
    int requests = 0;
    int resyncs = 0;
    qint64 lastRequestMs = 0;
    bool running = false;
    bool subscribed = false;
    bool polling = false;
};

namespace {

using State = BinanceUserDataStream::State;

void goDown(const std::shared_ptr<State>& state, const QString& reason);
void sendSubscription(const std::shared_ptr<State>& state);

void schedulePoll(const std::shared_ptr<State>& state, std::chrono::milliseconds delay);

// The poll function is copied out and the lock released before awaiting, so a long poll does not
// keep State alive.
QCoro::Task<> pollOnce(std::weak_ptr<State> weak) {
    std::function<QCoro::Task<>()> poll;
    if (auto state = weak.lock()) poll = state->links.poll;
    if (poll) {
        try {
            co_await poll();
        } catch (const HttpCancelledError&) {
            co_return;  // the stream's owner ended it
        } catch (const std::exception& e) {
            LogService::error(e, QStringLiteral("Binance account poll failed"));
        }
    }
    auto state = weak.lock();
    // A poll finishing after backUp or stop schedules no further round.
    if (!state || !state->running || !state->polling) co_return;
    // Ask for the stream again now and then while the connection is up.
    const qint64 now = state->links.clock->nowMs();
    const auto since = std::chrono::milliseconds(now - state->lastRequestMs);
    // Only when no request is pending and the last attempt, sent or not, is at least
    // resubscribePeriod old.
    if (!state->subscribed && !state->pendingId && since >= BinanceUserDataStream::resubscribePeriod)
        sendSubscription(state);
    schedulePoll(state, BinanceUserDataStream::pollPeriod);
}

void schedulePoll(const std::shared_ptr<State>& state, std::chrono::milliseconds delay) {
    std::weak_ptr<State> weak = state;
    // Replaces any earlier poll timer; the callback checks again that polling is still wanted.
    state->pollTimer = state->links.clock->startTimer(delay, [weak] {
        auto alive = weak.lock();
        if (!alive || !alive->running || !alive->polling) return;
        launch(weak, pollOnce(weak), QStringLiteral("Binance account poll"));
    });
}

// Always clears subscribed, but only the first fall while running logs, shows the notice and
// starts an immediate poll; later falls while polling stay silent.
void goDown(const std::shared_ptr<State>& state, const QString& reason) {
    state->subscribed = false;
    if (!state->running || state->polling) return;
    LogService::error(reason + QStringLiteral("; reading the account over REST until it is back"), logLabel);
    state->polling = true;
    if (state->links.showNotice) state->links.showNotice(BinanceUserDataStream::unavailableNotice);
    schedulePoll(state, std::chrono::milliseconds(0));
}

// Resetting resyncs gives a later clock error its full retries; a poll already running stops after
// it ends, in pollOnce.
void backUp(const std::shared_ptr<State>& state) {
    state->subscribed = true;
    state->resyncs = 0;
    if (!state->polling) return;
    state->polling = false;
    state->pollTimer.reset();
}

void sendSubscription(const std::shared_ptr<State>& state) {
    if (!state->running || !state->socket) return;
    // Ids count up per stream: "user-data-1", "user-data-2", and so on.
    const QString id = QStringLiteral("user-data-%1").arg(++state->requests);
    // Stamped before sending, so a failed send also pushes back the next resubscribe from
    // pollOnce.
    state->lastRequestMs = state->links.clock->nowMs();
    const QString request = BinanceUserDataStream::subscribeRequest(id, state->links.apiKey, state->links.apiSecret,
                                                                    state->links.timestamp());
    if (!state->socket->send(request)) return;  // not connected: the next connection asks
    state->pendingId = id;
    std::weak_ptr<State> weak = state;
    // The id check keeps an earlier request's timer from acting once a newer request or its answer
    // has replaced it.
    state->answerTimer = state->links.clock->startTimer(BinanceUserDataStream::subscribeTimeout, [weak, id] {
        auto alive = weak.lock();
        if (!alive || alive->pendingId != id) return;
        alive->pendingId.reset();
        goDown(alive, QStringLiteral("The user data subscription was not answered"));
    });
}

QCoro::Task<> resyncAndSubscribe(std::weak_ptr<State> weak) {
    std::function<QCoro::Task<bool>()> resync;
    if (auto state = weak.lock()) resync = state->links.resyncClock;
    // The subscription is sent again whatever the resync reports.
    if (resync) co_await resync();
    if (auto state = weak.lock()) sendSubscription(state);
}

void onAnswer(const std::shared_ptr<State>& state, const Json& answer) {
    // Answers to other or timed-out requests are ignored.
    if (!answer["id"].is_string() || QString::fromStdString(answer["id"].get<std::string>()) != state->pendingId) return;
    state->pendingId.reset();
    state->answerTimer.reset();
    if (answer.value("status", 0) == 200) {
        backUp(state);
        return;
    }
    const Json error = answer.value("error", Json::object());
    const int code = error.is_object() ? error.value("code", 0) : 0;
    // Only this code leads to a clock resync, and only up to maxClockResyncs times in a row; after
    // that it is treated as a refusal.
    if (code == -1021 && state->resyncs < BinanceUserDataStream::maxClockResyncs) {
        ++state->resyncs;
        launch(std::weak_ptr<State>(state), resyncAndSubscribe(state), logLabel);
        return;
    }
    const std::string msg = error.is_object() ? error.value("msg", std::string()) : std::string();
    goDown(state, QStringLiteral("Binance refused the user data subscription (%1): %2")
                      .arg(code)
                      .arg(QString::fromStdString(msg)));
}

void onFrame(const std::shared_ptr<State>& state, const QString& text) {
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (!frame.is_object()) throw JsonFieldError("Binance user data frame is not a JSON object");
    if (frame.contains("event") && frame["event"].is_object()) {
        const Json& event = frame["event"];
        // On termination the stream goes down and at once asks again on the same socket.
        if (event.value("e", std::string()) == "eventStreamTerminated") {
            goDown(state, QStringLiteral("Binance ended the user data stream"));
            sendSubscription(state);
            return;
        }
        if (state->links.onEvent) state->links.onEvent(event);
        return;
    }
    // Frames with neither an event object nor an id are ignored.
    if (frame.contains("id")) onAnswer(state, frame);
}

}  // namespace

BinanceUserDataStream::BinanceUserDataStream(Links links) : state_(std::make_shared<State>(std::move(links))) {}

BinanceUserDataStream::~BinanceUserDataStream() { stop(); }

bool BinanceUserDataStream::isSubscribed() const { return state_->subscribed; }
bool BinanceUserDataStream::isPolling() const { return state_->polling; }

QString BinanceUserDataStream::subscribeRequest(const QString& id, const QString& apiKey, const QString& secret,
                                                qint64 timestamp) {
    // Example: key "K" and timestamp 1000 give the text "apiKey=K&timestamp=1000", signed with
    // HMAC-SHA256 under the secret and sent as hex beside the same two values.
    const QString payload = QStringLiteral("apiKey=") + apiKey + QStringLiteral("&timestamp=") + QString::number(timestamp);
    const QByteArray signature =
        QMessageAuthenticationCode::hash(payload.toUtf8(), secret.toUtf8(), QCryptographicHash::Sha256).toHex();
    const Json request{{"id", id.toStdString()},
                       {"method", subscribeMethod.toStdString()},
                       {"params", {{"apiKey", apiKey.toStdString()}, {"timestamp", timestamp}, {"signature", signature.toStdString()}}}};
    return QString::fromStdString(request.dump());
}

void BinanceUserDataStream::start() {
    // Calling stop first makes start act as a restart.
    stop();
    const std::shared_ptr<State>& state = state_;
    state->running = true;
    // With no usable address the stream counts as running but only polls.
    if (!state->links.url.isValid() || state->links.url.isEmpty()) {
        goDown(state, QStringLiteral("No address for the user data stream"));
        return;
    }
    std::weak_ptr<State> weak = state;
    // No notice board: only the log hears of a lost connection.
    state->socket = std::make_shared<BrokerStreamSocket>(BrokerStreamSocket::Options{
        state->links.url, std::nullopt,
        [weak](const QString& text) {
            if (auto alive = weak.lock()) onFrame(alive, text);
        },
        state->links.clock, logLabel, {}, {}});
    state->socket->setOnConnected([weak] {
        if (auto alive = weak.lock()) sendSubscription(alive);
    });
    state->socket->setOnDropped([weak] {
        auto alive = weak.lock();
        if (!alive) return;
        alive->pendingId.reset();
        alive->answerTimer.reset();
        goDown(alive, QStringLiteral("The user data connection was lost or could not be made"));
    });
    // A connection that neither opens nor fails in time counts as down.
    state->answerTimer = state->links.clock->startTimer(subscribeTimeout, [weak] {
        auto alive = weak.lock();
        if (alive && !alive->subscribed && !alive->pendingId) goDown(alive, QStringLiteral("The user data connection did not open"));
    });
    state->socket->open();
}

void BinanceUserDataStream::stop() {
    const std::shared_ptr<State>& state = state_;
    state->running = false;
    state->subscribed = false;
    state->polling = false;
    state->pendingId.reset();
    state->answerTimer.reset();
    state->pollTimer.reset();
    // The socket is taken out before closing, so any send attempted meanwhile finds no socket.
    if (auto socket = std::exchange(state->socket, nullptr)) socket->close(WebSocketChannel::normalClosure);
}

}  // namespace zt
