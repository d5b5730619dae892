#pragma once

#include <QPointer>
#include <QWidget>

#include "presentation/ports/DialogHostPort.h"

namespace zt {

// The key of the application's root window: the application view registers its page stack
// here, and dialogs, the loading overlay and the texts of code outside views are found from it.
class RootWindowKey final : public DialogHostPort {
public:
    QWidget* rootWindow() const override { return root_; }
    void setRootWindow(QWidget* root) { root_ = root; }

private:
    QPointer<QWidget> root_;
};

}  // namespace zt
