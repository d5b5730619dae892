/*
 * Registers a URL scheme handler for freedesktop systems. register_ first writes a desktop entry
 * whose Exec line passes the link as %u. Only once that file is committed does it edit
 * mimeapps.list to make the entry the default. Both files go through writeAtomically, and the
 * mimeapps.list edit keeps every line it does not own.
 */
#include "core/system/url_protocol/DesktopEntryProtocolHandler.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zt {

namespace {

// An unset, empty or relative value falls back, so XDG_DATA_HOME=share gives the home default.
QString envFolder(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() || !QDir::isAbsolutePath(value) ? fallback : value;
}

// QSaveFile writes a temporary file and renames it over path only at commit, so on false the old
// file stays as it was.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

}  // namespace

DesktopEntryProtocolHandler::DesktopEntryProtocolHandler(QString executablePath, QString dataHome, QString configHome)
    : executablePath_(std::move(executablePath)),
      dataHome_(dataHome.isEmpty() ? envFolder("XDG_DATA_HOME", QDir::homePath() + "/.local/share") : dataHome),
      configHome_(configHome.isEmpty() ? envFolder("XDG_CONFIG_HOME", QDir::homePath() + "/.config") : configHome) {}

QString DesktopEntryProtocolHandler::desktopFilePath() const {
    return QDir(dataHome_).filePath(QStringLiteral("applications/") + desktopFileName);
}

QString DesktopEntryProtocolHandler::mimeAppsPath() const { return QDir(configHome_).filePath(QStringLiteral("mimeapps.list")); }

// Backslash-escapes the four reserved characters and doubles %, then doubles every backslash for
// the string escapes: a%b\c becomes a%%b\\c, then "a%%b\\\\c".
QString DesktopEntryProtocolHandler::quoteExecArgument(const QString& argument) {
    QString quoted;
    for (QChar ch : argument) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += ch;
        if (ch == QLatin1Char('%')) quoted += QLatin1Char('%');
    }
    // The string escapes of the file apply on top of the quoting: a backslash is doubled.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DesktopEntryProtocolHandler::execLine() const {
    return quoteExecArgument(executablePath_) + QStringLiteral(" %u");
}

// The entry is rewritten whole each time, so a new executable path or scheme replaces the old one.
bool DesktopEntryProtocolHandler::writeDesktopEntry(const QString& scheme) const {
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Zentrel Trading\n");
    text += QStringLiteral("Exec=") + execLine() + QLatin1Char('\n');
    text += QStringLiteral("MimeType=x-scheme-handler/") + scheme + QStringLiteral(";\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("Terminal=false\n");
    return writeAtomically(desktopFilePath(), text.toUtf8());
}

// Sets "<mimeType>=<desktop file>" in the [Default Applications] group, keeping every other
// line (QSettings cannot be used: it reads "/" in keys as a group separator).
bool DesktopEntryProtocolHandler::writeDefault(const QString& mimeType) const {
    QStringList lines;
    QFile existing(mimeAppsPath());
    // A missing or unreadable file counts as empty, and trailing blank lines are dropped so the
    // rewrite ends in one newline.
    if (existing.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(existing.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

    const QString group = QStringLiteral("[Default Applications]");
    const QString entry = mimeType + QLatin1Char('=') + desktopFileName;
    // Only a line exactly equal to the header, with no surrounding spaces, counts as the group.
    qsizetype groupAt = lines.indexOf(group);
    if (groupAt < 0) {
        if (!lines.isEmpty()) lines << QString();
        lines << group << entry;
    } else {
        // The group runs to the next line that starts with [ after trimming, or to the end.
        qsizetype end = groupAt + 1;
        while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('['))) ++end;
        bool replaced = false;
        for (qsizetype i = groupAt + 1; i < end; ++i) {
            // The key is the trimmed text before the first =, and every duplicate of it in the
            // group is rewritten.
            if (lines[i].section(QLatin1Char('='), 0, 0).trimmed() == mimeType) {
                lines[i] = entry;
                replaced = true;
            }
        }
        // A new entry goes directly under the header.
        if (!replaced) lines.insert(groupAt + 1, entry);
    }
    return writeAtomically(mimeAppsPath(), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

void DesktopEntryProtocolHandler::register_(const QString& scheme) {
    // A failed write of either file is not reported to the caller.
    if (writeDesktopEntry(scheme)) writeDefault(QStringLiteral("x-scheme-handler/") + scheme);
}

}  // namespace zt
