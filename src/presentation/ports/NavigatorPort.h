#pragma once

class QWidget;

namespace zt {

// What the breadcrumb needs of the application's navigator: going back to a page on its stack.
class NavigatorPort {
public:
    virtual ~NavigatorPort() = default;
    // Pops pages until that page is on top; nothing when it is not on the stack.
    virtual void popUntil(QWidget* route) = 0;
};

}  // namespace zt
