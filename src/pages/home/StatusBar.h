#pragma once

#include <QColor>
#include <QPointer>
#include <memory>

#include "l10n/AppLocalizations.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"
#include "services/network/NetworkServiceStateMixin.h"

namespace zt {

class AppControllerPort;
class NoticeBoard;
class NetworkService;

// The health of the network connection at the bottom of the workspace, in the active language.
// The status is decided when the bar rebuilds: on connection and disconnection events,
// on the first slow query and at the end of the slow period, on every application event, and
// when the 15-second window of the problem it shows closes. Beside it, the notice area shows what
// the connectors tell while it lasts (a stream lost, a poll failing, a relay out of reach): one
// line, newest first, elided at the right with every notice in the tooltip, gone when the
// board is empty.
class StatusBar : public ThemedWidget, protected NetworkServiceStateMixin {
    Q_OBJECT
public:
    static constexpr int barHeight = 20;

    StatusBar(NetworkService& network, AppControllerPort* controller = nullptr, NoticeBoard* notices = nullptr,
              QWidget* parent = nullptr);
    ~StatusBar() override;

    // The status in the language of the scope around the bar.
    QString statusText() const;
    IconData statusIcon() const { return icon_; }
    QColor statusColor() const { return color_; }
    int rebuildCount() const { return rebuildCount_; }
    // The notice line as painted (before eliding); "" when there is none.
    QString noticeText() const { return noticeText_; }
    // Where the notice line is painted, empty when there is none.
    QRect noticeRect() const;
    bool isWindowTimerRunning() const { return windowTimer_ != nullptr; }
    using NetworkServiceStateMixin::isSlowPeriodRunning;
    void rebuild();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void onNetworkConnected() override { rebuild(); }
    void onNetworkDisconnected() override { rebuild(); }
    void onNetworkSlow() override { rebuild(); }
    void onNetworkTryReconnect() override {}

private:
    void scheduleWindowEnd();
    void refreshNotices();
    double statusRight() const;

    NetworkService& network_;
    QPointer<NoticeBoard> notices_;
    QString noticeText_;
    std::unique_ptr<ClockTimer> windowTimer_;
    TextId text_ = TextId::networkConnected;
    IconData icon_;
    QColor color_;
    int rebuildCount_ = 0;
};

}  // namespace zt
