/*
 * Finds the font family for icon glyphs by loading font files into the application's font
 * database. Each lookup walks a list of candidate paths and takes the first that exists and loads
 * with a family; failing all, the requested name itself is returned. The two Material families are
 * loaded once in function statics, others once per name in a map.
 */
#include "core/drawing/IconFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <map>

namespace zt::IconFonts {

namespace {

// The family of the first candidate file that loads; the fallback name otherwise.
QString loadFirst(const QStringList& candidates, const char* fallback) {
    for (const QString& path : candidates) {
        // Empty entries, such as an unset environment variable, are skipped.
        if (path.isEmpty() || !QFile::exists(path)) continue;
        const int id = QFontDatabase::addApplicationFont(path);
        // A negative id means the file did not load.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) return families.first();
    }
    return QString::fromLatin1(fallback);  // whatever the system offers under that name
}

QString loadMaterialIcons() {
    return loadFirst({qEnvironmentVariable("ZT_MATERIAL_ICONS_FONT"),
                      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts/MaterialIcons-Regular.ttf")),
                      QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")},
                     kMaterialIcons);
}

}  // namespace

QString materialDesignIconsFamily() {
    static const QString family = loadFirst(
        {qEnvironmentVariable("ZT_MDI_FONT"), QStringLiteral(":/fonts/materialdesignicons-webfont.ttf"),
         QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts/materialdesignicons-webfont.ttf"))},
        kMaterialDesignIcons);
    return family;
}

QString familyFor(const QString& family) {
    if (family == QLatin1String(kMaterialIcons)) return materialIconsFamily();
    if (family == QLatin1String(kMaterialDesignIcons)) return materialDesignIconsFamily();
    static std::map<QString, QString> loaded;
    // Each name is loaded once: its result, the fallback name included, is kept and returned on
    // later calls.
    if (const auto it = loaded.find(family); it != loaded.end()) return it->second;
    const QByteArray name = family.toUtf8();
    const QString result = loadFirst({QStringLiteral(":/assets/fonts/") + family + QStringLiteral(".ttf")}, name.constData());
    loaded.emplace(family, result);
    return result;
}

QString materialIconsFamily() {
    static const QString family = loadMaterialIcons();
    return family;
}

}  // namespace zt::IconFonts
