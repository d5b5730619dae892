#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "app/ApplicationRoot.h"
#include "app/ErrorHandlers.h"
#include "app/FirstFrameProbe.h"
#include "app/window/ApplicationRestart.h"
#include "app/window/QtDesktopWindow.h"
#include "core/log/LogService.h"
#include "core/system/FreedMemory.h"
#include "core/system/TerminationSignals.h"
#include "core/system/url_protocol/LinkDelivery.h"
#include "core/system/url_protocol/ProtocolHandler.h"
#include "presentation/widgets/html_view/HtmlView.h"

namespace {

// Runs the start-up; a start that cannot finish ends the process rather than leave it windowless.
QCoro::Task<> startApplication(zt::ApplicationRoot& root) {
    try {
        co_await root.start();
        zt::installErrorHandlers();
    } catch (const std::exception& error) {
        zt::LogService::error(error, QStringLiteral("Unable to start"));
        QCoreApplication::exit(1);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    zt::keepFreedMemory();
    zt::HtmlView::prepareEnvironment();
    zt::ZtApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zentrel"));
    QApplication::setApplicationName(QStringLiteral("Zentrel Trading"));
    QApplication::setApplicationVersion(QStringLiteral(ZT_VERSION));

    // One terminal per user: while one runs, a start hands it its link (or asks it for its
    // window) and ends, so two instances never overwrite each other's workspace.
    const auto link = zt::LinkDelivery::linkFromArguments(QApplication::arguments());
    zt::SystemProcessLauncher launcher;
    std::unique_ptr<zt::ApplicationRestart> restart;
    int code = 0;
    {
        zt::LinkDelivery linkDelivery;
        switch (linkDelivery.claim(link)) {
        case zt::LinkDelivery::Claim::handedOver:
            return 0;
        case zt::LinkDelivery::Claim::unavailable:
            // Not through the log: its first write would empty the running instance's log.
            qCritical("Zentrel Trading is already running but does not answer");
            return 1;
        case zt::LinkDelivery::Claim::running:
            break;
        }

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Zentrel Trading"));
        zt::QtDesktopWindow desktopWindow(&window);
        zt::QtDisplays displays;
        zt::FirstFrameProbe::installIfRequested(&window);

        zt::ApplicationRoot::Options options;
        options.applicationProxy = std::make_shared<zt::DesktopApplicationProxy>(desktopWindow);
        options.window = &desktopWindow;
        options.displays = &displays;
        options.showView = [&window](QWidget* view) { window.setCentralWidget(view); };
        restart = std::make_unique<zt::ApplicationRestart>(desktopWindow, launcher);
        options.requestRestart = [&restart] { restart->request(); };
        options.startLink = link;
        // The URL scheme's registration writes and syncs a file: no screen waits for it.
        options.afterFirstFrame = [] { zt::registerProtocolHandler(); };
        zt::ApplicationRoot root(std::move(options));

        const auto bringToFront = [&window] {
            if (window.isMinimized()) window.showNormal();
            window.raise();
            window.activateWindow();
        };
        QObject::connect(&linkDelivery, &zt::LinkDelivery::activationRequested, &window, bringToFront);
        QObject::connect(&linkDelivery, &zt::LinkDelivery::linkReceived, &window, bringToFront);
        QObject::connect(&linkDelivery, &zt::LinkDelivery::linkReceived, &root, &zt::ApplicationRoot::onLinkReceived);
        QTimer::singleShot(0, &root, [&root] { startApplication(root); });
        // A termination asks the window to close as its close button does, so the workspace is
        // saved; before the window shows, or at a second signal, the run ends at once.
        auto terminations = std::make_unique<zt::TerminationSignals>(
            [&window, &desktopWindow, asked = false](int) mutable {
                if (asked || !window.isVisible()) {
                    QCoreApplication::exit(0);
                    return;
                }
                asked = true;
                desktopWindow.requestClose();
            });
        code = app.exec();
        terminations.reset();  // from here a signal ends the process at once, as by default
        // What the event loop left running ends before the services go.
        bool ended = false;
        [](zt::ApplicationRoot& root, bool& done) -> QCoro::Task<> {
            co_await root.shutdown();
            done = true;
        }(root, ended);
        while (!ended) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The lock is released: the new process becomes the running instance.
    if (restart) restart->startNewProcess();
    return code;
}
