/*
 * Fills in the default clock and symbol lookup, ties a changed rate to the converter cache, and
 * decodes response bodies in their declared character set before JSON parsing.
 */
#include "services/assets/AssetsState.h"

#include <QStringDecoder>

#include "core/http/HttpMessages.h"
#include "core/system/Clock.h"
#include "services/assets/CurrencySymbols.h"

namespace zt {

AssetsState::AssetsState(AssetsServiceDependencies deps) : dependencies(std::move(deps)) {
    if (!dependencies.clock) dependencies.clock = Clock::system();
    if (!dependencies.currencySymbol)
        dependencies.currencySymbol = [](const QString& code) { return CurrencySymbols::narrowSymbol(code); };
}

void AssetsState::addConversion(const QString& from, const QString& to, double rate) {
    // A refused or unchanged edge keeps the cache, since no converter's rate could differ.
    if (graph.addEdge(from, to, rate)) converters.clear();
}

QString AssetsState::normalized(const QString& code) { return code.trimmed().toUpper(); }

Json AssetsState::decodeJson(const HttpResponse& response) {
    QByteArray utf8 = response.body;
    if (auto type = response.header("Content-Type")) {
        for (const QByteArray& part : type->split(';')) {
            const QByteArray parameter = part.trimmed();
            if (!parameter.toLower().startsWith("charset=")) continue;
            // Skips the 8 bytes of "charset=" and drops quotes: charset="ISO-8859-1" gives
            // ISO-8859-1.
            const QByteArray charset = parameter.mid(8).trimmed().replace('"', "");
            QStringDecoder decoder(charset.constData());
            if (!decoder.isValid()) continue;
            // Each usable charset parameter re-decodes the original body, so the last one wins.
            // With none, the body is parsed as it came.
            const QString text = decoder.decode(response.body);
            utf8 = text.toUtf8();
        }
    }
    return Json::parse(utf8.constBegin(), utf8.constEnd());
}

}  // namespace zt
