#include "core/system/TerminationSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zt {

#ifdef Q_OS_UNIX

namespace {

const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end the handler reaches: a signal handler can see no object, only a static.
volatile sig_atomic_t writeFd = -1;

void forwardSignal(int number) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (writeFd >= 0) (void)::write(writeFd, &byte, 1);
    errno = savedErrno;
}

bool install(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (const int number : handledSignals) ok = ::sigaction(number, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (writeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) return;
    // A burst of signals never blocks the handler: a full pipe drops the extra bytes.
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    writeFd = fds_[1];
    if (!install(forwardSignal)) {
        install(SIG_DFL);
        writeFd = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals() {
    if (notifier_) {
        install(SIG_DFL);
        writeFd = -1;
    }
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::readPending() {
    unsigned char bytes[16];
    const ssize_t count = ::read(fds_[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i)
        if (onSignal_) onSignal_(bytes[i]);
}

#else

// Elsewhere the window's own close request is the way to quit; nothing is caught.
TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readPending() {}

#endif

}  // namespace zt
