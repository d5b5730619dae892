/*
 * Writes a URL scheme's registration into the current user's registry through a RegistryWriter.
 * commandLine builds the open command from the quoted executable path and each sanitized argument
 * template. register_ writes three string values under SOFTWARE\Classes\<scheme>, each through
 * regCreateStringKey. QSettingsRegistryWriter maps one value onto a native-format QSettings key
 * and reduces its status to 0 or a nonzero code.
 */
#include "core/system/url_protocol/WindowsProtocolHandler.h"

#include <QSettings>

namespace zt {

long QSettingsRegistryWriter::setStringValue(const RegistryStringValue& value) {
    QSettings key(value.hive + QLatin1Char('\\') + value.subKey, QSettings::NativeFormat);
    // In the native Windows format QSettings treats the name "Default" as the key's unnamed
    // default value, so an empty value name lands there.
    key.setValue(value.valueName.isEmpty() ? QStringLiteral("Default") : value.valueName, value.data);
    key.sync();
    return key.status() == QSettings::NoError ? 0 : 5;  // 5: ERROR_ACCESS_DENIED
}

WindowsProtocolHandler::WindowsProtocolHandler(RegistryWriter& writer, QString executablePath)
    : writer_(writer), executablePath_(std::move(executablePath)) {}

QString WindowsProtocolHandler::sanitize(const QString& argument) {
    QString text = argument;
    text.replace(QLatin1String("%s"), QLatin1String("%1"));
    // Worked example: the template "%s" becomes "%1" and then "\"%1\"". A template a"b becomes
    // a\"b, then "a\"b" with its outer quotes.
    text.replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString WindowsProtocolHandler::commandLine() const {
    QStringList arguments;
    for (const QString& argument : getArguments()) arguments << sanitize(argument);
    return QLatin1Char('"') + executablePath_ + QStringLiteral("\" ") + arguments.join(QLatin1Char(' '));
}

long WindowsProtocolHandler::regCreateStringKey(const QString& hiveName, const QString& subKey,
                                                const QString& valueName, const QString& data) {
    // Null-terminated UTF-16 size: "URL:Myapp" has 9 code units, so 2*9+2 = 20 bytes. An empty
    // string still takes 2.
    return writer_.setStringValue({hiveName, subKey, valueName, data, 2 * qint64(data.size()) + 2});
}

void WindowsProtocolHandler::register_(const QString& scheme) {
    const QString key = QStringLiteral("SOFTWARE\\Classes\\") + scheme;
    // Only the first letter is raised: "myapp" gives "URL:Myapp", and an empty scheme gives just
    // "URL:".
    const QString displayName = QStringLiteral("URL:") + scheme.left(1).toUpper() + scheme.mid(1);
    // The statuses are left unread: a failed registration only means links do not arrive.
    regCreateStringKey(hive, key, QString(), displayName);
    regCreateStringKey(hive, key, QStringLiteral("URL Protocol"), QString());
    regCreateStringKey(hive, key + QStringLiteral("\\shell\\open\\command"), QString(), commandLine());
}

}  // namespace zt
