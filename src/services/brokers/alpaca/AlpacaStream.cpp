/*
 * Keeps one market-data WebSocket open and opens it again after the server drops it. The stream
 * object owns a shared State. The socket's signal handlers and the reopen timer hold that State
 * weakly and compare their socket with State::socket, so callbacks from a released or replaced
 * socket do nothing. open() waits on a Completer that either the connected signal or socketEnded
 * settles. After a successful open, socketEnded raises the lost notice and schedules the next try
 * with a doubling delay, until close() clears wanted.
 */
#include "services/brokers/alpaca/AlpacaStream.h"

#include "core/async/Completer.h"
#include "core/result/ServerException.h"
#include "services/brokers/QtWebSocketChannel.h"

#include <QWebSocket>
#include <algorithm>

namespace zt {

struct AlpacaStream::State {
    QString name;
    std::shared_ptr<Clock> clock;
    QUrl url;
    QWebSocket* socket = nullptr;
    AlpacaDataStreamState streamState = AlpacaDataStreamState::connecting;
    // True once opened by open() and until close(): a socket that ends is then opened again.
    bool wanted = false;
    // Doubles after each scheduled reopen and returns to the first delay on open() or
    // resetReopenDelay().
    std::chrono::milliseconds reopenDelay = AlpacaStream::firstReopenDelay;
    std::unique_ptr<ClockTimer> reopenTimer;
    // Set only while open() waits; its presence makes an ended socket fail the open instead of
    // scheduling a reopen.
    std::optional<Completer<bool>> opening;
    int openings = 0;  // tells an open() apart from a later one
    std::function<void(const QString&)> onFrame;
    std::shared_ptr<NoticeBoard> notices;
    QString lostText;

    QString noticeKey() const { return QStringLiteral("stream/Alpaca ") + name; }
    // Clears the lost-stream notice that socketEnded raises under the same key.
    void forgetLoss() const {
        if (notices) notices->clear(noticeKey());
    }
};

namespace {

using StatePtr = std::shared_ptr<AlpacaStream::State>;

// Silences the socket and lets it go: after its closing handshake when it is connected, else at once.
void release(QWebSocket* socket) {
    if (!socket) return;
    // Disconnecting every signal first keeps the closing socket from reaching socketEnded or the
    // frame handler.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    QtWebSocketChannel(socket).close(WebSocketChannel::normalClosure);
}

// Declared ahead because scheduleReopen's timer starts sockets, and startSocket's handlers lead
// back to scheduleReopen.
void startSocket(const StatePtr& state);

void scheduleReopen(const StatePtr& state) {
    const auto delay = state->reopenDelay;
    // With the first delay of 1 s, the tries wait 1, 2, 4, 8, 16 and 32 s, then 60 s each, because
    // 64 s is capped.
    state->reopenDelay = std::min(state->reopenDelay * 2, AlpacaStream::maxReopenDelay);
    std::weak_ptr<AlpacaStream::State> weak = state;
    state->reopenTimer = state->clock->startTimer(delay, [weak] {
        // The timer acts only while the stream is still wanted and has no socket; a close() or an
        // open() in between makes it do nothing.
        if (const auto alive = weak.lock(); alive && alive->wanted && !alive->socket) startSocket(alive);
    });
}

// The current socket failed to open or was closed by the server.
void socketEnded(const std::weak_ptr<AlpacaStream::State>& weak, QWebSocket* socket) {
    const auto state = weak.lock();
    // A socket that was already replaced or released is ignored, and clearing State::socket below
    // means one socket ends the stream at most once.
    if (!state || state->socket != socket) return;
    state->socket = nullptr;
    release(socket);
    state->streamState = AlpacaDataStreamState::connecting;
    // During open() an ended socket only fails the wait; open() then raises, and no reopen is
    // scheduled.
    if (state->opening) {
        state->opening->complete(false);
        return;
    }
    AlpacaWS::onStreamDone();
    // Only a stream that opened successfully and has not been closed is reported lost and
    // reopened.
    if (!state->wanted) return;
    if (state->notices && !state->lostText.isEmpty()) state->notices->raise(state->noticeKey(), state->lostText);
    scheduleReopen(state);
}

void startSocket(const StatePtr& state) {
    auto* socket = new QWebSocket();
    state->socket = socket;
    state->streamState = AlpacaDataStreamState::connecting;
    std::weak_ptr<AlpacaStream::State> weak = state;
    QObject::connect(socket, &QWebSocket::connected, socket, [weak] {
        if (const auto alive = weak.lock(); alive && alive->opening) alive->opening->complete(true);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [weak, socket](const QString& frame) {
        const auto alive = weak.lock();
        if (!alive || alive->socket != socket || !alive->onFrame) return;
        const auto onFrame = alive->onFrame;  // the handler may close the stream
        onFrame(frame);
    });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket, [weak, socket](QAbstractSocket::SocketError) {
        AlpacaWS::onStreamError(QStringLiteral("Alpaca stream: ") + socket->errorString());
        // Only an error that leaves the socket unconnected ends it here; other errors are just
        // logged.
        if (socket->state() == QAbstractSocket::UnconnectedState) socketEnded(weak, socket);
    });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [weak, socket] { socketEnded(weak, socket); });
    socket->open(state->url);
}

}  // namespace

AlpacaStream::AlpacaStream(QString name, std::shared_ptr<Clock> clock) : state_(std::make_shared<State>()) {
    state_->name = std::move(name);
    state_->clock = clock ? std::move(clock) : Clock::system();
}

AlpacaStream::~AlpacaStream() {
    close();
}

QCoro::Task<> AlpacaStream::open(QUrl url) {
    close();
    const StatePtr state = state_;
    state->url = std::move(url);
    state->reopenDelay = firstReopenDelay;
    Completer<bool> opened;
    state->opening = opened;
    const int opening = ++state->openings;
    startSocket(state);
    const bool ready = co_await opened.future();
    // Another open() ran in the meantime: its close() settled this wait with false, and the
    // changed counter tells that apart from a plain failure.
    if (state->openings != opening) throw ServerException(QStringLiteral("The ") + state->name + QStringLiteral(" stream was reopened"));
    state->opening.reset();
    if (!ready) throw ServerException(QStringLiteral("Unable to open the ") + state->name + QStringLiteral(" stream"));
    // wanted is set only after success, so a socket that fails to open is never retried
    // automatically.
    state->wanted = true;
}

void AlpacaStream::close() {
    state_->wanted = false;
    state_->forgetLoss();
    state_->reopenTimer.reset();
    // Settling a pending open with false makes that open() resume and raise.
    if (state_->opening) state_->opening->complete(false);
    // std::exchange clears State::socket before the release, so any late callback of the old
    // socket sees it is no longer current.
    release(std::exchange(state_->socket, nullptr));
    state_->streamState = AlpacaDataStreamState::connecting;
}

bool AlpacaStream::isOpen() const {
    return state_->socket && state_->socket->state() == QAbstractSocket::ConnectedState;
}

bool AlpacaStream::send(const QString& text) {
    if (!isOpen()) return false;
    state_->socket->sendTextMessage(text);
    return true;
}

AlpacaDataStreamState AlpacaStream::state() const { return state_->streamState; }
void AlpacaStream::setState(AlpacaDataStreamState state) {
    state_->streamState = state;
    if (state == AlpacaDataStreamState::streaming) state_->forgetLoss();
}
void AlpacaStream::setNotices(std::shared_ptr<NoticeBoard> notices, QString lostText) {
    state_->notices = std::move(notices);
    state_->lostText = std::move(lostText);
}
void AlpacaStream::resetReopenDelay() { state_->reopenDelay = firstReopenDelay; }
void AlpacaStream::setOnFrame(std::function<void(const QString&)> onFrame) { state_->onFrame = std::move(onFrame); }
const QString& AlpacaStream::name() const { return state_->name; }

}  // namespace zt
