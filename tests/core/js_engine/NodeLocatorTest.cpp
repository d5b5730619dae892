/*
 * Checks where NodeLocator::resolve finds a node executable: under the application directory
 * first, then in absolute search-path entries in order. Relative entries and files lacking the
 * owner execute bit are skipped. The test moves the working directory to one that holds an
 * executable node, to show it is never used there, and then restores it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QStringPrinter.h"
#include "core/js_engine/NodeLocator.h"

using namespace zt;

namespace {

void makeFile(const QString& path, bool executable) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    // Only owner bits are set, so bin1's file stays readable but not executable.
    if (executable) p |= QFile::ExeOwner;
    f.setPermissions(p);
}

TEST(NodeLocator, ApplicationDirectoryFirstThenAbsolutePathEntriesNeverTheWorkingDirectory) {
    QTemporaryDir root;
    const QString app = root.filePath("app"), bin1 = root.filePath("bin1"), bin2 = root.filePath("bin2"),
                  cwd = root.filePath("cwd");
    QDir().mkpath(app);
    makeFile(bin1 + "/node", false);  // present but not executable
    makeFile(bin2 + "/node", true);
    makeFile(cwd + "/node", true);
    const QString sep = QDir::listSeparator();
    const QString path = bin1 + sep + bin2;

    const QString previous = QDir::currentPath();
    QDir::setCurrent(cwd);
    // Relative entries (".", "", "cwd-relative") are skipped even though node is there.
    EXPECT_EQ(NodeLocator::resolve(app, "." + sep + sep + "node"), QString());
    EXPECT_EQ(NodeLocator::resolve("", "."), QString());
    EXPECT_EQ(NodeLocator::resolve(app, "." + sep + path), bin2 + "/node");

    makeFile(app + "/node", true);
    EXPECT_EQ(NodeLocator::resolve(app, path), app + "/node");
    // A copy under assets/node wins even over one directly in the application directory.
    makeFile(app + "/assets/node/node", true);
    EXPECT_EQ(NodeLocator::resolve(app, path), app + "/assets/node/node");
    QDir::setCurrent(previous);
}

}  // namespace
