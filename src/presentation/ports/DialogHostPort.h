#pragma once

#include <QPointer>
#include <QWidget>

namespace zt {

// What the dialogs need of the application shell: the root window they open modally over,
// so services and commands can ask questions without a view of their own. The dialogs take
// the theme and language of that window.
class DialogHostPort {
public:
    virtual ~DialogHostPort() = default;
    // None until the application view exists.
    virtual QWidget* rootWindow() const = 0;
};

// A host over a window the caller already has: a view's own window, or a test's.
class WindowDialogHost final : public DialogHostPort {
public:
    explicit WindowDialogHost(QWidget* window) : window_(window) {}
    QWidget* rootWindow() const override { return window_; }

private:
    QPointer<QWidget> window_;
};

}  // namespace zt
