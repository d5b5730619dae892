/*
 * Implements the shared test helpers. TempSupportFolder points the log service at its temporary
 * directory. npmDir and sourcePath come from build-time macros. runNode runs node with NODE_PATH
 * set to the installed npm packages.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "core/log/LogService.h"

namespace zt::test {

TempSupportFolder::TempSupportFolder() { LogService::initialize(dir_.path()); }

QString TempSupportFolder::logText() const {
    QFile f(LogService::logFilePath());
    // Gives an empty string when no log file can be opened.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QString npmDir() { return QStringLiteral(ZT_NPM_DIR); }

QString sourcePath(const QString& relative) {
    return QDir(QStringLiteral(ZT_SOURCE_DIR)).filePath(relative);
}

QByteArray runNode(const QStringList& arguments, const QByteArray& input, int timeoutMs) {
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QDir(npmDir()).filePath(QStringLiteral("node_modules")));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), arguments);
    if (!node.waitForStarted()) {
        ADD_FAILURE() << "node did not start";
        return {};
    }
    node.write(input);
    // Closing stdin lets a script that reads its input to the end finish.
    node.closeWriteChannel();
    // A timeout and a nonzero exit both fail the test, report node's standard error and return
    // empty output.
    if (!node.waitForFinished(timeoutMs) || node.exitCode() != 0) {
        ADD_FAILURE() << "node failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    return node.readAllStandardOutput();
}

}  // namespace zt::test
