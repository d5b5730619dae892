// Start-up time: from process start to the first painted frame, of the terminal and of a bare Qt
// QMainWindow, in alternating runs on the offscreen platform, each with a fresh temporary home.
// The terminal's outside services (backend, Binance) point at a local server that answers every
// request at once with an empty reply, so the figure is the terminal's own start.
//   startup_bench [runs] [path of zentrel-trading]
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/FirstFrameProbe.h"

namespace {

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

int runPeer(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Peer"));
    window.setCentralWidget(new QWidget());
    zt::FirstFrameProbe::installIfRequested(&window);
    window.showMaximized();
    return app.exec();
}

// Milliseconds from the start of the process to its first-frame line; -1 on failure.
double timeRun(const QString& program, const QStringList& arguments, const QString& serverUrl) {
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
    double elapsed = -1;
    QElapsedTimer timer;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        if (elapsed < 0 && process.readAllStandardOutput().contains(zt::FirstFrameProbe::marker))
            elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    });
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return -1;
    QElapsedTimer limit;
    limit.start();
    while (elapsed < 0 && process.state() != QProcess::NotRunning && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && QByteArray(argv[1]) == "--peer") return runPeer(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const QString terminal = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                      : QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/zentrel-trading");
    EmptyServer server;
    std::vector<double> ours;
    std::vector<double> peer;
    for (int i = 0; i < runs; ++i) {
        const double t = timeRun(terminal, {}, server.url());
        const double p = timeRun(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer")}, server.url());
        std::printf("run %d: terminal %.1f ms, QMainWindow %.1f ms\n", i + 1, t, p);
        if (t < 0 || p < 0) {
            std::fprintf(stderr, "A run did not paint its first frame\n");
            return 1;
        }
        ours.push_back(t);
        peer.push_back(p);
    }
    const double t = median(ours);
    const double p = median(peer);
    std::printf("median: terminal %.1f ms, QMainWindow %.1f ms, ratio %.2fx (target at most 2x)\n", t, p, t / p);
    return 0;
}
