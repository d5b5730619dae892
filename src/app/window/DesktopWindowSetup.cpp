/*
 * Places the main window at start-up and then keeps its state in the settings store. initialize
 * waits for the window and picks the display with the largest visible area. It sizes the window to
 * 90 % of that display and hands a show step to waitUntilReadyToShow; that step restores, shows,
 * focuses, moves the window to the chosen display when it is not the primary one, and maximises
 * it. A WindowStateListener is then attached. It saves on each maximise or unmaximise, saves moves
 * and resizes at most once per throttle interval, and on close saves before destroying the window.
 * Every coroutine takes the shared State by value, so each holds it while it runs.
 */
#include "app/window/DesktopWindowSetup.h"

#include <cmath>

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "core/json/Json.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

namespace zt {

namespace {

// A display without a position or size becomes an empty rectangle at the origin, so no window
// centre falls inside it and it is encoded with zeros.
QRectF visibleRect(const Display& display) {
    const QPointF position = display.visiblePosition.value_or(QPointF());
    const QSizeF size = display.visibleSize.value_or(QSizeF(0, 0));
    return QRectF(position, size);
}

// A missing size gives 0, which never beats the starting best of 0 in largestDisplayIndex.
double visibleArea(const Display& display) {
    const QSizeF size = display.visibleSize.value_or(QSizeF(0, 0));
    return size.width() * size.height();
}

}  // namespace

struct DesktopWindowSetup::State {
    DesktopWindow& window;
    DisplayEnumeration& displays;
    SettingsStore& settings;
    std::shared_ptr<Clock> clock;
    // Clock time of the last throttled save; empty until the first move or resize is saved.
    std::optional<qint64> lastThrottledSaveMs;

    static QCoro::Task<void> saveState(std::shared_ptr<State> self);
    static QCoro::Task<void> showOn(std::shared_ptr<State> self, Display chosen, Display primary);
};

// Writes the window's state as it changes; moves and resizes are throttled.
class DesktopWindowSetup::WindowStateListener final : public WindowListener {
public:
    explicit WindowStateListener(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // Moves and resizes go through the throttle, while maximise and unmaximise save at once
    // because the maximised flag only changes there.
    void onWindowMoved() override { launch(state_, throttledSave(state_), QStringLiteral("Window state")); }
    void onWindowResized() override { launch(state_, throttledSave(state_), QStringLiteral("Window state")); }
    void onWindowMaximize() override { launch(state_, State::saveState(state_), QStringLiteral("Window state")); }
    void onWindowUnmaximize() override { launch(state_, State::saveState(state_), QStringLiteral("Window state")); }
    void onWindowClose() override { launch(state_, saveAndDestroy(state_), QStringLiteral("Window close")); }

private:
    // Nothing is saved for moves or resizes of a maximised window; the maximise save already
    // recorded that state.
    static QCoro::Task<void> throttledSave(std::shared_ptr<State> state) {
        if (co_await state->window.isMaximized()) co_return;
        const qint64 now = state->clock->nowMs();
        // With the 500 ms throttle: after a save at 1000 ms, a move at 1300 ms is dropped (300 <
        // 500) and one at 1500 ms saves (500 is not < 500).
        if (state->lastThrottledSaveMs && now - *state->lastThrottledSaveMs < saveThrottle.count()) co_return;
        // The stamp is set before the save is awaited, so events that arrive during the save are
        // measured against it.
        state->lastThrottledSaveMs = now;
        co_await State::saveState(state);
    }

    // A failing save is logged and the window is destroyed all the same, so a close never stops at
    // the settings.
    static QCoro::Task<void> saveAndDestroy(std::shared_ptr<State> state) {
        try {
            co_await State::saveState(state);
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Unable to save the window state"));
        }
        co_await state->window.destroy();
    }

    std::shared_ptr<State> state_;
};

// Without a clock the system clock is used; the throttle stamp starts empty.
DesktopWindowSetup::DesktopWindowSetup(Dependencies dependencies)
    : state_(std::make_shared<State>(State{dependencies.window, dependencies.displays, dependencies.settings,
                                           dependencies.clock ? dependencies.clock : Clock::system(), std::nullopt})) {}

DesktopWindowSetup::~DesktopWindowSetup() = default;

QCoro::Task<void> DesktopWindowSetup::initialize() {
    // The local copy holds the State across every suspension of this coroutine.
    std::shared_ptr<State> state = state_;
    co_await state->window.ensureInitialized();
    std::vector<Display> displays = co_await state->displays.getAllDisplays();
    co_await maximizeOnLargestScreen(std::move(displays));
    state->window.addListener(std::make_shared<WindowStateListener>(state));
}

// Example: visible areas 0, 1920 x 1040 and 1920 x 1040 give index 1, because a tie keeps the
// earlier display; an empty list, or displays that all have zero area, give 0.
std::size_t DesktopWindowSetup::largestDisplayIndex(const std::vector<Display>& displays) {
    std::size_t chosen = 0;
    double best = 0;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const double area = visibleArea(displays[i]);
        if (area > best) {
            best = area;
            chosen = i;
        }
    }
    return chosen;
}

// Example: a visible size of 1920 x 1040 gives 1728 x 936; a missing or non-positive size gives
// 800 x 600, the WindowOptions default.
QSizeF DesktopWindowSetup::firstWindowSize(const Display& display) {
    const QSizeF size = display.visibleSize.value_or(QSizeF());
    if (size.width() <= 0 || size.height() <= 0) return WindowOptions{}.size;
    return QSizeF(std::round(size.width() * firstWindowShare), std::round(size.height() * firstWindowShare));
}

QCoro::Task<void> DesktopWindowSetup::maximizeOnLargestScreen(std::vector<Display> displays) {
    std::shared_ptr<State> state = state_;
    // With no displays, an empty Display is used: its id is empty and it has no geometry, so the
    // first size falls back to 800 x 600.
    const Display chosen = displays.empty() ? Display{} : displays[largestDisplayIndex(displays)];
    const Display primary = co_await state->displays.getPrimaryDisplay();
    // A named task: g++ 12 destroys the temporaries of a co_await expression twice.
    std::function<void()> onReady = [state, chosen, primary] {
        launch(state, State::showOn(state, chosen, primary), QStringLiteral("Window placement"));
    };
    WindowOptions options;
    options.size = firstWindowSize(chosen);
    QCoro::Task<void> ready = state->window.waitUntilReadyToShow(options, std::move(onReady));
    co_await std::move(ready);
}

// Displays are compared by id only. On the primary display the window stays where
// waitUntilReadyToShow put it; on another one it is first given that display's visible rectangle,
// so the maximise happens there.
QCoro::Task<void> DesktopWindowSetup::State::showOn(std::shared_ptr<State> self, Display chosen, Display primary) {
    if (co_await self->window.isMinimized()) co_await self->window.restore();
    co_await self->window.show();
    co_await self->window.focus();
    if (chosen.id != primary.id) {
        const QPointF position = chosen.visiblePosition.value_or(QPointF(0, 0));
        // A display without a visible size falls back to 800 x 600.
        const QSizeF size = chosen.visibleSize.value_or(QSizeF(800, 600));
        QCoro::Task<void> moved = self->window.setBounds(QRectF(position, size));
        co_await std::move(moved);
    }
    co_await self->window.maximize();
}

QCoro::Task<void> DesktopWindowSetup::saveState() { return State::saveState(state_); }

// The flags come first. The screen id is written only when the window's centre lies inside a
// display's visible rectangle, left and top edges included and right and bottom excluded. A window
// centred outside every display keeps the previously stored id. Example: bounds (0, 0, 1000, 800)
// have their centre at (500, 400), which lies inside a display at (0, 0, 1920, 1040).
QCoro::Task<void> DesktopWindowSetup::State::saveState(std::shared_ptr<State> self) {
    const bool maximized = co_await self->window.isMaximized();
    const bool minimized = co_await self->window.isMinimized();
    self->settings.setBool(QLatin1String(SettingsKeys::windowIsMaximized), maximized);
    self->settings.setBool(QLatin1String(SettingsKeys::windowIsMinimized), minimized);

    const std::vector<Display> displays = co_await self->displays.getAllDisplays();
    const QRectF bounds = co_await self->window.getBounds();
    const QPointF centre(bounds.left() + bounds.width() / 2, bounds.top() + bounds.height() / 2);
    for (const Display& display : displays) {
        const QRectF area = visibleRect(display);
        if (area.left() <= centre.x() && centre.x() < area.left() + area.width() && area.top() <= centre.y() &&
            centre.y() < area.top() + area.height()) {
            self->settings.setString(QLatin1String(SettingsKeys::windowScreenId), display.id);
            break;
        }
    }
    // The display list is written on every save. Bounds are skipped while maximised, so the stored
    // bounds stay the last unmaximised ones.
    self->settings.setString(QLatin1String(SettingsKeys::screensConfig), encodeScreensConfig(displays));
    if (!maximized) {
        self->settings.setDouble(QLatin1String(SettingsKeys::windowLeft), bounds.left());
        self->settings.setDouble(QLatin1String(SettingsKeys::windowTop), bounds.top());
        self->settings.setDouble(QLatin1String(SettingsKeys::windowWidth), bounds.width());
        self->settings.setDouble(QLatin1String(SettingsKeys::windowHeight), bounds.height());
    }
}

// Example: one display "A" at (0, 0) with a visible size of 1920 x 1040 gives
// [{"id":"A","x":0,"y":0,"w":1920,"h":1040}] (key order as the Json type dumps it).
QString DesktopWindowSetup::encodeScreensConfig(const std::vector<Display>& displays) {
    Json list = Json::array();
    for (const Display& display : displays) {
        const QRectF area = visibleRect(display);
        Json entry = Json::object();
        entry["id"] = display.id.toStdString();
        entry["x"] = static_cast<double>(area.left());
        entry["y"] = static_cast<double>(area.top());
        entry["w"] = static_cast<double>(area.width());
        entry["h"] = static_cast<double>(area.height());
        list.push_back(std::move(entry));
    }
    return QString::fromStdString(list.dump());
}

}  // namespace zt
