/*
 * Finds the Node.js executable by listing candidate paths in search order, the copies beside the
 * application first and then one per absolute PATH entry, and returning the first that names an
 * existing executable file, cleaned of redundant separators.
 */
#include "core/js_engine/NodeLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace zt::NodeLocator {

namespace {

#ifdef Q_OS_WIN
const QString executableName = QStringLiteral("node.exe");
#else
const QString executableName = QStringLiteral("node");
#endif

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

}  // namespace

QString resolve(const QString& applicationDir, const QString& pathVariable) {
    QStringList candidates;
    // An empty or relative application directory adds no candidates, so nothing is looked up
    // relative to the working directory.
    if (!applicationDir.isEmpty() && QDir::isAbsolutePath(applicationDir)) {
        const QDir app(applicationDir);
        candidates << app.filePath(QStringLiteral("assets/node/") + executableName)
                   << app.filePath(executableName);
    }
    for (const QString& entry : pathVariable.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry)) candidates << QDir(entry).filePath(executableName);
    }
    for (const QString& candidate : candidates) {
        if (isExecutableFile(candidate)) return QDir::cleanPath(candidate);
    }
    return {};
}

QString resolve() {
    return resolve(QCoreApplication::applicationDirPath(), qEnvironmentVariable("PATH"));
}

}  // namespace zt::NodeLocator
