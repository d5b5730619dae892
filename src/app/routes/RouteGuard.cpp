/*
 * Resolves a route name into a page builder. The name is cut at its query, and the query's
 * percent-decoded values are merged over the caller's map arguments. The path is then looked up
 * among the guards, with one redirect when a condition fails. Malformed escapes raise
 * MalformedRouteError.
 */
#include "app/routes/RouteGuard.h"

#include <QStringDecoder>

namespace zt {

namespace {

// The value of one hexadecimal digit in either case, or -1 for any other character.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Only map and hash arguments are usable; any other type, an invalid QVariant included, yields
// nullopt.
std::optional<QVariantMap> convertToStandardMap(const QVariant& arguments) {
    if (arguments.typeId() == QMetaType::QVariantMap) return arguments.toMap();
    if (arguments.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = arguments.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it) map.insert(it.key(), it.value());
        return map;
    }
    return std::nullopt;
}

}  // namespace

MalformedRouteError::MalformedRouteError(const QString& value)
    : std::invalid_argument("URI malformed: " + value.toStdString()) {}

QString RouteGuardProcessor::decodeUriComponent(const QString& text) {
    QString out;
    QByteArray bytes;
    // Consecutive escapes are gathered as bytes and decoded together, so "%C3%A9" becomes one
    // character. The stateless decoder reports an invalid or incomplete UTF-8 sequence as an
    // error.
    const auto flush = [&] {
        if (bytes.isEmpty()) return;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(bytes);
        if (decoder.hasError()) throw MalformedRouteError(text);
        out += decoded;
        bytes.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) {
            flush();
            out += text[i];
            continue;
        }
        // An escape needs two characters after the percent sign, so a trailing "%4" is malformed.
        if (i + 2 >= text.size()) throw MalformedRouteError(text);
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) throw MalformedRouteError(text);
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    flush();
    return out;
}

QVariantMap RouteGuardProcessor::parseQueryParameters(const QString& name) {
    QVariantMap parameters;
    // The last question mark starts the query. Pieces without "=" are dropped, only values are
    // decoded, and a later duplicate key overwrites an earlier one: "a=1&b&c=%20" gives a="1", c="
    // ".
    const qsizetype question = name.lastIndexOf(QLatin1Char('?'));
    if (question < 0) return parameters;
    const QStringList pieces = name.mid(question + 1).split(QLatin1Char('&'));
    for (const QString& piece : pieces) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        parameters.insert(piece.left(equals), decodeUriComponent(piece.mid(equals + 1)));
    }
    return parameters;
}

ResolvedRouteSettings RouteGuardProcessor::rebuildRouteSettings(const RouteSettings& settings) {
    const QVariantMap query = settings.name ? parseQueryParameters(*settings.name) : QVariantMap();
    const std::optional<QVariantMap> converted = convertToStandardMap(settings.arguments);
    QVariantMap merged = converted.value_or(QVariantMap());
    // Query values win over caller arguments with the same key.
    for (auto it = query.begin(); it != query.end(); ++it) merged.insert(it.key(), it.value());
    ResolvedRouteSettings rebuilt;
    if (settings.name) rebuilt.name = settings.name->section(QLatin1Char('?'), 0, 0);
    // An empty merge keeps the converted value, so an empty map argument stays an empty map while
    // non-map arguments stay absent.
    rebuilt.arguments = merged.isEmpty() ? converted : std::optional<QVariantMap>(merged);
    return rebuilt;
}

const RouteGuard* RouteGuardProcessor::findGuard(const QString& name) const {
    for (const RouteGuard& guard : guards_)
        if (guard.path == name) return &guard;
    return nullptr;
}

std::optional<PageRoute> RouteGuardProcessor::route(const RouteSettings& settings) const {
    const ResolvedRouteSettings rebuilt = rebuildRouteSettings(settings);
    if (!rebuilt.name) return std::nullopt;
    const RouteGuard* guard = findGuard(*rebuilt.name);
    // One redirect only: the condition of the redirect's target is not asked again.
    if (guard && guard->condition && !guard->condition()) guard = findGuard(guard->redirect);
    // A redirect path that names no guard yields no route.
    if (!guard) return std::nullopt;
    auto builder = guard->builder;
    // The builder runs only when the page is asked for. The route carries the guard's own path, so
    // after a redirect it reports the target's name.
    return PageRoute{guard->path, [builder, rebuilt]() -> QWidget* { return builder ? builder(rebuilt) : nullptr; }};
}

}  // namespace zt
