#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace zt::test {

// A temporary application-support folder with the log pointed into it.
class TempSupportFolder {
public:
    TempSupportFolder();
    QString path() const { return dir_.path(); }
    QString logText() const;

private:
    QTemporaryDir dir_;
};

// Folder of the npm packages installed by the set-up.
QString npmDir();
// Path of a file below the source tree.
QString sourcePath(const QString& relative);
// Runs node with the arguments; returns its standard output; fails the test on error.
QByteArray runNode(const QStringList& arguments, const QByteArray& input = {}, int timeoutMs = 60000);

}  // namespace zt::test
