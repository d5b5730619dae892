/*
 * Registers the running executable as the current user's handler of urlScheme: through the
 * registry writer on Windows, through a desktop entry elsewhere. Any std::exception is logged and
 * swallowed, so a failed registration never stops start-up.
 */
#include "core/system/url_protocol/ProtocolHandler.h"

#include <QCoreApplication>
#include <QDir>

#include "core/log/LogService.h"
#include "core/system/url_protocol/DesktopEntryProtocolHandler.h"
#include "core/system/url_protocol/WindowsProtocolHandler.h"

namespace zt {

void registerProtocolHandler() {
    try {
        // Native separators put backslashes into the path that the Windows open command quotes.
        const QString executable = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
#ifdef Q_OS_WIN
        QSettingsRegistryWriter writer;
        WindowsProtocolHandler(writer, executable).register_(urlScheme);
#else
        DesktopEntryProtocolHandler(executable).register_(urlScheme);
#endif
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Unable to register the URL scheme"));
    }
}

}  // namespace zt
