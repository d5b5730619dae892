/*
 * Drives one socket through the states fresh, connecting, busy, idle and closed. exchange writes a
 * request, and the socket's signals feed a HttpResponseParser. The exchange ends either in
 * succeed, which leaves the connection idle for reuse, or in failWith, which shuts it for good. A
 * transfer timer restarts on each sign of progress and a one-shot deadline timer bounds the whole
 * exchange. Callbacks are queued through post, never called directly, and close empties them, so
 * none reenters a caller or runs after close.
 */
#include "core/http/HttpConnection.h"

#include <QSslSocket>
#include <QTimer>

namespace zt {

namespace {

// The "timeout" parameter of a "Keep-Alive" header ("timeout=5, max=100"), in seconds.
std::optional<std::chrono::milliseconds> keepAliveTimeoutOf(const HttpHeaders& headers) {
    const std::optional<QByteArray> value = findHttpHeader(headers, "keep-alive");
    if (!value) return std::nullopt;
    for (const QByteArray& part : value->split(',')) {
        const QByteArray item = part.trimmed();
        if (!item.toLower().startsWith("timeout=")) continue;
        bool ok = false;
        // mid(8) skips "timeout=", so "timeout=5, max=100" gives 5 s. A negative or non-numeric
        // value is passed over in favour of a later part.
        const int seconds = item.mid(8).trimmed().toInt(&ok);
        if (ok && seconds >= 0) return std::chrono::seconds(seconds);
    }
    return std::nullopt;
}

bool isTlsError(QAbstractSocket::SocketError error) {
    return error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError ||
           error == QAbstractSocket::SslInvalidUserDataError;
}

}  // namespace

std::optional<HttpEndpoint> HttpEndpoint::of(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    HttpEndpoint endpoint;
    endpoint.tls = scheme == QLatin1String("https");
    endpoint.host = url.host().toLower();
    // Without an explicit port, https gets 443 and http gets 80. The host is lowered so that
    // differently cased spellings of one host give the same key().
    endpoint.port = quint16(url.port(endpoint.tls ? 443 : 80));
    return endpoint;
}

QString HttpEndpoint::key() const {
    return (tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host + QLatin1Char(':') + QString::number(port);
}

HttpConnection::HttpConnection(HttpEndpoint endpoint, std::optional<QSslConfiguration> tls)
    : endpoint_(std::move(endpoint)) {
    if (endpoint_.tls) {
        auto* socket = new QSslSocket(this);
        if (tls) socket->setSslConfiguration(*tls);
        // A TLS connection counts as connected only once the handshake is done, which is why it
        // listens to encrypted rather than connected.
        connect(socket, &QSslSocket::encrypted, this, &HttpConnection::onConnected);
        connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            for (const QSslError& error : errors) tlsErrors_.append(error.errorString());
        });
        socket_ = socket;
    } else {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QTcpSocket::connected, this, &HttpConnection::onConnected);
    }
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &HttpConnection::onTimeout);
    deadlineTimer_ = new QTimer(this);
    deadlineTimer_->setSingleShot(true);
    connect(deadlineTimer_, &QTimer::timeout, this, &HttpConnection::onDeadline);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    // Bytes leaving the socket count as progress too, so a slow upload is not taken for silence.
    connect(socket_, &QTcpSocket::bytesWritten, this, &HttpConnection::restartTimer);
    connect(socket_, &QTcpSocket::disconnected, this, &HttpConnection::onClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, &HttpConnection::onError);
}

HttpConnection::~HttpConnection() { close(); }

void HttpConnection::exchange(QByteArray request, bool headRequest, HttpResponseLimits limits,
                              std::chrono::milliseconds transferTimeout, Done done, QDeadlineTimer deadline) {
    request_ = std::move(request);
    parser_ = std::make_unique<HttpResponseParser>(headRequest, limits);
    done_ = std::move(done);
    // A new exchange ends any idle watch. unread_ starts afresh because it belongs to a single
    // reply.
    onLost_ = nullptr;
    unread_ = false;
    transferTimeout_ = transferTimeout;
    // A deadline that has already passed starts the timer at 0, which fails the exchange from the
    // event loop.
    if (!deadline.isForever()) deadlineTimer_->start(std::max<qint64>(0, deadline.remainingTime()));
    if (state_ == State::fresh) {
        state_ = State::connecting;
        restartTimer();
        connectSocket();
        return;
    }
    if (state_ != State::idle || socket_->state() != QAbstractSocket::ConnectedState) {
        // The state is set to busy first so that shutSocket, which does nothing on a closed
        // connection, still stops the deadline timer just started.
        state_ = State::busy;
        return failWith(HttpExchangeResult::Failure::socket, QStringLiteral("The connection is closed"));
    }
    state_ = State::busy;
    restartTimer();
    writeRequest();
}

void HttpConnection::connectSocket() {
    if (endpoint_.tls) {
        auto* socket = static_cast<QSslSocket*>(socket_);
        // Without a TLS backend, the exchange fails as tls instead of trying to connect.
        if (!QSslSocket::supportsSsl())
            return failWith(HttpExchangeResult::Failure::tls, QStringLiteral("TLS is not available"));
        socket->connectToHostEncrypted(endpoint_.host, endpoint_.port);
    } else {
        socket_->connectToHost(endpoint_.host, endpoint_.port);
    }
}

void HttpConnection::onConnected() {
    if (state_ != State::connecting) return;
    state_ = State::busy;
    // Turns off the Nagle delay for small request writes and turns on TCP keep-alive for the
    // socket.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    restartTimer();
    writeRequest();
}

void HttpConnection::writeRequest() {
    socket_->write(request_);
    request_.clear();  // the socket keeps what it has not sent yet
}

bool HttpConnection::isReusable() const {
    // Leftover bytes, whether marked unread_ or still buffered, would be read as the start of the
    // next reply, so either one makes the connection unusable.
    return state_ == State::idle && parser_ && parser_->isComplete() && parser_->keepsConnection() && !unread_ &&
           !peerClosed_ && socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0;
}

void HttpConnection::watchIdle(std::function<void()> onLost) {
    onLost_ = std::move(onLost);
    // A connection that is already unusable is lost at once, though onLost still runs only from
    // the event loop.
    if (!isReusable()) loseIdle();
}

void HttpConnection::close() {
    // The callbacks are emptied before the socket is shut, so the queued actions of this shutdown
    // find nothing to call.
    done_ = nullptr;
    onLost_ = nullptr;
    shutSocket();
}

void HttpConnection::abort(const QString& message) {
    if (state_ == State::connecting || state_ == State::busy) failWith(HttpExchangeResult::Failure::cancelled, message);
}

void HttpConnection::shutSocket() {
    if (state_ == State::closed) return;
    state_ = State::closed;
    timer_->stop();
    deadlineTimer_->stop();
    // Signals are cut before abort, so abort's own disconnected and error signals do not come back
    // into onClosed or onError.
    socket_->disconnect(this);
    socket_->abort();
}

void HttpConnection::onReadyRead() {
    // Anything that arrives while idle was never asked for, so the connection cannot be reused.
    if (state_ == State::idle) return loseIdle();
    if (state_ != State::busy) return;
    restartTimer();
    if (!readAvailable()) return;
    if (parser_->isComplete()) return succeed();
    if (parser_->hasFailed()) return failWith(HttpExchangeResult::Failure::protocol, parser_->errorText());
}

// Feeds what has arrived to the parser; false when it has ended the reply or failed it.
bool HttpConnection::readAvailable() {
    const QByteArray data = socket_->readAll();
    const qsizetype taken = parser_->feed(data);
    if (taken < data.size()) unread_ = true;  // bytes nobody asked for
    return parser_->isComplete() || parser_->hasFailed();
}

void HttpConnection::onClosed() {
    // This is set in every state, so isReusable refuses this connection from now on.
    peerClosed_ = true;
    if (state_ == State::idle) return loseIdle();
    if (state_ != State::busy && state_ != State::connecting) return;
    // finish marks the end of the input, which may complete a reply whose body runs until the
    // close, or leave the reply failed.
    if (!readAvailable()) parser_->finish();
    if (parser_->isComplete()) return succeed();
    // When nothing of a reply arrived, this is a socket failure rather than a protocol one.
    if (parser_->error() == HttpResponseParser::Error::noReply)
        return failWith(HttpExchangeResult::Failure::socket, QStringLiteral("The peer closed the connection without answering"));
    failWith(HttpExchangeResult::Failure::protocol, parser_->errorText());
}

void HttpConnection::onError() {
    const QAbstractSocket::SocketError error = socket_->error();
    // A close by the peer takes the close path, so a reply that is read until close can still end
    // well.
    if (error == QAbstractSocket::RemoteHostClosedError) return onClosed();
    if (state_ == State::idle) return loseIdle();
    if (state_ != State::busy && state_ != State::connecting) return;
    // What arrived before the error may still complete the reply.
    if (readAvailable() && parser_->isComplete()) return succeed();
    if (parser_->hasFailed()) return failWith(HttpExchangeResult::Failure::protocol, parser_->errorText());
    if (isTlsError(error)) {
        const QString details = tlsErrors_.isEmpty() ? socket_->errorString() : tlsErrors_.join(QStringLiteral("; "));
        return failWith(HttpExchangeResult::Failure::tls, QStringLiteral("TLS failed: ") + details);
    }
    // The socket's own time-out becomes a timeout failure, not the transferTimeout of timer_.
    if (error == QAbstractSocket::SocketTimeoutError)
        return failWith(HttpExchangeResult::Failure::timeout, socket_->errorString());
    // Once part of the reply has arrived, a broken socket leaves the reply incomplete, which is a
    // protocol failure.
    if (parser_->hasStarted())
        return failWith(HttpExchangeResult::Failure::protocol,
                        QStringLiteral("The connection broke off during the reply: ") + socket_->errorString());
    failWith(HttpExchangeResult::Failure::socket, socket_->errorString());
}

void HttpConnection::onTimeout() {
    if (state_ != State::busy && state_ != State::connecting) return;
    failWith(HttpExchangeResult::Failure::transferTimeout,
             QStringLiteral("Nothing arrived for %1 ms").arg(transferTimeout_.count()));
}

void HttpConnection::onDeadline() {
    if (state_ != State::busy && state_ != State::connecting) return;
    failWith(HttpExchangeResult::Failure::timeout, QStringLiteral("The reply did not end in time"));
}

void HttpConnection::restartTimer() {
    // A time-out of 0 means no timer runs, and an idle connection is never timed.
    if (transferTimeout_.count() > 0 && (state_ == State::busy || state_ == State::connecting))
        timer_->start(transferTimeout_);
}

void HttpConnection::succeed() {
    HttpExchangeResult result;
    result.replyStarted = true;
    result.response.statusCode = parser_->statusCode();
    result.response.headers = parser_->headers();
    result.response.body = parser_->takeBody();
    // The value is read afresh for each reply, so a reply without the header clears the previous
    // one.
    keepAliveTimeout_ = keepAliveTimeoutOf(result.response.headers);
    // The connection turns idle before done is queued, so any signal after this point is judged as
    // idle traffic.
    state_ = State::idle;
    timer_->stop();
    deadlineTimer_->stop();
    post([this, result = std::move(result)]() mutable {
        if (Done done = std::move(done_)) done(std::move(result));
    });
}

void HttpConnection::failWith(HttpExchangeResult::Failure failure, const QString& message) {
    HttpExchangeResult result;
    result.failure = failure;
    result.message = message;
    result.replyStarted = parser_ && parser_->hasStarted();
    // Every failure shuts the socket, so a failed connection is never reused.
    shutSocket();
    post([this, result = std::move(result)]() mutable {
        if (Done done = std::move(done_)) done(std::move(result));
    });
}

// Runs the action from the event loop; it reads the callbacks when it runs, so a connection
// closed meanwhile calls nothing.
void HttpConnection::post(std::function<void()> action) {
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void HttpConnection::loseIdle() {
    // A closed connection has already been lost, so onLost runs at most once.
    if (state_ == State::closed) return;
    shutSocket();
    post([this] {
        if (auto onLost = std::move(onLost_)) onLost();
    });
}

void HttpConnectionDeleter::operator()(HttpConnection* connection) const {
    if (!connection) return;
    // close runs first, so no callback fires while deleteLater is pending.
    connection->close();
    connection->deleteLater();
}

}  // namespace zt
