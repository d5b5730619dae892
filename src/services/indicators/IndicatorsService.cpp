/*
 * Keeps the indicator catalogue and the indicators placed on charts. initialize appends the
 * built-ins, then loadContextLocally appends the user's documents, which documentFiles lists and
 * readIndicator parses. saveIndicator and deleteIndicator write or remove one document under the
 * documentName of its key, and removeLegacyDocument clears a document stored under the bare key.
 * addContext, removeContext and updateContext edit a ChartingContext in place, and each posts one
 * IndicatorContextEvent to every subscriber of contextEvents_. documentName and keyOfDocumentName
 * map keys to file names and back, one to one.
 */
#include "services/indicators/IndicatorsService.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

#include "core/log/LogService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_storage/PlainName.h"

namespace zt {

namespace {

// Built once from the storage service's constant and shared by every storage call.
const QString& indicatorsFolder() {
    static const QString folder = QString::fromLatin1(LocalStorageService::indicatorsFolder);
    return folder;
}

// The indicator stored in the document; raises when it does not read.
IndicatorPtr readIndicator(const QString& text) {
    // Callers catch std::exception around this to skip or ignore a document that does not read.
    const Json json = Json::parse(text.toStdString());
    return Indicator::fromJson(json);
}

// What a document's name holds as it is: what every file system takes, in one case only, so
// that keys differing in case only stay apart where names do not.
bool isKeptInName(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'; }

// Names some file systems keep for devices.
bool isDeviceName(const QString& name) {
    // Matched against the whole key as written, so only an all-lowercase key such as "com1"
    // counts. "CON" already escapes every letter.
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"));
    return device.match(name).hasMatch();
}

// Takes uppercase digits only, as documentName writes them. "_2e" is rejected, so each byte has
// one spelling.
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

// Works on the key's UTF-8 bytes, so "é" becomes "_C3_A9". For "My.key", "M" is not kept and
// becomes "_4D" and "." becomes "_2E", giving "_4Dy_2Ekey". A device key has only its first letter
// escaped: "nul" gives "_6Eul".
QString IndicatorsService::documentName(const QString& key) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const bool device = isDeviceName(key);
    QString name;
    for (const char byte : key.toUtf8()) {
        const auto u = static_cast<unsigned char>(byte);
        // name is empty only before the first byte, so the device escape touches that byte alone.
        if (isKeptInName(u) && !(device && name.isEmpty())) {
            name += QChar(u);
        } else {
            name += QLatin1Char('_');
            // u >> 4 and u & 0xf are each 0 to 15, the byte's two hexadecimal digits.
            name += QLatin1Char(digits[u >> 4]);
            name += QLatin1Char(digits[u & 0xf]);
        }
    }
    return name;
}

// Inverts documentName. Kept characters are copied as bytes, each "_" needs two uppercase hex
// digits, the bytes must be valid UTF-8, and the key must encode back to exactly this name. That
// last check rejects spellings documentName never makes: "_61" decodes to "a", but "a" is written
// "a"; "con" decodes to "con", whose name is "_63on".
std::optional<QString> IndicatorsService::keyOfDocumentName(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (isKeptInName(c)) {
            bytes += char(c);
            continue;
        }
        // An underscore needs two characters after it, so "ab_4" fails.
        if (c != u'_' || i + 2 >= name.size()) return std::nullopt;
        const int high = hexDigit(name[i + 1].unicode()), low = hexDigit(name[i + 2].unicode());
        if (high < 0 || low < 0) return std::nullopt;
        bytes += char(high << 4 | low);
        // Together with the loop's ++i, this steps past the underscore and both digits.
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString key = decoder.decode(bytes);
    if (decoder.hasError() || documentName(key) != name) return std::nullopt;
    return key;
}

IndicatorsService::IndicatorsService(Dependencies dependencies) : deps_(std::move(dependencies)) {
    // An empty reader means the Qt resources, so readAsset can always be called afterwards.
    if (!deps_.readAsset) deps_.readAsset = &readResourceAsset;
}

QCoro::Task<void> IndicatorsService::initialize() {
    QStringList missing;
    // Built-ins come first, in makeBuiltInIndicators' order. An empty code marks a script whose
    // asset did not read, and all such paths go into one log line.
    for (auto& indicator : makeBuiltInIndicators(deps_.readAsset)) {
        if (indicator->code.isEmpty()) missing.append(indicator->assetPath());
        indicators_.push_back(std::move(indicator));
    }
    if (!missing.isEmpty())
        LogService::error(QStringLiteral("Indicator scripts not found, these indicators have no code: ") +
                          missing.join(QStringLiteral(", ")));
    co_await loadContextLocally();
}

QStringList IndicatorsService::documentFiles() {
    // The per-user cache path plus the folder name. A folder that does not exist yet means no user
    // indicators.
    const QDir folder(deps_.local.proxy().cachePath(LocalStorageType::perUser) + indicatorsFolder());
    QStringList names;
    if (!folder.exists()) return names;
    // Hidden and system files are listed as well, so the check below logs them instead of missing
    // them. QDir::Name sets the load order.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString name = entry.fileName();
        // Documents have plain names without a dot: hidden files, temporaries of a save
        // ("<name>.XXXXXX"), backups and anything else with an extension are no documents.
        if (name.contains(QLatin1Char('.')) || !PlainName::isPlain(name)) {
            LogService::error(QStringLiteral("The file %1 of the indicators folder is no indicator document and is skipped")
                                 .arg(name));
            continue;
        }
        names.append(name);
    }
    return names;
}

QCoro::Task<void> IndicatorsService::loadContextLocally() {
    // Each key once: the document named by its key wins over copies under other names.
    std::vector<std::pair<IndicatorPtr, QString>> loaded;  // and its file
    for (const QString& name : documentFiles()) {
        // When readObject gives no text, the file is skipped without a log line.
        const std::optional<QString> text = deps_.local.readObject(name, LocalStorageType::perUser, indicatorsFolder());
        if (!text) continue;
        IndicatorPtr indicator;
        try {
            indicator = readIndicator(*text);
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("The indicator document %1 is skipped").arg(name));
            continue;
        }
        // A linear search over what has been loaded so far. Keys are compared exactly, so keys
        // that differ only in case are different indicators.
        const auto same = std::find_if(loaded.begin(), loaded.end(),
                                       [&](const auto& entry) { return entry.first->key == indicator->key; });
        if (same == loaded.end()) {
            loaded.emplace_back(std::move(indicator), name);
            continue;
        }
        // A later file replaces the kept one only when its name is its key's own documentName. It
        // takes the earlier entry's place, so the catalogue order follows the first file of that
        // key. The log names the skipped file first and the kept one second.
        const bool named = keyOfDocumentName(name) == indicator->key;
        LogService::error(QStringLiteral("The indicator document %1 has the key of %2 and is skipped")
                             .arg(named ? same->second : name, named ? name : same->second));
        if (named) *same = {std::move(indicator), name};
    }
    // Appended after the built-ins, in file-name order.
    for (auto& entry : loaded) indicators_.push_back(std::move(entry.first));
    co_return;
}

IndicatorContextPtr IndicatorsService::getContext(const ChartingContext& chart, const Indicator& indicator) const {
    // Matches by key, not by object, so a copy of the indicator still finds the chart's context.
    for (const auto& context : chart.indicatorsContext.contexts)
        if (context->key == indicator.key) return context;
    return nullptr;
}

void IndicatorsService::addContext(ChartingContext& chart, IndicatorContextPtr context, bool ownSpace) {
    chart.indicatorsContext.contexts.push_back(context);
    if (ownSpace) {
        // The pane is tied to the indicator by its key, which is how removeContext finds it later.
        auto pane = std::make_shared<SubWindowContext>(chart.events(), 100.0, 0, context->key);
        chart.subWindowsContext.push_back(pane);
        int last = 0;
        // Takes the largest order across the list, new pane included; adding one puts the new pane
        // after the existing ones.
        for (const auto& existing : chart.subWindowsContext) last = std::max(last, existing->visualOrder);
        pane->visualOrder = last + 1;
    }
    announce();
}

void IndicatorsService::removeContext(ChartingContext& chart, const IndicatorContextPtr& context) {
    // Removed by pointer identity: every occurrence of this object goes, while other contexts with
    // the same key stay.
    std::erase(chart.indicatorsContext.contexts, context);
    // Cleared on the object itself, which the caller may still hold.
    context->properties.clear();
    auto& panes = chart.subWindowsContext;
    auto pane = std::find_if(panes.begin(), panes.end(),
                             [&](const SubWindowContextPtr& p) { return p->indicatorKey == context->key; });
    // Only the first pane with the key goes, matching the one pane addContext adds per context.
    if (pane != panes.end()) panes.erase(pane);
    announce();
}

void IndicatorsService::updateContext() { announce(); }

StreamSubscription IndicatorsService::subscribeToContextEvents(std::function<void(const IndicatorContextEvent&)> callback) {
    return contextEvents_.listen(std::move(callback));
}

// The event carries nothing; subscribers learn only that something changed.
void IndicatorsService::announce() { contextEvents_.post(IndicatorContextEvent{}); }

void IndicatorsService::saveIndicator(const IndicatorPtr& indicator) {
    // Built-ins have no document, so nothing is written and the catalogue is not touched.
    if (indicator->builtIn) return;
    const QString name = PlainName::require(documentName(indicator->key), "indicator key");
    // Written first: an indicator that could not be stored does not enter the catalogue.
    deps_.local.writeObject(name, QString::fromStdString(indicator->toJson().dump()), LocalStorageType::perUser,
                            indicatorsFolder());
    // Compared by pointer, so saving the same object again only rewrites its document, while a
    // different object with an equal key is appended beside it.
    if (std::find(indicators_.begin(), indicators_.end(), indicator) == indicators_.end())
        indicators_.push_back(indicator);
    // Runs after the write, so the new document exists before the bare-key one is removed.
    removeLegacyDocument(indicator->key, name);
}

// Earlier versions named a document by its key as it was: such a document of the key, under
// another name than the key's own now, goes. Only one that holds that very key: on a file
// system that ignores case the name may be another key's document.
void IndicatorsService::removeLegacyDocument(const QString& key, const QString& name) {
    // There is nothing to remove when the key already is its document name. A key that is not
    // plain or that has a dot would never be listed by documentFiles.
    if (key == name || !PlainName::isPlain(key) || key.contains(u'.')) return;
    const std::optional<QString> text = deps_.local.readObject(key, LocalStorageType::perUser, indicatorsFolder());
    if (!text) return;
    try {
        // A document that does not read, or that holds another key, is kept.
        if (readIndicator(*text)->key != key) return;
    } catch (const std::exception&) {
        return;
    }
    deps_.local.deleteObject(key, indicatorsFolder());
}

void IndicatorsService::deleteIndicator(const IndicatorPtr& indicator) {
    if (indicator->builtIn) return;
    // The indicator leaves the catalogue only after both deletions have returned. std::erase drops
    // every entry that is this object.
    const QString name = PlainName::require(documentName(indicator->key), "indicator key");
    deps_.local.deleteObject(name, indicatorsFolder());
    removeLegacyDocument(indicator->key, name);
    std::erase(indicators_, indicator);
}

}  // namespace zt
