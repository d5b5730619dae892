/*
 * Appends error lines to one file per run. One process-wide LogProxy holds the folder and file
 * path behind a mutex; initialize sets the folder and resets the started flag. The first
 * appendLine after that deletes any older logs.txt, and every write then opens the file for
 * append, writes one entry and closes it. Until initialize sets a folder, writes are dropped. Each
 * entry carries a UTC stamp outside and a local stamp inside.
 */
#include "core/log/LogService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <chrono>
#include <cstdio>

#include "core/system/AppPaths.h"

namespace zt {

namespace {

// The folder and the file of this run's log; the file is opened at the first write.
struct LogProxy {
    QMutex mutex;
    QString folder;
    QString file;
    // Whether this run's file has been cleared yet; initialize resets it, so a second initialize
    // clears the file again.
    bool started = false;
};

LogProxy& proxy() {
    static LogProxy p;
    return p;
}

qint64 nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString fraction(qint64 micros) {
    // The remainder is normalised for negative times: -1 µs gives 999999. Example: 123456 gives
    // "123456", while 123000 gives only "123".
    qint64 sub = micros % 1000000;
    if (sub < 0) sub += 1000000;
    QString text = QStringLiteral("%1").arg(sub / 1000, 3, 10, QLatin1Char('0'));
    if (sub % 1000) text += QStringLiteral("%1").arg(sub % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QDateTime toDateTime(qint64 micros, Qt::TimeSpec spec) {
    qint64 ms = micros / 1000;
    // Rounds toward minus infinity, so -1 µs falls in millisecond -1 rather than 0, which keeps
    // the seconds consistent with fraction().
    if (micros % 1000 < 0) --ms;
    return QDateTime::fromMSecsSinceEpoch(ms, spec);
}

// Takes no lock itself, so the caller must hold proxy().mutex.
void appendLine(const QString& line) {
    LogProxy& p = proxy();
    if (p.folder.isEmpty()) return;
    if (!p.started) {
        p.started = true;
        QDir().mkpath(p.folder);
        p.file = QDir(p.folder).filePath(QStringLiteral("logs.txt"));
        QFile::remove(p.file);
    }
    QFile f(p.file);
    // A file that cannot be opened is skipped without a report.
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly)) return;
    const QString entry = QLatin1Char('[') + LogService::utcTimeText(nowMicros()) +
                          QStringLiteral("] : ") + line;
    f.write(entry.toUtf8());
}

QString errorLine(const QString& text) {
    // Example form: "[YYYY-MM-DD hh:mm:ss.ffffff - erro] text" plus a newline, which ends the
    // entry that appendLine writes.
    return QLatin1Char('[') + LogService::localTimeText(nowMicros()) + QStringLiteral(" - erro] ") +
           text + QLatin1Char('\n');
}

}  // namespace

void LogService::initialize(const QString& supportFolder) {
    LogProxy& p = proxy();
    QMutexLocker lock(&p.mutex);
    const QString base = supportFolder.isEmpty() ? AppPaths::applicationSupportFolder() : supportFolder;
    p.folder = QDir(base).filePath(QStringLiteral("logs"));
    p.started = false;
    p.file.clear();
    // The folder is created now as well as at the first write, so logFilePath points into an
    // existing folder.
    QDir().mkpath(p.folder);
}

QString LogService::logFilePath() {
    LogProxy& p = proxy();
    QMutexLocker lock(&p.mutex);
    return p.folder.isEmpty() ? QString() : QDir(p.folder).filePath(QStringLiteral("logs.txt"));
}

QString LogService::utcTimeText(qint64 micros) {
    return toDateTime(micros, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) +
           fraction(micros) + QLatin1Char('Z');
}

QString LogService::localTimeText(qint64 micros) {
    return toDateTime(micros, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")) +
           fraction(micros);
}

void LogService::error(const std::exception& error, const QString& log, const QString& stackTrace) {
    // Layout overflows of the toolkit are noise, not errors.
    if (dynamic_cast<const ToolkitError*>(&error) &&
        QString::fromUtf8(error.what()).contains(QStringLiteral("A RenderFlex overflowed by")))
        return;
    write(QString::fromUtf8(error.what()), log, stackTrace);
}

void LogService::error(const QString& errorText, const QString& log, const QString& stackTrace) {
    write(errorText, log, stackTrace);
}

void LogService::write(const QString& errorText, const QString& log, const QString& stackTrace) {
    // The log text and the stack trace are joined by a newline, so one call writes at most two
    // entries: the error itself, then the details.
    QString message = log;
    if (!stackTrace.isEmpty()) {
        if (!message.isEmpty()) message += QLatin1Char('\n');
        message += stackTrace;
    }
    QMutexLocker lock(&proxy().mutex);
    appendLine(errorLine(errorText));
    if (!message.isEmpty()) appendLine(errorLine(message));
}

}  // namespace zt
