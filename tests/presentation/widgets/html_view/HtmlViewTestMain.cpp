#include "presentation/widgets/html_view/HtmlView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

// The web view's tests: the web engine is prepared before the application object exists.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zt::HtmlView::prepareEnvironment();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zentrel"));
    QApplication::setApplicationName(QStringLiteral("Zentrel Trading Tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
