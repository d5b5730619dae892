#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zt {

// An update feed that does not read as an appcast.
class AppcastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One release of an appcast: its version, the file to download and that file's Ed25519
// signature (base64 in the feed, raw here).
struct AppcastItem {
    QString title;
    QString version;
    QUrl url;
    std::optional<qint64> length;
    QByteArray edSignature;
};

// The releases of an appcast (an RSS feed with Sparkle's namespace): the version is the
// item's "sparkle:version", or its enclosure's; items without an enclosure or a version are
// skipped. Raises AppcastError when the text is not well-formed XML.
std::vector<AppcastItem> parseAppcast(const QByteArray& xml);

// Compares dotted versions part by part, numerically where both parts are numbers ("1.10" is
// after "1.9", "1.2" equals "1.2.0"); negative, zero or positive.
int compareVersions(const QString& left, const QString& right);

// The release newer than the current version with the highest version; none when there is none.
std::optional<AppcastItem> newestUpdate(const std::vector<AppcastItem>& items, const QString& currentVersion);

}  // namespace zt
