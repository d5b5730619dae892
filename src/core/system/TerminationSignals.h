#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace zt {

// Brings SIGTERM, SIGINT and SIGHUP to the event loop: the handler only writes the signal's
// number to a socket pair, and the loop calls onSignal with it. One instance at a time; its end
// gives the signals their default handling back.
class TerminationSignals final : public QObject {
public:
    explicit TerminationSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket pair or a handler could not be set up: the signals then end the
    // process as before.
    bool isActive() const { return notifier_ != nullptr; }

private:
    void readPending();

    std::function<void(int)> onSignal_;
    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zt
