#pragma once

#include <QColor>
#include <memory>

namespace zt {

// Whether the window system blends a translucent window over what lies under it. An X11 display
// without a compositing manager does not: the transparent and translucent pixels of a window
// (a dialog's barrier, a popup's shadow and rounded corners) show black. The toolkit's dialogs
// and popups then paint opaque and drop their shadows.
class WindowBlending {
public:
    virtual ~WindowBlending() = default;
    virtual bool canBlend() const = 0;

    // The answer the toolkit's windows follow, asked as each one is made: the platform's unless
    // another was installed.
    static bool available();
    // Replaces the answer (tests, a setting); returns the one replaced, none for the platform's.
    static std::shared_ptr<WindowBlending> install(std::shared_ptr<WindowBlending> blending);
};

// The platform's answer. X11: whether a compositing manager owns the selection _NET_WM_CM_S<n>
// of the display's screen n. Wayland, Windows and macOS always compose; the offscreen platform
// composes its windows' images itself.
class PlatformWindowBlending final : public WindowBlending {
public:
    bool canBlend() const override;
};

// The opaque colour that a translucent colour gives over an opaque one.
QColor opaqueOver(const QColor& overlay, const QColor& background);

}  // namespace zt
