#include "core/drawing/IconFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace zt::IconFonts {

namespace {

QString loadMaterialIcons() {
    QStringList candidates;
    if (const QString fromEnv = qEnvironmentVariable("ZT_MATERIAL_ICONS_FONT"); !fromEnv.isEmpty())
        candidates << fromEnv;
    candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts/MaterialIcons-Regular.ttf"))
               << QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    for (const QString& path : candidates) {
        if (!QFile::exists(path)) continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) return families.first();
    }
    return QString::fromLatin1(kMaterialIcons);  // whatever the system offers under that name
}

}  // namespace

QString materialIconsFamily() {
    static const QString family = loadMaterialIcons();
    return family;
}

}  // namespace zt::IconFonts
