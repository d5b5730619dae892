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
};

// Connectivity from Qt's network information backend. Without a backend, or when the backend
// cannot tell, the machine counts as online ("other"), so a missing backend never blocks work.
class QtConnectivitySource final : public ConnectivitySource {
public:
    QtConnectivitySource();
    ~QtConnectivitySource() override;

    QCoro::Task<ConnectivityResults> checkConnectivity() override;
    BroadcastStream<ConnectivityResults>& changes() override { return changes_; }

private:
    ConnectivityResults current() const;

    BroadcastStream<ConnectivityResults> changes_;
    std::unique_ptr<QObject> context_;
};

}  // namespace zt
