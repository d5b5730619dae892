#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace zt {

// An error of the view toolkit itself (layout overflow and the like).
class ToolkitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one way to record an error: one log file per run, "logs/logs.txt" in the
// application-support folder, replaced at the first write of a run.
class LogService {
public:
    // Points the log at "<supportFolder>/logs" (the application-support folder by default).
    static void initialize(const QString& supportFolder = {});

    static void error(const std::exception& error, const QString& log = {},
                      const QString& stackTrace = {});
    static void error(const QString& errorText, const QString& log = {},
                      const QString& stackTrace = {});

    // The file the current run writes to ("" before initialize).
    static QString logFilePath();

    // Time forms of a log line: 2026-12-13T20:37:35.123456Z and 2026-12-13 21:37:35.123456.
    static QString utcTimeText(qint64 microsSinceEpoch);
    static QString localTimeText(qint64 microsSinceEpoch);

private:
    static void write(const QString& errorText, const QString& log, const QString& stackTrace);
};

}  // namespace zt
