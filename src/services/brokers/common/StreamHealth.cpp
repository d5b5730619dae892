/*
 * Turns a stream's ws or wss address into its http or https form and passes the stream's reach or
 * loss to the network's health reporter, looked up anew on each report.
 */
#include "services/brokers/common/StreamHealth.h"

namespace zt {

QUrl StreamHealth::httpUrlOf(const QUrl& streamUrl) {
    QUrl url = streamUrl;
    if (url.scheme() == QLatin1String("wss")) url.setScheme(QStringLiteral("https"));
    else if (url.scheme() == QLatin1String("ws")) url.setScheme(QStringLiteral("http"));
    return url;
}

void StreamHealth::reportUnreachable(const QUrl& streamUrl) const {
    // With no lookup set, or a lookup that returns null, the report is dropped.
    if (HttpHealthReporter* reporter = reporter_ ? reporter_() : nullptr) reporter->reportHttpUnreachable(httpUrlOf(streamUrl));
}

void StreamHealth::reportReached(const QUrl& streamUrl) const {
    if (HttpHealthReporter* reporter = reporter_ ? reporter_() : nullptr) reporter->reportHttpReached(httpUrlOf(streamUrl));
}

}  // namespace zt
