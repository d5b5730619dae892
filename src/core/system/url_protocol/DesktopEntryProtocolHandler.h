#pragma once

#include <QString>

#include "core/system/url_protocol/ProtocolHandler.h"

namespace zt {

// Registers the scheme on freedesktop systems: a desktop entry that handles
// "x-scheme-handler/<scheme>" in <data home>/applications, made the default handler in
// <config home>/mimeapps.list (other entries of that file are kept).
class DesktopEntryProtocolHandler final : public ProtocolHandler {
public:
    static inline const QString desktopFileName = QStringLiteral("zentrel-trading-url-handler.desktop");

    // Empty folders: $XDG_DATA_HOME and $XDG_CONFIG_HOME, or their defaults under the home folder.
    DesktopEntryProtocolHandler(QString executablePath, QString dataHome = {}, QString configHome = {});

    void register_(const QString& scheme) override;

    // The Exec line: the quoted executable, then %u for the link.
    QString execLine() const;
    // Quotes one argument as desktop entries require (escapes for ", `, $, \, and %).
    static QString quoteExecArgument(const QString& argument);
    QString desktopFilePath() const;
    QString mimeAppsPath() const;

private:
    bool writeDesktopEntry(const QString& scheme) const;
    bool writeDefault(const QString& mimeType) const;

    QString executablePath_;
    QString dataHome_;
    QString configHome_;
};

}  // namespace zt
