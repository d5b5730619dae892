/*
 * Reads an appcast's RSS items into AppcastItem values and picks the newest release above a
 * running version. parseAppcast walks the XML stream, hands each item element to readItem, and
 * keeps only items with both a version and a valid download URL. compareVersions splits versions
 * on separators and compares them part by part, and newestUpdate uses it both to filter the items
 * and to choose the highest.
 */
#include "services/auto_update/Appcast.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace zt {

namespace {

constexpr auto sparkleNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

bool isSparkle(const QStringView namespaceUri) { return namespaceUri == QLatin1String(sparkleNamespace); }

// Consumes the item's child elements up to its end tag. Title and enclosure count only without a
// namespace, and the version only in the appcast namespace.
AppcastItem readItem(QXmlStreamReader& reader) {
    AppcastItem item;
    QString enclosureVersion;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == QLatin1String("title") && reader.namespaceUri().isEmpty()) {
            item.title = reader.readElementText().trimmed();
        } else if (name == QLatin1String("version") && isSparkle(reader.namespaceUri())) {
            item.version = reader.readElementText().trimmed();
        } else if (name == QLatin1String("enclosure") && reader.namespaceUri().isEmpty()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            // StrictMode turns a malformed address into an invalid QUrl, which parseAppcast then
            // drops.
            item.url = QUrl(attributes.value(QLatin1String("url")).toString().trimmed(), QUrl::StrictMode);
            bool ok = false;
            const qint64 length = attributes.value(QLatin1String("length")).toLongLong(&ok);
            if (ok && length > 0) item.length = length;
            enclosureVersion = attributes.value(QLatin1String(sparkleNamespace), QLatin1String("version")).toString();
            const QString signature =
                attributes.value(QLatin1String(sparkleNamespace), QLatin1String("edSignature")).toString();
            // A signature that is not valid base64 decodes to an empty array, which the updater
            // later refuses as unsigned.
            item.edSignature = QByteArray::fromBase64(signature.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    // The element's own version wins; the enclosure attribute is used only when the item had none.
    if (item.version.isEmpty()) item.version = enclosureVersion.trimmed();
    return item;
}

QStringList versionParts(const QString& version) {
    // "1.2-rc_3" splits into 1, 2, rc, 3, and SkipEmptyParts drops the empty pieces that doubled
    // separators leave.
    static const QRegularExpression separators(QStringLiteral("[.\\-+_]"));
    return version.trimmed().split(separators, Qt::SkipEmptyParts);
}

}  // namespace

std::vector<AppcastItem> parseAppcast(const QByteArray& xml) {
    std::vector<AppcastItem> items;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("item")) {
            AppcastItem item = readItem(reader);
            if (!item.version.isEmpty() && item.url.isValid()) items.push_back(std::move(item));
        }
    }
    // A parse error anywhere throws, and the items already read are discarded with it.
    if (reader.hasError()) throw AppcastError("The update feed is not a valid appcast: " + reader.errorString().toStdString());
    return items;
}

int compareVersions(const QString& left, const QString& right) {
    const QStringList a = versionParts(left);
    const QStringList b = versionParts(right);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // For "1.2" against "1.10": 1 equals 1, then 2 is below 10 numerically, giving -1. A part
        // that does not parse as a number is compared as text instead.
        const QString x = i < a.size() ? a[i] : QStringLiteral("0");
        const QString y = i < b.size() ? b[i] : QStringLiteral("0");
        bool xNumber = false;
        bool yNumber = false;
        const qulonglong xValue = x.toULongLong(&xNumber);
        const qulonglong yValue = y.toULongLong(&yNumber);
        if (xNumber && yNumber) {
            if (xValue != yValue) return xValue < yValue ? -1 : 1;
        } else if (const int order = x.compare(y); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    return 0;
}

std::optional<AppcastItem> newestUpdate(const std::vector<AppcastItem>& items, const QString& currentVersion) {
    std::optional<AppcastItem> newest;
    for (const AppcastItem& item : items) {
        // Items that are not strictly newer are skipped. Among equal versions the first is kept,
        // since only a strictly greater one replaces it.
        if (compareVersions(item.version, currentVersion) <= 0) continue;
        if (!newest || compareVersions(item.version, newest->version) > 0) newest = item;
    }
    return newest;
}

}  // namespace zt
