#pragma once

#include <QString>

#include "core/system/url_protocol/ProtocolHandler.h"

namespace zt {

// One string value (REG_SZ) of the registry: the data is null-terminated UTF-16, so it
// takes twice its code units plus 2 bytes.
struct RegistryStringValue {
    QString hive;       // "HKEY_CURRENT_USER"
    QString subKey;     // "SOFTWARE\Classes\zentrel.trading"
    QString valueName;  // "" for the key's default value
    QString data;
    qint64 dataSizeBytes = 0;
};

// Writes string values into the registry; answers the platform's status (0 for success).
class RegistryWriter {
public:
    virtual ~RegistryWriter() = default;
    virtual long setStringValue(const RegistryStringValue& value) = 0;
};

// The registry over QSettings' native format (meaningful on Windows only).
class QSettingsRegistryWriter final : public RegistryWriter {
public:
    long setStringValue(const RegistryStringValue& value) override;
};

// Registers the scheme under the current user's "SOFTWARE\Classes\<scheme>": the display
// name "URL:<Scheme>", the empty "URL Protocol" value and the open command.
class WindowsProtocolHandler final : public ProtocolHandler {
public:
    static inline const QString hive = QStringLiteral("HKEY_CURRENT_USER");

    WindowsProtocolHandler(RegistryWriter& writer, QString executablePath);

    void register_(const QString& scheme) override;

    // "\"<executable>\" \"%1\"": the quoted path, then each argument template quoted.
    QString commandLine() const;
    // "%s" becomes "%1", inner double quotes get a backslash, the result is quoted.
    static QString sanitize(const QString& argument);
    long regCreateStringKey(const QString& hiveName, const QString& subKey, const QString& valueName,
                            const QString& data);

private:
    RegistryWriter& writer_;
    QString executablePath_;
};

}  // namespace zt
