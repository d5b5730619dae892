/*
 * Runs a node script as a child process for the object's lifetime and learns the script's port
 * from the first line it prints. It then talks to the script over HTTP on 127.0.0.1. Every test
 * control goes through control, which sends one request, waits on a local event loop and returns
 * the raw body, or the Location header for a 302. The JSON wrappers parse that body, so they rely
 * on the script answering JSON. The destructor closes the child's standard input and waits before
 * it kills the child.
 */
#include "BackendStandIn.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "support/TestSupport.h"

namespace zt::test {

BackendStandIn::BackendStandIn() {
    // Separate channels keep standard error out of readLine. The first line read is then the
    // script's hello, and standard error stays available for the failure message below.
    node_.setProcessChannelMode(QProcess::SeparateChannels);
    node_.start(QStringLiteral("node"), {sourcePath(QStringLiteral("tests/tools/backend_standin.js"))});
    // A constructor that throws leaves no object, so a fixture that holds one fails at setup
    // instead of running against a dead server.
    if (!node_.waitForStarted(10000)) throw std::runtime_error("The backend stand-in did not start");
    // Loops until a whole line has arrived, since output can come in pieces. Each wait lasts up to
    // ten seconds, and a timeout throws with whatever the script wrote to standard error.
    while (!node_.canReadLine())
        if (!node_.waitForReadyRead(10000))
            throw std::runtime_error("The backend stand-in did not report its port: " +
                                     node_.readAllStandardError().toStdString());
    const Json hello = Json::parse(node_.readLine().toStdString());
    url_ = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(hello["port"].get<int>()));
}

BackendStandIn::~BackendStandIn() {
    // Closing standard input comes first, so the script can end on its own within five seconds.
    // Only after that is it killed and given two more seconds.
    node_.closeWriteChannel();
    if (!node_.waitForFinished(5000)) {
        node_.kill();
        node_.waitForFinished(2000);
    }
}

BackendSettings BackendStandIn::settings() const {
    BackendSettings settings;
    settings.url = url_;
    settings.anonKey = QLatin1String(anonKey);
    return settings;
}

// Synchronous: a throwaway manager sends the request, and a nested event loop blocks until the
// reply finishes. Other pending events are also processed while it waits.
QByteArray BackendStandIn::control(const QByteArray& method, const QString& pathAndQuery, const Json& body) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url_.toString() + pathAndQuery));
    // Manual redirects keep a 302 visible here instead of following it, which redirectOf depends
    // on.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = manager.sendCustomRequest(
        request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    QByteArray data = reply->readAll();
    // For a 302 the Location header replaces the body. Any other status, errors included, returns
    // the body as is and raises nothing.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 302)
        data = reply->rawHeader("location");
    reply->deleteLater();
    return data;
}

Json BackendStandIn::requests() { return Json::parse(control("GET", QStringLiteral("/__test/requests")).toStdString()); }
Json BackendStandIn::calls() { return Json::parse(control("GET", QStringLiteral("/__test/calls")).toStdString()); }
Json BackendStandIn::objects() { return Json::parse(control("GET", QStringLiteral("/__test/objects")).toStdString()); }
void BackendStandIn::reset() { control("POST", QStringLiteral("/__test/reset")); }

void BackendStandIn::fault(const QString& path, int status, const Json& body, int count, const QByteArray& method) {
    // count defaults to 1, so only the next matching request fails. "method" is added only when
    // given, so without it every method on that path is faulted.
    Json fault{{"path", path.toStdString()}, {"status", status}, {"body", body}, {"count", count}};
    if (!method.isEmpty()) fault["method"] = method.toStdString();
    control("POST", QStringLiteral("/__test/fault"), fault);
}

Json BackendStandIn::authorizeBroker(const QUrl& url) {
    // Fully encoded so the query keeps its escapes inside the JSON string.
    const Json body{{"url", url.toString(QUrl::FullyEncoded).toStdString()}};
    return Json::parse(control("POST", QStringLiteral("/__test/oauth_authorize"), body).toStdString());
}

Json BackendStandIn::oauth(const Json& changes) {
    return Json::parse(control("POST", QStringLiteral("/__test/oauth"), changes).toStdString());
}

Json BackendStandIn::tables() { return Json::parse(control("GET", QStringLiteral("/__test/tables")).toStdString()); }

void BackendStandIn::hold(const QByteArray& method, const QString& pathPrefix, int count) {
    control("POST", QStringLiteral("/__test/hold"),
            Json{{"method", method.toStdString()}, {"path", pathPrefix.toStdString()}, {"count", count}});
}

int BackendStandIn::heldCount() {
    return Json::parse(control("GET", QStringLiteral("/__test/held")).toStdString())["count"].get<int>();
}

void BackendStandIn::release() { control("POST", QStringLiteral("/__test/release")); }

QString BackendStandIn::lastCode(const QString& email) {
    const Json answer = Json::parse(control("GET", QStringLiteral("/__test/last_code?email=") + email).toStdString());
    // A missing or non-string "code" gives a null QString instead of a parse of some other type.
    return answer["code"].is_string() ? QString::fromStdString(answer["code"].get<std::string>()) : QString();
}

void BackendStandIn::setMetadata(const QString& email, const Json& metadata) {
    control("POST", QStringLiteral("/__test/user?email=") + email, metadata);
}

QUrl BackendStandIn::redirectOf(const QUrl& url) {
    const QString pathAndQuery = QString::fromUtf8(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    return QUrl::fromEncoded(control("GET", pathAndQuery));
}

}  // namespace zt::test
