#include "core/http/HttpTransport.h"

#include "core/async/Cancellation.h"
#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpErrors.h"
#include "core/http/RawHttpPeer.h"
#include "support/AsyncTestSupport.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <zlib.h>

#include <gtest/gtest.h>

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::RawHttpPeer;

template <typename T>
T await(QCoro::Task<T> task) {
    auto outcome = test::startTask(std::move(task));
    if (!test::pumpUntil([&] { return outcome->done; }, 10000)) throw std::runtime_error("the request did not end");
    return outcome->get();
}

HttpRequest request(QByteArray method, QUrl url, QByteArray body = {}, HttpHeaders headers = {}) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

// Trusts the TLS peers' certificate besides the system's authorities.
HttpTransportOptions quick() {
    HttpTransportOptions options;
    options.transferTimeout = 2s;
    options.extraCaCertificates = {RawHttpPeer::certificate()};
    return options;
}

// What the transport does holds alike over plain TCP and over TLS.
class HttpTransportOver : public ::testing::TestWithParam<RawHttpPeer::Security> {
protected:
    void SetUp() override {
        if (GetParam() == RawHttpPeer::Security::tls && !QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    }
};

INSTANTIATE_TEST_SUITE_P(, HttpTransportOver, ::testing::Values(RawHttpPeer::Security::plain, RawHttpPeer::Security::tls),
                         [](const auto& info) { return info.param == RawHttpPeer::Security::tls ? "Tls" : "Tcp"; });

QByteArray gzip(const QByteArray& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Replies that are not whole or not well framed never pass for answers, and the connection
// they came on is not used again.
TEST_P(HttpTransportOver, BadlyFramedRepliesAreProtocolErrors) {
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::vector<std::pair<const char*, QByteArray>> faults = {
        {"invalid chunk size", chunked + "5x\r\nhello\r\n0\r\n\r\n"},
        {"chunk size line that is empty", chunked + "\r\n0\r\n\r\n"},
        {"chunked body closed before the last chunk", chunked + "5\r\nhello\r\n"},
        {"chunk without its CRLF", chunked + "5\r\nhelloXY0\r\n\r\n"},
        {"header line ending in a bare LF", "HTTP/1.1 200 OK\nContent-Length: 2\r\n\r\nok"},
        {"conflicting Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok!"},
        {"Content-Length beside chunked",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
        {"fixed-length body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello"},
        {"headers too large", "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(70 * 1024, 'a') + "\r\nContent-Length: 2\r\n\r\nok"},
        {"transfer coding we cannot read", "HTTP/1.1 200 OK\r\nTransfer-Encoding: br\r\n\r\nxyz"},
        {"gzip body that is not gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello"},
        {"content coding we did not ask for", "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 5\r\n\r\nhello"},
        {"status line that is not HTTP", "SSH-2.0-OpenSSH\r\n\r\n"},
    };
    RawHttpPeer peer(GetParam());
    DefaultHttpClient client(std::make_shared<HttpTransport>(quick()));
    for (const auto& [name, bytes] : faults) {
        SCOPED_TRACE(name);
        peer.reply(bytes, true);
        EXPECT_THROW(await(client.get(peer.url("/x"))), HttpProtocolError);
        const HttpResponse next = await(client.get(peer.url("/next")));
        EXPECT_EQ(next.body, "ok");
        EXPECT_NE(peer.requests().last().connection, peer.requests()[peer.requests().size() - 2].connection);
    }
}

// One connection carries request after request, whatever framing their replies use.
TEST_P(HttpTransportOver, AKeptConnectionCarriesSuccessiveRequests) {
    RawHttpPeer peer(GetParam());
    HttpTransport transport(quick());
    struct Step {
        QByteArray method;
        QByteArray reply;
        int status;
        QByteArray body;
    };
    const std::vector<Step> steps = {
        {"GET", RawHttpPeer::ok("first"), 200, "first"},
        {"GET", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=1\r\nde\r\n0\r\nX-T: 1\r\n\r\n", 200, "abcde"},
        {"HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", 200, ""},
        {"DELETE", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        {"POST", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\ndone", 201, "done"},
        {"GET", "HTTP/1.1 304 Not Modified\r\nContent-Length: 20\r\n\r\n", 304, ""},
        {"GET", "HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing", 404, "missing"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.reply.toStdString());
        peer.reply(step.reply);
        const HttpResponse response = await(transport.send(request(step.method, peer.url("/r"), "body")));
        EXPECT_EQ(response.statusCode, step.status);
        EXPECT_EQ(response.body, step.body);
    }
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(peer.requests().size(), qsizetype(steps.size()));
    EXPECT_EQ(transport.idleConnectionCount(), 1);

    // A reply that closes, or asks to, ends the connection's reuse.
    peer.reply(RawHttpPeer::ok("last", "Connection: close\r\n"));
    EXPECT_EQ(await(transport.send(request("GET", peer.url("/r")))).body, "last");
    EXPECT_EQ(transport.idleConnectionCount(), 0);
    await(transport.send(request("GET", peer.url("/r"))));
    EXPECT_EQ(peer.connections(), 2);
}

// Bytes after a reply belong to no request: they are never read as the next one's answer.
TEST_P(HttpTransportOver, BytesAfterAReplyRetireItsConnection) {
    RawHttpPeer peer(GetParam());
    HttpTransport transport(quick());
    peer.reply(RawHttpPeer::ok("first") + RawHttpPeer::ok("stray"));
    peer.reply(RawHttpPeer::ok("second"));
    EXPECT_EQ(await(transport.send(request("GET", peer.url("/a")))).body, "first");
    EXPECT_EQ(await(transport.send(request("GET", peer.url("/b")))).body, "second");
    EXPECT_EQ(peer.connections(), 2);

    // The same for bytes that arrive while the connection waits in the pool.
    peer.then([](QTcpSocket& socket) {
        socket.write(RawHttpPeer::ok("third"));
        QTimer::singleShot(20, &socket, [&socket] { socket.write(RawHttpPeer::ok("late")); });
    });
    EXPECT_EQ(await(transport.send(request("GET", peer.url("/c")))).body, "third");
    ASSERT_TRUE(test::pumpUntil([&] { return transport.idleConnectionCount() == 0; }));
    EXPECT_EQ(await(transport.send(request("GET", peer.url("/d")))).body, "ok");
    EXPECT_EQ(peer.connections(), 3);
}

// A kept connection whose peer has closed it: a GET goes again on a fresh connection, once;
// a POST is never sent twice.
TEST_P(HttpTransportOver, AStalePooledConnectionIsRetriedOnceForSafeMethodsOnly) {
    RawHttpPeer peer(GetParam());
    HttpTransport transport(quick());
    await(transport.send(request("GET", peer.url("/warm"))));
    peer.closeWithoutAnswer();
    const HttpResponse response = await(transport.send(request("GET", peer.url("/again"))));
    EXPECT_EQ(response.body, "ok");
    ASSERT_EQ(peer.requests().size(), 3);
    EXPECT_EQ(peer.requests()[1].connection, 1);
    EXPECT_EQ(peer.requests()[2].connection, 2);
    EXPECT_EQ(peer.requests()[2].target, "/again");

    // The retry is on a fresh connection and happens once: failing again is the answer.
    peer.closeWithoutAnswer();
    peer.closeWithoutAnswer();
    EXPECT_THROW(await(transport.send(request("GET", peer.url("/twice")))), HttpSocketError);
    EXPECT_EQ(peer.requests().size(), 5);

    for (const QByteArray method : {"POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method.toStdString());
        await(transport.send(request("GET", peer.url("/warm"))));
        const qsizetype before = peer.requests().size();
        peer.closeWithoutAnswer();
        EXPECT_THROW(await(transport.send(request(method, peer.url("/order"), "{}"))), HttpSocketError);
        ASSERT_EQ(peer.requests().size(), before + 1);
        EXPECT_EQ(peer.requests().last().method, method);
    }
}

TEST_P(HttpTransportOver, AConnectionThePeerClosesWhileIdleLeavesThePool) {
    RawHttpPeer peer(GetParam());
    HttpTransport transport(quick());
    await(transport.send(request("GET", peer.url("/a"))));
    ASSERT_EQ(transport.idleConnectionCount(), 1);
    peer.closeAll();
    ASSERT_TRUE(test::pumpUntil([&] { return transport.idleConnectionCount() == 0; }));
    const qsizetype before = peer.requests().size();
    EXPECT_EQ(await(transport.send(request("POST", peer.url("/order"), "{}"))).statusCode, 200);
    EXPECT_EQ(peer.requests().size(), before + 1);
    EXPECT_EQ(peer.connections(), 2);
}

TEST(HttpTransport, RequestsAreWrittenWithTheirOwnFraming) {
    RawHttpPeer peer;
    HttpTransport transport(quick());
    const QUrl url = peer.url("/storage/v1/object/u1%5CListe%20%C3%A9t%C3%A9.json?symbol=BTCUSDT&x=a%20b");
    await(transport.send(request("POST", url, "{\"a\":1}",
                                 {{"Content-Type", "application/json"}, {"Content-Length", "99"}, {"Transfer-Encoding", "chunked"}})));
    const RawHttpPeer::Request& post = peer.requests().last();
    EXPECT_EQ(post.target, "/storage/v1/object/u1%5CListe%20%C3%A9t%C3%A9.json?symbol=BTCUSDT&x=a%20b");
    EXPECT_EQ(post.header("host"), "127.0.0.1:" + QByteArray::number(url.port()));
    EXPECT_EQ(post.header("content-length"), "7");
    EXPECT_EQ(post.header("transfer-encoding"), "");
    EXPECT_EQ(post.header("content-type"), "application/json");
    EXPECT_EQ(post.header("accept-encoding"), "gzip, deflate");
    EXPECT_EQ(post.body, "{\"a\":1}");

    await(transport.send(request("POST", peer.url("/empty"))));
    EXPECT_EQ(peer.requests().last().header("content-length"), "0");
    await(transport.send(request("DELETE", peer.url("/x"))));
    EXPECT_FALSE(peer.requests().last().head.toLower().contains("content-length"));

    // A header that would end the line early is refused before anything is sent.
    const qsizetype sent = peer.requests().size();
    EXPECT_THROW(await(transport.send(request("GET", peer.url("/x"), {}, {{"X-Token", "a\r\nX-Injected: 1"}}))),
                 HttpProtocolError);
    EXPECT_THROW(await(transport.send(request("GE T", peer.url("/x")))), HttpProtocolError);
    EXPECT_THROW(await(transport.send(request("GET", QUrl("ftp://127.0.0.1/x")))), HttpProtocolError);
    EXPECT_EQ(peer.requests().size(), sent);
}

TEST_P(HttpTransportOver, CompressedBodiesAreDecodedUnlessTheCallerAskedForThem) {
    RawHttpPeer peer(GetParam());
    HttpTransport transport(quick());
    const QByteArray text = QByteArray("{\"price\":\"42000.10\"}").repeated(200);
    const QByteArray compressed = gzip(text);
    const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                             QByteArray::number(compressed.size()) + "\r\n\r\n" + compressed;
    peer.reply(reply);
    const HttpResponse decoded = await(transport.send(request("GET", peer.url("/k"))));
    EXPECT_EQ(decoded.body, text);
    EXPECT_FALSE(decoded.header("content-encoding"));

    peer.reply(reply);
    const HttpResponse raw = await(transport.send(request("GET", peer.url("/k"), {}, {{"Accept-Encoding", "gzip"}})));
    EXPECT_EQ(raw.body, compressed);
    EXPECT_EQ(raw.header("content-encoding"), QByteArray("gzip"));

    // A small body that inflates beyond the limit is refused.
    HttpTransportOptions options = quick();
    options.limits.maxBodyBytes = 1000;
    HttpTransport bounded(options);
    peer.reply(reply);
    EXPECT_THROW(await(bounded.send(request("GET", peer.url("/k")))), HttpProtocolError);
}

TEST_P(HttpTransportOver, RedirectsAreFollowedAsTheRequestAsks) {
    RawHttpPeer peer(GetParam()), other(GetParam());
    HttpTransport transport(quick());
    auto redirect = [](int status, const QByteArray& location) {
        return "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
    };
    const HttpHeaders headers = {{"Authorization", "Bearer secret"},
                                 {"Content-Type", "application/json"},
                                 {"X-MBX-APIKEY", "exchange-key"},
                                 {"Cookie", "session=1"}};

    // 303 (and 301, 302): a GET without the body; 307 (and 308): the same method and body.
    peer.reply(redirect(303, "/next?a=1"));
    await(transport.send(request("POST", peer.url("/start"), "{}", headers)));
    EXPECT_EQ(peer.requests().last().method, "GET");
    EXPECT_EQ(peer.requests().last().target, "/next?a=1");
    EXPECT_EQ(peer.requests().last().body, "");
    EXPECT_EQ(peer.requests().last().header("content-type"), "");
    EXPECT_EQ(peer.requests().last().header("authorization"), "Bearer secret");
    peer.reply(redirect(307, "/next"));
    await(transport.send(request("POST", peer.url("/start"), "{}", headers)));
    EXPECT_EQ(peer.requests().last().method, "POST");
    EXPECT_EQ(peer.requests().last().body, "{}");

    EXPECT_EQ(peer.requests().last().header("x-mbx-apikey"), "exchange-key");  // same origin: kept

    // No credential of any name follows a redirect to another origin.
    peer.reply(redirect(302, other.url("/elsewhere").toEncoded()));
    await(transport.send(request("GET", peer.url("/start"), {}, headers)));
    ASSERT_EQ(other.requests().size(), 1);
    for (const char* name : {"authorization", "x-mbx-apikey", "cookie"})
        EXPECT_EQ(other.requests().last().header(name), "") << name;

    // A signed request is not followed to another origin at all; within its own it is.
    HttpRequest signedRequest = request("GET", peer.url("/api/v3/account?timestamp=1&signature=abc"), {}, headers);
    signedRequest.resign = [signedRequest] { return signedRequest; };
    peer.reply(redirect(307, other.url("/api/v3/account?timestamp=1&signature=abc").toEncoded()));
    EXPECT_THROW(await(transport.send(signedRequest)), HttpProtocolError);
    EXPECT_EQ(other.requests().size(), 1);
    peer.reply(redirect(307, "/api/v3/account?timestamp=1&signature=abc"));
    EXPECT_NO_THROW(await(transport.send(signedRequest)));

    // Not followed when the request says so; at most maxRedirects.
    HttpRequest manual = request("GET", peer.url("/start"));
    manual.followRedirects = false;
    peer.reply(redirect(302, "/next"));
    EXPECT_EQ(await(transport.send(manual)).statusCode, 302);
    HttpRequest limited = request("GET", peer.url("/loop"));
    limited.maxRedirects = 2;
    for (int i = 0; i < 3; ++i) peer.reply(redirect(302, "/loop"));
    EXPECT_THROW(await(transport.send(limited)), HttpProtocolError);

    int followed = 0;
    EXPECT_THROW(HttpTransport::redirectOf(request("GET", QUrl("https://example.com/a")),
                                           HttpResponse{302, {{"Location", "http://example.com/b"}}, {}}, followed),
                 HttpProtocolError);
    EXPECT_THROW(HttpTransport::redirectOf(request("GET", QUrl("https://example.com/a")),
                                           HttpResponse{302, {{"Location", "file:///etc/passwd"}}, {}}, followed),
                 HttpProtocolError);
    EXPECT_FALSE(HttpTransport::redirectOf(request("GET", QUrl("https://example.com/a")), HttpResponse{302, {}, {}}, followed));
}

// A peer that stops sending at any point ends the exchange at the transfer time-out, and the
// request is not sent again; over TLS that holds for a handshake that is never answered too.
TEST_P(HttpTransportOver, APeerThatStallsEndsAtTheTransferTimeout) {
    RawHttpPeer peer(GetParam());
    HttpTransportOptions options = quick();
    options.transferTimeout = 300ms;
    HttpTransport transport(options);
    const std::vector<std::pair<const char*, QByteArray>> stalls = {
        {"never answers", {}},
        {"stalls in the headers", "HTTP/1.1 200 OK\r\nContent-Le"},
        {"stalls in the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello"},
        {"stalls between chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"},
    };
    for (const auto& [name, bytes] : stalls) {
        SCOPED_TRACE(name);
        peer.reply(bytes);
        const qsizetype before = peer.requests().size();
        EXPECT_THROW(await(transport.send(request("GET", peer.url("/slow")))), HttpTransferTimeoutError);
        EXPECT_EQ(peer.requests().size(), before + 1);
    }
    EXPECT_EQ(transport.idleConnectionCount(), 0);

    // Connected (the system accepts for the listener) but never read or answered.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QUrl url = peer.url("/");
    url.setPort(silent.serverPort());
    EXPECT_THROW(await(transport.send(request("GET", url))), HttpTransferTimeoutError);
}

// The text of the cancellation the request ended with; "" for any other outcome.
QString cancellationOf(const std::shared_ptr<test::TaskOutcome<HttpResponse>>& outcome) {
    try {
        outcome->get();
    } catch (const HttpCancelledError& error) {
        return error.message();
    } catch (...) {
    }
    return {};
}

// A transport that goes ends what it carries: each exchange in flight fails with the
// cancellation before the destructor returns, without the event loop, and so does a later send
// of a transport that was shut down.
TEST(HttpTransport, ShuttingDownEndsEveryExchangeInFlightAtOnce) {
    RawHttpPeer peer(RawHttpPeer::Security::plain);
    peer.reply({});  // takes the requests and never answers
    peer.reply({});
    auto transport = std::make_unique<HttpTransport>(quick());
    auto first = test::startTask(transport->send(request("GET", peer.url("/a"))));
    auto second = test::startTask(transport->send(request("POST", peer.url("/b"), "{}")));
    ASSERT_TRUE(test::pumpUntil([&] { return peer.requests().size() == 2; }));
    EXPECT_EQ(transport->inFlightCount(), 2);

    transport.reset();
    for (const auto& outcome : {first, second}) {
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(cancellationOf(outcome), QStringLiteral("The request was cancelled"));
    }

    HttpTransport stopped(quick());
    stopped.shutdown();
    EXPECT_THROW(await(stopped.send(request("GET", peer.url("/c")))), HttpCancelledError);
    EXPECT_EQ(peer.requests().size(), 2);
}

// A request's cancellation ends that request alone, at once; one cancelled beforehand is not
// sent, and the transport goes on carrying the others.
TEST(HttpTransport, ACancelledRequestEndsAloneAndAtOnce) {
    RawHttpPeer peer(RawHttpPeer::Security::plain);
    peer.reply({});
    peer.then([](QTcpSocket& socket) {
        QTimer::singleShot(200, &socket, [&socket] { socket.write(RawHttpPeer::ok("later")); });
    });
    HttpTransport transport(quick());
    auto cancellation = std::make_shared<Cancellation>();
    HttpRequest cancelled = request("GET", peer.url("/a"));
    cancelled.cancellation = cancellation;
    auto ended = test::startTask(transport.send(cancelled));
    ASSERT_TRUE(test::pumpUntil([&] { return peer.requests().size() == 1; }));
    auto other = test::startTask(transport.send(request("GET", peer.url("/b"))));
    ASSERT_TRUE(test::pumpUntil([&] { return peer.requests().size() == 2; }));

    cancellation->cancel();
    ASSERT_TRUE(ended->done);
    EXPECT_EQ(cancellationOf(ended), QStringLiteral("The request was cancelled"));
    EXPECT_EQ(transport.inFlightCount(), 1);
    ASSERT_TRUE(test::pumpUntil([&] { return other->done; }));
    EXPECT_EQ(other->get().body, "later");

    EXPECT_THROW(await(transport.send(cancelled)), HttpCancelledError);
    EXPECT_EQ(peer.requests().size(), 2);
    EXPECT_EQ(transport.inFlightCount(), 0);
}

// A peer that trickles its reply, a byte well within the transfer time-out each time, still
// ends at the request time-out.
TEST_P(HttpTransportOver, APeerThatTricklesEndsAtTheRequestTimeout) {
    RawHttpPeer peer(GetParam());
    HttpTransportOptions options = quick();
    options.transferTimeout = 300ms;
    options.requestTimeout = 1s;
    HttpTransport transport(options);
    peer.then([](QTcpSocket& socket) {
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        auto* drip = new QTimer(&socket);
        QObject::connect(drip, &QTimer::timeout, &socket, [&socket] { socket.write("x"); });
        drip->start(50);
    });
    QElapsedTimer clock;
    clock.start();
    try {
        await(transport.send(request("GET", peer.url("/trickle"))));
        ADD_FAILURE() << "the trickled reply passed";
    } catch (const HttpTransferTimeoutError&) {
        ADD_FAILURE() << "the transfer time-out ended it, though bytes kept coming";
    } catch (const HttpTimeoutError&) {
    }
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(transport.idleConnectionCount(), 0);
    // The time-out goes with the transfer time-out the clients are given.
    EXPECT_EQ(HttpTransportOptions::requestTimeoutFor(30s), 2min);
    EXPECT_EQ(HttpTransportOptions::requestTimeoutFor(60s), 4min);
    EXPECT_EQ(HttpTransportOptions::requestTimeoutFor(0s), 0s);
}

TEST(HttpTransport, TlsVerifiesThePeersCertificateAndName) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    RawHttpPeer peer(RawHttpPeer::Security::tls);
    HttpTransportOptions systemOnly = quick();
    systemOnly.extraCaCertificates.clear();
    EXPECT_THROW(await(HttpTransport(systemOnly).send(request("GET", peer.url()))), HttpError);

    HttpTransport trusting(quick());
    peer.reply(RawHttpPeer::ok("secure"));
    EXPECT_EQ(await(trusting.send(request("GET", peer.url()))).body, "secure");
    // The certificate names localhost, not the address.
    QUrl byAddress = peer.url();
    byAddress.setHost(QStringLiteral("127.0.0.1"));
    try {
        await(trusting.send(request("GET", byAddress)));
        ADD_FAILURE() << "a certificate for another name was accepted";
    } catch (const HttpProtocolError& error) {
        ADD_FAILURE() << "a TLS failure reported as a malformed reply: " << error.what();
    } catch (const HttpError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("TLS failed")) << error.what();
    }
}

}  // namespace
}  // namespace zt
