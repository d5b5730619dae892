// Start-up time: from process start to the first painted frame, of the terminal and of a bare Qt
// QMainWindow program (startup_peer, which links Qt Widgets only), in alternating runs on the
// offscreen platform, each with a fresh temporary home. Both programs report their first frame
// through the same probe, stamped with the system's steady clock, so the figure is the time from
// the spawn to the end of the first paint. The terminal's outside services (backend, Binance)
// point at a local server that answers every request at once with an empty reply, so the figure
// is the terminal's own start.
//   startup_bench [pairs, at least 11] [path of zentrel-trading] [path of startup_peer]
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/FirstFrameProbe.h"

namespace {

constexpr int minimumPairs = 11;

// Answers every request with 404 and an empty JSON object, and closes.
class EmptyServer : public QTcpServer {
public:
    EmptyServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                  "Connection: close\r\n\r\n{}");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

qint64 steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The steady-clock stamp of the probe's line in the output; -1 while there is none.
qint64 firstFrameStamp(const QByteArray& output) {
    const qsizetype at = output.indexOf(zt::FirstFrameProbe::marker);
    if (at < 0) return -1;
    const qsizetype end = output.indexOf('\n', at);
    if (end < 0) return -1;
    const qsizetype from = at + qsizetype(qstrlen(zt::FirstFrameProbe::marker));
    bool ok = false;
    const qint64 stamp = output.mid(from, end - from).trimmed().toLongLong(&ok);
    return ok ? stamp : -1;
}

// Milliseconds from the spawn of the process to the end of its first paint; -1 on failure. The
// event loop waits (the local server answers the terminal meanwhile) rather than spins, so the
// benchmark takes no processor from the program it times.
double timeRun(const QString& program, const QString& serverUrl) {
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral(".config"));
    {
        QSettings settings(config + QStringLiteral("/Zentrel/Zentrel Trading.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("backend_url"), serverUrl);
        settings.setValue(QStringLiteral("binance_rest_url"), serverUrl);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QLatin1String(zt::FirstFrameProbe::environmentKey), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QByteArray output;
    qint64 stamp = -1;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        output += process.readAllStandardOutput();
        stamp = firstFrameStamp(output);
        if (stamp >= 0) loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const qint64 spawned = steadyNanoseconds();
    process.start(program, {});
    loop.exec();
    // The terminal saves and ends after its first frame; the next run starts once it has.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return stamp < 0 ? -1 : static_cast<double>(stamp - spawned) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) return -1;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int pairs = std::max(minimumPairs, args.size() > 1 ? args[1].toInt() : 0);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString terminal = args.size() > 2 ? args[2] : dir + QStringLiteral("/../src/app/zentrel-trading");
    const QString peer = args.size() > 3 ? args[3] : dir + QStringLiteral("/startup_peer");
    EmptyServer server;
    std::printf("platform: offscreen; %d pairs, the two programs alternating\n", pairs);
    std::vector<double> ours;
    std::vector<double> bare;
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        // Which program goes first alternates too, so neither always follows the other's exit.
        const bool terminalFirst = i % 2 == 0;
        const double first = timeRun(terminalFirst ? terminal : peer, server.url());
        const double second = timeRun(terminalFirst ? peer : terminal, server.url());
        const double t = terminalFirst ? first : second;
        const double p = terminalFirst ? second : first;
        std::printf("pair %d: terminal %.1f ms, QMainWindow %.1f ms, ratio %.2fx\n", i + 1, t, p, t / p);
        std::fflush(stdout);
        if (t < 0 || p < 0) {
            std::fprintf(stderr, "A run did not paint its first frame\n");
            return 1;
        }
        ours.push_back(t);
        bare.push_back(p);
        ratios.push_back(t / p);
    }
    std::printf("median: terminal %.1f ms, QMainWindow %.1f ms; median ratio %.2fx (target at most 2x)\n",
                median(ours), median(bare), median(ratios));
    return 0;
}
