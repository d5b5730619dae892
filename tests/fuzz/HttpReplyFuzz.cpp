// HTTP replies as the clients read them. An input is one byte choosing the client and what it
// asks, then the raw bytes a peer on 127.0.0.1 writes back to every connection before closing
// it: status line, headers and body as our HTTP transport reads them. Each request must end in
// a response or in one of the clients' own errors; anything else is a finding.
#include "FuzzSupport.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpErrors.h"
#include "core/http/SmartHttpClient.h"
#include "core/result/ServerException.h"
#include "services/backend/BackendErrors.h"
#include "services/backend/SupabaseClient.h"
#include "services/local_vault/SecureStore.h"

namespace {

using namespace zt;

// Whether the text holds a whole request: its head and as many body bytes as it announces.
bool isWholeRequest(const QByteArray& received) {
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    qsizetype length = 0;
    for (const QByteArray& line : received.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") length = line.mid(colon + 1).trimmed().toLongLong();
    }
    return received.size() - headEnd - 4 >= length;
}

// Answers every connection with the same bytes once its request has arrived, then closes.
class RawReplyServer {
public:
    RawReplyServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    void setReply(QByteArray reply) { reply_ = std::move(reply); }

private:
    void serve(QTcpSocket* socket) {
        struct Exchange {
            QByteArray received;
            bool answered = false;
        };
        auto exchange = std::make_shared<Exchange>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, exchange] {
            exchange->received.append(socket->readAll());
            if (exchange->answered || !isWholeRequest(exchange->received)) return;
            exchange->answered = true;
            socket->write(reply_);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QByteArray reply_;
};

// Retries wait no time; the breaker's timer never fires within one input.
class InstantClock final : public Clock {
public:
    qint64 nowMs() const override { return 1'700'000'000'000; }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds, std::function<void()>) override {
        struct Idle final : ClockTimer {
            void cancel() override {}
            bool isActive() const override { return true; }
        };
        return std::make_unique<Idle>();
    }
    QCoro::Task<> sleep(std::chrono::milliseconds) override { co_return; }
};

RawReplyServer& server() {
    static RawReplyServer instance;
    return instance;
}

template <typename T>
void runToEnd(QCoro::Task<T> task) {
    try {
        zt::fuzz::runTask(std::move(task));
    } catch (const HttpError&) {
    } catch (const BackendException&) {
    } catch (const ServerException&) {
    }
}

void viaSmartClient(bool readOnly) {
    static auto inner = std::make_shared<DefaultHttpClient>();
    SmartHttpClient client(QStringLiteral("fuzz"), inner, {std::make_shared<InstantClock>(), {}});
    HttpRequest request;
    request.method = readOnly ? "GET" : "POST";
    request.url = server().url(QStringLiteral("/api/v3/klines"));
    runToEnd([](SmartHttpClient& c, HttpRequest r) -> QCoro::Task<> {
        const HttpResponse response = co_await c.send(std::move(r));
        ZT_FUZZ_CHECK(response.statusCode >= 100 && response.statusCode <= 999, "status");
    }(client, std::move(request)));
}

void viaBackend(int operation) {
    static auto transport = std::make_shared<BackendTransport>();
    BackendSettings settings;
    settings.url = server().url(QString());
    SupabaseClient::Options options;
    options.transport = transport;
    options.nowSeconds = [] { return qint64(1'700'000'000); };
    options.urlOpener = [](const QUrl&) { return true; };
    SupabaseClient client(settings, std::make_shared<MemorySecureStore>(), options);
    const QString email = QStringLiteral("trader@example.com"), password = QStringLiteral("secret-1");
    switch (operation) {
    case 0: runToEnd(client.auth().signInWithPassword(email, password)); break;
    case 1: runToEnd(client.auth().signUp(email, password)); break;
    case 2: runToEnd(client.storage().download(QStringLiteral("user_account"), QStringLiteral("u/user_context.json"))); break;
    case 3: runToEnd(client.storage().upload(QStringLiteral("user_account"), QStringLiteral("u/user_context.json"), "{}",
                                              QStringLiteral("application/json"), true)); break;
    case 4: runToEnd(client.functions().invoke(QStringLiteral("cors_proxy"), Json{{"target_uri", "x"}})); break;
    default: runToEnd(client.rows().select(QStringLiteral("brokers"), {})); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    server().setReply(QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    const int choice = data[0] % 8;
    if (choice < 2) viaSmartClient(choice == 0);
    else viaBackend(choice - 2);
    return 0;
}
