#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "app/window/DesktopWindow.h"
#include "core/system/Clock.h"

namespace zt {

class SettingsStore;

// Places the main window at start-up, maximised on the display with the largest visible area
// whatever the previous run did, and records the window's state and the display layout in the
// settings store while it moves, resizes, maximises or closes.
class DesktopWindowSetup {
public:
    // Moves and resizes closer together than this save once.
    static constexpr std::chrono::milliseconds saveThrottle{500};

    struct Dependencies {
        DesktopWindow& window;
        DisplayEnumeration& displays;
        SettingsStore& settings;
        std::shared_ptr<Clock> clock;  // none: the system clock
    };

    explicit DesktopWindowSetup(Dependencies dependencies);
    ~DesktopWindowSetup();

    // Initialises the window, places it and starts listening to it. The show, move and maximise
    // steps run after this returns.
    QCoro::Task<void> initialize();
    QCoro::Task<void> maximizeOnLargestScreen(std::vector<Display> displays);
    // Writes the state flags, the display under the window's centre, the display list and, when
    // the window is not maximised, its bounds.
    QCoro::Task<void> saveState();

    // The display with the strictly largest visible area, the earlier one on a tie; 0 for none.
    static std::size_t largestDisplayIndex(const std::vector<Display>& displays);
    // The size the window takes before it is maximised, which is all it keeps where nothing
    // maximises it (no window manager): 90 % of the display's visible area, 800 x 600 when the
    // display gives none.
    static QSizeF firstWindowSize(const Display& display);
    static constexpr double firstWindowShare = 0.9;
    // The JSON list of the displays: "id", "x", "y", "w", "h" (reals, 0 when missing).
    static QString encodeScreensConfig(const std::vector<Display>& displays);

private:
    struct State;
    class WindowStateListener;

    std::shared_ptr<State> state_;
};

}  // namespace zt
