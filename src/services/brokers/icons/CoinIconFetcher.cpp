/*
 * Downloads one small SVG per call and hands it on only after several checks. fetch refuses a bad
 * address up front, then wires three reply signals to a shared Transfer: a declared or growing
 * size over the limit, or the clock timer, aborts the reply and records a reason. finished then
 * runs the checks in order and calls done, and the first error found wins, so an abort's own
 * reason is reported rather than the abort's network error. The destructor clears the shared alive
 * flag before aborting, so finished handlers that run afterwards return without calling done.
 */
#include "services/brokers/icons/CoinIconFetcher.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "core/system/Clock.h"

namespace zt {

// One download in flight: its body so far and the timer that ends it.
struct CoinIconFetcher::Transfer {
    QByteArray body;
    QString failure;  // set when the transfer is ended on purpose
    std::unique_ptr<ClockTimer> timer;
};

CoinIconFetcher::CoinIconFetcher(Limits limits, std::shared_ptr<Clock> clock)
    : limits_(limits),
      clock_(clock ? std::move(clock) : Clock::system()),
      manager_(std::make_unique<QNetworkAccessManager>()),
      alive_(std::make_shared<bool>(true)) {}

CoinIconFetcher::~CoinIconFetcher() {
    *alive_ = false;
    // Aborting makes each reply finish at once; the flag keeps their callbacks quiet.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) reply->abort();
}

bool CoinIconFetcher::accepts(const QUrl& url) const {
    // An address without a host, such as a bare relative path, is refused.
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http") || !limits_.allowLoopbackHttp) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

void CoinIconFetcher::fetch(const QUrl& url, Done done) {
    if (!accepts(url)) {
        // A refusal is still reported through the event loop, so done never runs before fetch
        // returns, just as for a real download.
        QMetaObject::invokeMethod(
            manager_.get(), [done = std::move(done), url] { done(std::nullopt, QStringLiteral("Refused address ") + url.toString()); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // Redirects from https down to http are not followed, and at most 3 are; the address finally
    // reached is checked again in finished.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply* reply = manager_->get(request);
    auto transfer = std::make_shared<Transfer>();
    const qint64 maxBytes = limits_.maxBytes;

    auto stop = [reply, transfer](const QString& why) {
        // Only the first reason is kept; aborting then makes the reply end with its own error,
        // which must not replace it.
        if (transfer->failure.isEmpty()) transfer->failure = why;
        reply->abort();
    };
    transfer->timer = clock_->startTimer(limits_.timeout, [stop] { stop(QStringLiteral("Timed out")); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Stops before the body arrives when the server declares too much, e.g. a length of 300000
        // against the default 262144 bytes.
        if (length.isValid() && length.toLongLong() > maxBytes) stop(QStringLiteral("Too large"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, maxBytes, stop] {
        transfer->body += reply->readAll();
        // A server that sends no length is caught here as the body grows.
        if (transfer->body.size() > maxBytes) stop(QStringLiteral("Too large"));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, reply, transfer, maxBytes, alive = alive_, done = std::move(done)] {
                         reply->deleteLater();
                         // The timer is dropped on every ending, so it never fires after the reply
                         // has ended.
                         transfer->timer.reset();
                         // After destruction the fetcher's members are gone and accepts must not
                         // run; only the shared flag is read.
                         if (!*alive) return;
                         // A stopped transfer's leftover bytes are not read.
                         if (transfer->failure.isEmpty()) transfer->body += reply->readAll();
                         QString error = transfer->failure;
                         const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         if (error.isEmpty() && reply->error() != QNetworkReply::NoError) error = reply->errorString();
                         // A 404, for example, gives "Status 404", which the icon service takes as
                         // a coin with no picture and does not log.
                         if (error.isEmpty() && status != 200) error = statusErrorPrefix + QString::number(status);
                         if (error.isEmpty() && transfer->body.size() > maxBytes) error = QStringLiteral("Too large");
                         // A redirect can end on another address, so the final URL must pass
                         // accepts as well.
                         if (error.isEmpty() && !accepts(reply->url())) error = QStringLiteral("Refused redirect");
                         if (error.isEmpty() && !isPlainSvg(transfer->body)) error = QStringLiteral("Not a plain SVG picture");
                         // A plain document must also parse as SVG for the renderer, or views
                         // could not draw it.
                         if (error.isEmpty() && !QSvgRenderer(transfer->body).isValid()) error = QStringLiteral("Unreadable SVG");
                         if (error.isEmpty()) done(transfer->body, {});
                         else done(std::nullopt, error);
                     });
}

// Reads the document token by token and refuses at the first forbidden token, without building a
// tree.
bool CoinIconFetcher::isPlainSvg(const QByteArray& document) {
    QXmlStreamReader xml(document);
    bool sawRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
            return false;
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            // Only the first element is held to be svg; later elements skip this check.
            if (!sawRoot && name != QLatin1String("svg")) return false;
            sawRoot = true;
            if (name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("foreignObject"), Qt::CaseInsensitive) == 0)
                return false;
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                // Any attribute whose local name is href, xlink:href included, must point inside
                // the document.
                if (attribute.name() == QLatin1String("href") && !attribute.value().startsWith(QLatin1Char('#')))
                    return false;
            }
            break;
        }
        default:
            break;
        }
    }
    // An empty document, or one that breaks off part-way, gives false: no root was seen, or the
    // reader's error is set.
    return sawRoot && !xml.hasError();
}

}  // namespace zt
