#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/TextStyle.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zt {

// The look of a tooltip: its box, text style and timing.
struct TooltipLook {
    QColor background;
    double radius = 3;
    double padding = 5;
    TextStyle textStyle;
    int waitMs = 1000;
    bool preferBelow = false;
};

// The floating box a tooltip shows.
class TooltipPopup : public QWidget {
    Q_OBJECT
public:
    TooltipPopup(QWidget* target, const QString& message, const TooltipLook& look);
    QString message() const { return message_; }
    // Above the target when there is room (or below when preferred and there is room).
    void placeNear(const QWidget* target);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message_;
    TooltipLook look_;
    bool blends_;
};

// Shows a tooltip over a widget after the pointer has rested on it for the look's wait. The
// wait runs on a timer that tests may shorten.
class ThemedTooltip : public QObject {
    Q_OBJECT
public:
    using LookSource = std::function<TooltipLook(const QWidget* target)>;

    ThemedTooltip(QWidget* target, LocalizedText message, LookSource look);

    void setMessage(LocalizedText message) { message_ = std::move(message); }
    // Overrides the look's wait (milliseconds).
    void setWaitMs(int ms) { waitOverride_ = ms; }
    int waitMs() const;
    bool isShown() const { return popup_ && popup_->isVisible(); }
    TooltipPopup* popup() const { return popup_; }
    bool isWaiting() const { return timer_.isActive(); }

    void showNow();
    void hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target_;
    LocalizedText message_;
    LookSource look_;
    std::optional<int> waitOverride_;
    QTimer timer_;
    QPointer<TooltipPopup> popup_;
};

}  // namespace zt
