/*
 * Reads and writes the whole workspace document of the trader. fromJson checks the map and the
 * instrument provider, reads the header strings, then reads pages, broker contexts and finally the
 * colour. The version and theme go only to the caller's info, not into the context. toJson takes
 * them back from info, so the caller must supply them.
 */
#include "models/user_context/UserContext.h"

#include <stdexcept>

#include "core/drawing/ColorExtensions.h"
#include "core/json/JsonRead.h"

namespace zt {

namespace {
// Six hexadecimal digits (opaque) or eight (AARRGGBB), any "#" ignored; otherwise the default.
Color readColorScheme(const Json& map) {
    auto it = map.find("colorScheme");
    // A missing or null colour falls back to the default without logging. A wrong type, a wrong
    // digit count or a failed parse is logged and also gives the default, so a bad colour never
    // fails the document.
    if (it == map.end() || it->is_null()) return UserContext::defaultColorScheme();
    try {
        if (!it->is_string()) json_detail::fail("colorScheme", "String", *it);
        const QString text = QString::fromStdString(it->get<std::string>());
        // Every "#" is left out of the count, not only a leading one. For example, "#6E62E5" has 7
        // characters and one "#", so 6 digits, and is accepted; "#FFF" counts 3 and is rejected.
        const qsizetype digits = text.size() - text.count(QLatin1Char('#'));
        if (digits != 6 && digits != 8) throw JsonFieldError("Invalid colour text: " + text.toStdString());
        return ColorExtensions::fromHexString(text);
    } catch (const std::exception& e) {
        json_detail::reportError(e);
        return UserContext::defaultColorScheme();
    }
}
}  // namespace

Color UserContext::defaultColorScheme() { return Color::fromArgb32(0xFF6E62E5); }

BrokerContextPtr UserContext::findBrokerContext(const QString& brokerId) const {
    // With duplicate broker ids, the first in list order wins; no match gives nullptr.
    for (const auto& context : brokersContexts)
        if (context->brokerId == brokerId) return context;
    return nullptr;
}

Json UserContext::toJson(const UserContextDocumentInfo& info) const {
    Json j = Json::object();
    j["version"] = info.version.toStdString();
    // On reading, any theme other than "dark" counts as not dark, so both "white" and the default
    // "light" give false.
    j["theme"] = info.isDarkTheme ? "dark" : "white";
    j["locale"] = locale.toStdString();
    j["currency"] = currency.toStdString();
    j["pagesContexts"] = JsonRead::listJson(pagesContexts);
    j["brokersContexts"] = JsonRead::listJson(brokersContexts);
    j["colorScheme"] = ColorExtensions::toHexString(colorScheme).toStdString();
    return j;
}

std::shared_ptr<UserContext> UserContext::fromJson(const Json& map, const UserContextEnvironment& environment,
                                                   UserContextDocumentInfo* info) {
    if (!map.is_object()) throw JsonFieldError(std::string("Expected a map for the user context, found ") + map.type_name());
    // Rejected with invalid_argument before any key is read, even though the environment itself
    // allows no provider.
    if (!environment.instruments) throw std::invalid_argument("Reading a user context needs the instruments");
    auto context = std::make_shared<UserContext>();
    const QString version = JsonRead::requiredTextOr(map, "version", QString());
    const QString theme = JsonRead::requiredTextOr(map, "theme", QStringLiteral("light"));
    context->locale = JsonRead::requiredTextOr(map, "locale", QStringLiteral("en"));
    context->currency = JsonRead::requiredTextOr(map, "currency", QStringLiteral("USD"));
    context->pagesContexts = JsonRead::listOf<PageContextPtr>(
        map, "pagesContexts", [&](const Json& page) { return PagesContextFactory::fromJson(page, environment); });
    context->brokersContexts = JsonRead::listOf<BrokerContextPtr>(map, "brokersContexts", &BrokerContext::fromJson);
    context->colorScheme = readColorScheme(map);
    // info is filled only after every read has succeeded, so a throw leaves the caller's info
    // untouched.
    if (info) *info = {version, theme == QLatin1String("dark")};
    return context;
}

}  // namespace zt
