// The presentation tests' main: the common one, and the icon fonts loaded as the terminal loads
// them, so that icons paint as glyphs in screenshots rather than as empty boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QStandardPaths>
#include <cstdio>

#include "core/drawing/IconFonts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zentrel"));
    QApplication::setApplicationName(QStringLiteral("Zentrel Trading Tests"));
    for (const QString& family : {zt::IconFonts::materialIconsFamily(), zt::IconFonts::materialDesignIconsFamily()})
        if (!QFontDatabase::families().contains(family)) std::fprintf(stderr, "Icon font not loaded: %s\n", qPrintable(family));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
