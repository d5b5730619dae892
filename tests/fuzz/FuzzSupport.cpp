#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/log/LogService.h"

namespace zt::fuzz {

void initializeQt(int* argc, char*** argv) {
    // Qt keeps the argument count by reference: it gets its own copy, and the application
    // object lives until the process ends (the fuzzer's main exits without returning).
    static int count = 1;
    static char* arguments[] = {(*argc > 0) ? (*argv)[0] : nullptr, nullptr};
    static QCoreApplication* app = nullptr;
    if (app) return;
    QStandardPaths::setTestModeEnabled(true);
    app = new QCoreApplication(count, arguments);
    QCoreApplication::setOrganizationName(QStringLiteral("Zentrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Zentrel Trading Fuzz"));
    static QTemporaryDir support;
    LogService::initialize(support.path());
}

}  // namespace zt::fuzz

// Every target runs with a Qt application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zt::fuzz::initializeQt(argc, argv);
    return 0;
}
