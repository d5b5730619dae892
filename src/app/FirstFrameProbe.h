#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zt {

// For start-up timing: on the first paint of the window's content (its central widget or any
// view inside it), prints "first-frame" and the time of the system's steady clock in nanoseconds on
// the standard output, and ends the event loop.
class FirstFrameProbe final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* environmentKey = "ZT_EXIT_AFTER_FIRST_FRAME";
    static constexpr const char* marker = "first-frame";

    // Watches the window when the environment asks for it; none otherwise.
    static FirstFrameProbe* installIfRequested(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstFrameProbe(QWidget* window);
    QPointer<QWidget> window_;
    bool done_ = false;
};

}  // namespace zt
