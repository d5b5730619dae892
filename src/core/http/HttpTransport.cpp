#include "core/http/HttpTransport.h"

#include "core/async/Cancellation.h"
#include "core/http/HttpContentDecoder.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpRequestWriter.h"

#include <QSslConfiguration>
#include <coroutine>
#include <vector>

namespace zt {

// Held by the transport and by its requests in flight, so a request outliving it stays safe.
struct HttpTransport::Shared {
    explicit Shared(HttpTransportOptions options_) : options(std::move(options_)), pool(options.pool) {}

    HttpTransportOptions options;
    HttpConnectionPool pool;
    // Made at the first TLS connection: loading the TLS backend is no part of a client's making.
    std::optional<QSslConfiguration> tls;

    const QSslConfiguration& tlsConfiguration() {
        if (tls) return *tls;
        QSslConfiguration made = QSslConfiguration::defaultConfiguration();
        made.setPeerVerifyMode(QSslSocket::VerifyPeer);
        made.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
        if (!options.extraCaCertificates.isEmpty())
            made.setCaCertificates(QSslConfiguration::systemCaCertificates() + options.extraCaCertificates);
        return *(tls = std::move(made));
    }
    // The exchanges waiting for their reply now; after abort or shut-down, nothing is sent any more.
    std::vector<Exchange*> inFlight;
    bool aborted = false;
};

// One exchange on a connection, in the coroutine's frame; the connection resumes the coroutine
// from the event loop, a cancellation or the shut-down at once (endNow).
struct HttpTransport::Exchange {
    HttpConnection& connection;
    QByteArray request;
    bool headRequest;
    HttpResponseLimits limits;
    std::chrono::milliseconds transferTimeout;
    QDeadlineTimer deadline;
    HttpExchangeResult result;
    std::coroutine_handle<> handle;
    bool endedNow = false;

    // Awaits the exchange it points at (an awaiter may be copied; the exchange stays put).
    struct Awaiter {
        Exchange* exchange;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> suspended) { exchange->start(suspended); }
        HttpExchangeResult await_resume() { return std::move(exchange->result); }
    };

    void start(std::coroutine_handle<> suspended) {
        handle = suspended;
        connection.exchange(std::move(request), headRequest, limits, transferTimeout,
                            [this](HttpExchangeResult outcome) {
                                result = std::move(outcome);
                                handle.resume();
                            },
                            deadline);
    }

    // Closes the connection (its callback no longer runs) and resumes the coroutine with the
    // cancellation, from here.
    void endNow() {
        endedNow = true;
        connection.close();
        result = HttpExchangeResult{};
        result.failure = HttpExchangeResult::Failure::cancelled;
        result.message = abortedMessage();
        handle.resume();
    }
};

namespace {

// Methods that ask for nothing to change, so sending one again cannot do harm.
bool isSafeToResend(const QByteArray& method) {
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "TRACE";
}

[[noreturn]] void raise(const HttpExchangeResult& result) {
    using Failure = HttpExchangeResult::Failure;
    switch (result.failure) {
    case Failure::socket: throw HttpSocketError(result.message);
    case Failure::timeout: throw HttpTimeoutError(result.message);
    case Failure::transferTimeout: throw HttpTransferTimeoutError(result.message);
    case Failure::protocol: throw HttpProtocolError(result.message);
    case Failure::cancelled: throw HttpCancelledError(result.message);
    default: throw HttpError(result.message);
    }
}

void removeHeaders(HttpHeaders& headers, std::initializer_list<const char*> names) {
    headers.removeIf([&names](const HttpHeader& header) {
        for (const char* name : names)
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    });
}

// Undoes the content codings of a reply to a request whose Accept-Encoding was ours.
void decodeContent(HttpResponse& response, qsizetype maxBytes) {
    const std::optional<QByteArray> coding = response.header("content-encoding");
    if (!coding || response.body.isEmpty()) return;
    QString error;
    std::optional<QByteArray> decoded = HttpContentDecoder::decode(*coding, response.body, maxBytes, &error);
    if (!decoded) throw HttpProtocolError(error);
    response.body = std::move(*decoded);
    removeHeaders(response.headers, {"content-encoding", "content-length"});
}

// Headers that describe the request and carry nothing of the caller's identity.
bool isPlainHeader(const QByteArray& name) {
    static const char* const plain[] = {"accept", "accept-encoding", "accept-language", "cache-control",
                                        "content-type", "content-length", "pragma", "user-agent"};
    for (const char* allowed : plain)
        if (name.compare(allowed, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto left = HttpEndpoint::of(a), right = HttpEndpoint::of(b);
    return left && right && left->key() == right->key();
}

}  // namespace

HttpTransport::HttpTransport(HttpTransportOptions options) : shared_(std::make_shared<Shared>(std::move(options))) {}

HttpTransport::~HttpTransport() { shutdown(); }

const HttpTransportOptions& HttpTransport::options() const { return shared_->options; }

void HttpTransport::abort() {
    shared_->aborted = true;
    // Each failure is delivered from the event loop, so the list does not change meanwhile.
    for (Exchange* exchange : shared_->inFlight) exchange->connection.abort(abortedMessage());
}

void HttpTransport::shutdown() {
    // The state stays while the resumed requests unwind: one of them may hold the last owner.
    const std::shared_ptr<Shared> shared = shared_;
    shared->aborted = true;
    // Each exchange leaves the list before its coroutine resumes; a resumed request may end
    // others (its owner's cancellation) or try to send again (it fails at once).
    while (!shared->inFlight.empty()) {
        Exchange* exchange = shared->inFlight.front();
        shared->inFlight.erase(shared->inFlight.begin());
        exchange->endNow();
    }
}

QString HttpTransport::abortedMessage() { return QStringLiteral("The request was cancelled"); }

int HttpTransport::idleConnectionCount() const { return shared_->pool.idleCount(); }

int HttpTransport::inFlightCount() const { return static_cast<int>(shared_->inFlight.size()); }

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request) {
    std::shared_ptr<Shared> shared = shared_;
    const std::chrono::milliseconds limit = shared->options.requestTimeout;
    const QDeadlineTimer deadline = limit.count() > 0 ? QDeadlineTimer(limit) : QDeadlineTimer(QDeadlineTimer::Forever);
    int redirects = 0;
    HttpResponse response = co_await sendOnce(shared, request, deadline);
    for (std::optional<HttpRequest> next; (next = redirectOf(request, response, redirects));) {
        request = std::move(*next);
        response = co_await sendOnce(shared, request, deadline);
    }
    co_return response;
}

QCoro::Task<HttpResponse> HttpTransport::sendOnce(std::shared_ptr<Shared> shared, HttpRequest request,
                                                  QDeadlineTimer deadline) {
    const std::optional<HttpEndpoint> endpoint = HttpEndpoint::of(request.url);
    if (!endpoint)
        throw HttpProtocolError(QStringLiteral("The protocol \"%1\" is not supported").arg(request.url.scheme()));
    QString error;
    const std::optional<QByteArray> bytes = HttpRequestWriter::write(request, &error);
    if (!bytes) throw HttpProtocolError(error);
    const bool ownAcceptEncoding = !request.header("accept-encoding");
    const HttpTransportOptions& options = shared->options;

    const std::shared_ptr<Cancellation> cancellation = request.cancellation;
    for (int attempt = 0;; ++attempt) {
        if (shared->aborted || (cancellation && cancellation->isCancelled())) throw HttpCancelledError(abortedMessage());
        HttpConnectionPtr connection = attempt == 0 ? shared->pool.take(*endpoint) : nullptr;
        const bool reused = connection != nullptr;
        if (!connection) {
            std::optional<QSslConfiguration> tls;
            if (endpoint->tls) tls = shared->tlsConfiguration();
            connection.reset(new HttpConnection(*endpoint, std::move(tls)));
        }
        Exchange exchange{*connection, *bytes, request.method == "HEAD", options.limits,
                                 options.transferTimeout, deadline, {}, {}, false};
        shared->inFlight.push_back(&exchange);
        Cancellation::Registration ending;
        if (cancellation) ending = cancellation->onCancel([&exchange, shared] {
            std::erase(shared->inFlight, &exchange);
            exchange.endNow();
        });
        Exchange::Awaiter awaiter{&exchange};
        HttpExchangeResult result = co_await awaiter;
        ending.reset();
        std::erase(shared->inFlight, &exchange);
        // Ended from outside the connection's own code: it goes at once, not from the event loop
        // (which may not run again).
        if (exchange.endedNow) delete connection.release();
        if (result.failure == HttpExchangeResult::Failure::none) {
            if (request.persistentConnection) shared->pool.put(std::move(connection));
            if (ownAcceptEncoding) decodeContent(result.response, options.limits.maxBodyBytes);
            co_return std::move(result.response);
        }
        // A kept connection the peer had closed meanwhile: the request never got to it.
        const bool stale = reused && !result.replyStarted && result.failure == HttpExchangeResult::Failure::socket;
        if (!(stale && attempt == 0 && isSafeToResend(request.method))) raise(result);
    }
}

std::optional<HttpRequest> HttpTransport::redirectOf(const HttpRequest& request, const HttpResponse& response,
                                                     int& redirects) {
    const int status = response.statusCode;
    const bool isRedirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    const std::optional<QByteArray> location = response.header("location");
    if (!request.followRedirects || !isRedirect || !location) return std::nullopt;
    const QUrl target = request.url.resolved(QUrl::fromEncoded(location->trimmed()));
    if (!target.isValid() || !HttpEndpoint::of(target))
        throw HttpProtocolError(QStringLiteral("The reply redirects to an address that cannot be followed"));
    if (request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        throw HttpProtocolError(QStringLiteral("The reply redirects from https to http"));
    if (++redirects > request.maxRedirects) throw HttpProtocolError(QStringLiteral("Too many redirects"));

    HttpRequest next = request;
    next.url = target;
    // 301, 302 and 303 turn into a GET without body (a HEAD stays a HEAD); 307 and 308 keep both.
    if ((status == 301 || status == 302 || status == 303) && request.method != "HEAD") {
        next.method = "GET";
        next.body.clear();
        removeHeaders(next.headers, {"content-type", "content-length"});
    }
    if (!sameOrigin(request.url, target)) {
        // A signed request carries its credentials in the address itself.
        if (request.isSigned())
            throw HttpProtocolError(QStringLiteral("A signed request is not followed to another origin"));
        // Credentials are for the origin they were given to, whatever their header's name
        // (X-MBX-APIKEY, CB-ACCESS-KEY ...): only headers that describe the request go on.
        next.headers.removeIf([](const HttpHeader& header) { return !isPlainHeader(header.first); });
    }
    return next;
}

}  // namespace zt
