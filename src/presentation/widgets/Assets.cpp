/*
 * Loads asset bytes by path, first from a few SVG images built into the program, then from the Qt
 * resource system and finally from the file system; an empty array means nothing was found.
 */
#include "presentation/widgets/Assets.h"

#include <QFile>
#include <map>

namespace zt {

namespace {

// A head and shoulders, drawn for this application.
const char avatarSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<circle cx="32" cy="23" r="13" fill="#000"/>
<path d="M8 60c0-14 10.7-23 24-23s24 9 24 23z" fill="#000"/>
</svg>)";

// Overlapping round bubbles for the corner of the notice panel.
const char bubblesSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 60">
<circle cx="12" cy="50" r="18" fill="#000"/>
<circle cx="36" cy="56" r="10" fill="#000"/>
<circle cx="30" cy="30" r="6" fill="#000"/>
<circle cx="8" cy="22" r="4" fill="#000"/>
<circle cx="50" cy="44" r="3" fill="#000"/>
</svg>)";

// The application's mark: three candles on a rounded plate.
const char appIconSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<rect x="2" y="2" width="60" height="60" rx="14" fill="#5E35B1"/>
<path d="M18 14v8M18 42v8M32 10v10M32 44v10M46 18v6M46 40v8" stroke="#fff" stroke-width="3" stroke-linecap="round"/>
<rect x="13" y="22" width="10" height="20" rx="2" fill="#60E7AA"/>
<rect x="27" y="20" width="10" height="24" rx="2" fill="#fff"/>
<rect x="41" y="24" width="10" height="16" rx="2" fill="#F44336"/>
</svg>)";

// Built once on the first call; keys are the paths callers ask for.
const std::map<QString, QByteArray>& builtIn() {
    static const std::map<QString, QByteArray> assets{
        {QStringLiteral("images/avatar.svg"), QByteArray(avatarSvg)},
        {QStringLiteral("assets/fancy/bubbles.svg"), QByteArray(bubblesSvg)},
        {QStringLiteral("images/icon.svg"), QByteArray(appIconSvg)},
    };
    return assets;
}

}  // namespace

QByteArray Assets::load(const QString& path) {
    QString key = path;
    // A path under assets/ that isn't itself built in is also tried without that 7-character
    // prefix: assets/images/icon.svg finds images/icon.svg.
    if (key.startsWith(QLatin1String("assets/")) && !builtIn().count(key)) key = key.mid(7);
    if (auto it = builtIn().find(path); it != builtIn().end()) return it->second;
    if (auto it = builtIn().find(key); it != builtIn().end()) return it->second;
    // Files are looked up by the path as given, not the stripped key: first as a resource under
    // :/, then relative to the working directory or as an absolute path.
    for (const QString& candidate : {QStringLiteral(":/") + path, path}) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
    }
    return {};
}

}  // namespace zt
