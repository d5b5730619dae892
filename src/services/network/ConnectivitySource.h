#pragma once

#include "core/enums/EnumInfo.h"
#include "core/stream/BroadcastStream.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace zt {

// The kinds of connection the platform reports.
ZT_ENUM(ConnectivityResult, bluetooth, wifi, ethernet, mobile, none, vpn, other)

using ConnectivityResults = QList<ConnectivityResult>;

// The machine's connectivity: its current state and a stream of changes.
class ConnectivitySource {
public:
    virtual ~ConnectivitySource() = default;
    virtual QCoro::Task<ConnectivityResults> checkConnectivity() = 0;
    virtual BroadcastStream<ConnectivityResults>& changes() = 0;
    // Starts following the platform where that costs more than a first answer; what it learns
    // then comes as a change.
    virtual void follow() {}
};

// Connectivity from Qt's network information backend. Without a backend, or when the backend
// cannot tell, the machine counts as online ("other"), so a missing backend never blocks work.
// Loading the backend takes tens of milliseconds (it loads plugins and talks to the system), so
// until follow() loads it the answer comes from the network interfaces: offline when none but
// the loopback is up and running with an address.
class QtConnectivitySource final : public ConnectivitySource {
public:
    QtConnectivitySource();
    ~QtConnectivitySource() override;

    QCoro::Task<ConnectivityResults> checkConnectivity() override;
    BroadcastStream<ConnectivityResults>& changes() override { return changes_; }
    void follow() override;

private:
    ConnectivityResults current() const;

    BroadcastStream<ConnectivityResults> changes_;
    std::unique_ptr<QObject> context_;
    bool following_ = false;
};

}  // namespace zt
