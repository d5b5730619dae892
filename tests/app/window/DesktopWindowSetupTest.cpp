/*
 * Tests DesktopWindowSetup, which places the window on first run and saves its bounds and state to
 * settings, and QtDesktopWindow's sizing when it is readied. A fake window records every call in a
 * journal and completes each task at once. Fake displays serve a chosen list and primary, and a
 * fake clock controls time. The setup registers one listener on the window, and the tests call
 * that listener directly to simulate moves, resizes, maximising and closing, then read the
 * settings file back.
 */
#include "app/window/DesktopWindowSetup.h"
#include "app/window/QtDesktopWindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// A window that records what is done to it; its tasks complete at once.
class FakeWindow final : public DesktopWindow {
public:
    // The order of the calls made on the window, compared whole against each case's expected list.
    QStringList journal;
    bool maximized = false;
    bool minimized = false;
    QRectF bounds{100, 50, 800, 600};
    // The setup's listener lands here during initialisation; tests invoke it to simulate window
    // events.
    std::vector<std::shared_ptr<WindowListener>> listeners;

    QCoro::Task<void> ensureInitialized() override {
        journal << "initialize";
        co_return;
    }
    // Records the requested size, then calls onReady synchronously, so setup continues without any
    // real window showing.
    QCoro::Task<void> waitUntilReadyToShow(WindowOptions options, std::function<void()> onReady) override {
        journal << QStringLiteral("ready %1x%2").arg(options.size.width()).arg(options.size.height());
        onReady();
        co_return;
    }
    QCoro::Task<void> show() override {
        journal << "show";
        co_return;
    }
    QCoro::Task<void> focus() override {
        journal << "focus";
        co_return;
    }
    QCoro::Task<void> restore() override {
        journal << "restore";
        minimized = false;
        co_return;
    }
    QCoro::Task<void> maximize() override {
        journal << "maximize";
        maximized = true;
        co_return;
    }
    QCoro::Task<bool> isMaximized() override { co_return maximized; }
    QCoro::Task<bool> isMinimized() override { co_return minimized; }
    QCoro::Task<QRectF> getBounds() override { co_return bounds; }
    QCoro::Task<void> setBounds(QRectF b) override {
        journal << QStringLiteral("bounds %1,%2 %3x%4").arg(b.left()).arg(b.top()).arg(b.width()).arg(b.height());
        bounds = b;
        co_return;
    }
    QCoro::Task<void> destroy() override {
        journal << "destroy";
        co_return;
    }
    void addListener(std::shared_ptr<WindowListener> listener) override { listeners.push_back(std::move(listener)); }
};

class FakeDisplays final : public DisplayEnumeration {
public:
    std::vector<zt::Display> displays;
    std::size_t primary = 0;
    // A copy: g++ 12 moves a member named in co_return.
    QCoro::Task<std::vector<zt::Display>> getAllDisplays() override { co_return std::vector<zt::Display>(displays); }
    QCoro::Task<zt::Display> getPrimaryDisplay() override { co_return zt::Display(displays.at(primary)); }
};

// Without an area, the visible position and size stay unset, which stands for a display that
// reports no size.
zt::Display display(const char* id, std::optional<QRectF> area) {
    zt::Display d;
    d.id = QString::fromLatin1(id);
    if (area) {
        d.visiblePosition = area->topLeft();
        d.visibleSize = area->size();
    }
    return d;
}

// Starts the task, pumps events until it completes, and returns its result, failing the test if it
// never finishes.
template <typename T>
T finish(QCoro::Task<T> task) {
    auto outcome = startTask(std::move(task));
    EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
    return outcome->get();
}

struct WindowFixture : ::testing::Test {
    QTemporaryDir dir;
    // Settings live in a temporary directory, so each test starts from an empty store.
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    FakeWindow window;
    FakeDisplays displays;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    DesktopWindowSetup setup{{window, displays, settings, clock}};

    // Runs the setup's first placement to completion, then clears the journal so later checks see
    // only what the test itself causes.
    void initialize() {
        auto done = startTask(setup.initialize());
        ASSERT_TRUE(pumpUntil([&] { return done->done; }));
        done->get();
        window.journal.clear();
    }
    // The listener registered by the setup is the first and only one.
    WindowListener& listener() { return *window.listeners.at(0); }
    std::optional<double> stored(const char* key) const { return settings.getDouble(QLatin1String(key)); }
};

}  // namespace

TEST_F(WindowFixture, OpensMaximisedOnTheLargestDisplay) {
    struct Case {
        const char* name;
        std::vector<zt::Display> displays;
        std::size_t primary;
        bool minimized;
        QStringList expected;
    };
    // Each ready size is 90% of the chosen display, for example 1920 x 1080 giving 1728 x 972.
    // With no usable display, the size falls back to 800 x 600. A minimised window is restored
    // before show, and bounds are set only when the chosen display is not the primary.
    const QRectF hd(0, 0, 1920, 1080);
    const Case cases[] = {
        {"two of the same area: the first listed",
         {display("A", hd), display("B", hd.translated(1920, 0))}, 1, false,
         {"initialize", "ready 1728x972", "show", "focus", "bounds 0,0 1920x1080", "maximize"}},
        {"the largest is the primary one: not moved first",
         {display("A", QRectF(0, 0, 1280, 720)), display("B", QRectF(1280, 0, 2560, 1400))}, 1, false,
         {"initialize", "ready 2304x1260", "show", "focus", "maximize"}},
        {"a display without a visible size is never chosen over one with an area",
         {display("A", std::nullopt), display("B", QRectF(-800, 40, 800, 560))}, 0, true,
         {"initialize", "ready 720x504", "restore", "show", "focus", "bounds -800,40 800x560", "maximize"}},
        {"no display gives a size: the default size",
         {display("A", std::nullopt)}, 0, false,
         {"initialize", "ready 800x600", "show", "focus", "maximize"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case keeps journals and listeners from piling up, while the settings
        // store is shared.
        FakeWindow fresh;
        fresh.minimized = c.minimized;
        displays.displays = c.displays;
        displays.primary = c.primary;
        DesktopWindowSetup placement({fresh, displays, settings, clock});
        auto done = startTask(placement.initialize());
        ASSERT_TRUE(pumpUntil([&] { return done->done; }));
        EXPECT_NO_THROW(done->get());
        EXPECT_EQ(fresh.journal, c.expected);
        EXPECT_EQ(fresh.listeners.size(), 1u);
    }
}

// Where nothing maximises the window (no window manager), it keeps the size it was readied with:
// most of the display it opens on, centred there, not 800 x 600 in a corner of a large screen.
TEST(QtWindowPlacement, TheReadiedWindowTakesMostOfTheScreenCentred) {
    QWidget widget;
    QtDesktopWindow window(&widget);
    QtDisplays displays;
    const zt::Display primary = finish(displays.getPrimaryDisplay());
    ASSERT_TRUE(primary.visibleSize);
    WindowOptions options;
    // Readying with the primary display's first size must give a widget of 0.9 times the available
    // geometry, centred on it.
    options.size = DesktopWindowSetup::firstWindowSize(primary);
    finish(window.waitUntilReadyToShow(options, {}));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(widget.size(), QSize(qRound(available.width() * 0.9), qRound(available.height() * 0.9)));
    EXPECT_EQ(widget.geometry().center(), available.center());

    // A size larger than the screen is held to it.
    options.size = QSizeF(available.width() * 3, available.height() * 2);
    finish(window.waitUntilReadyToShow(options, {}));
    // A requested size beyond the screen is clamped to the available size.
    EXPECT_EQ(widget.size(), available.size());
}

// Trace: a move at 0 ms saves 10, and moves at 100 ms and 499 ms are dropped. The resize at 300 ms
// does not restart the 500 ms gap, which counts from the last save, so the move at 600 ms saves
// 40.
TEST_F(WindowFixture, MovesAreSavedAtMostEvery500Milliseconds) {
    displays.displays = {display("A", QRectF(0, 0, 1920, 1080))};
    initialize();
    window.maximized = false;
    const auto moveTo = [&](double left) {
        window.bounds.moveLeft(left);
        listener().onWindowMoved();
        // Lets any queued save run before the stored value is read.
        QCoreApplication::processEvents();
    };
    moveTo(10);
    EXPECT_EQ(stored(SettingsKeys::windowLeft), 10);
    clock->advance(100ms);
    moveTo(20);
    clock->advance(200ms);
    listener().onWindowResized();
    clock->advance(199ms);  // 499 ms after the save
    moveTo(30);
    EXPECT_EQ(stored(SettingsKeys::windowLeft), 10);
    clock->advance(101ms);  // 600 ms after the save
    moveTo(40);
    EXPECT_EQ(stored(SettingsKeys::windowLeft), 40);

    // A maximised window's moves are not saved.
    clock->advance(1s);
    // Maximised, the move is not saved even though a full second has passed since the last save.
    window.maximized = true;
    moveTo(50);
    EXPECT_EQ(stored(SettingsKeys::windowLeft), 40);
}

TEST_F(WindowFixture, AMaximisedWindowWritesItsStateAndDisplaysButKeepsTheStoredBounds) {
    displays.displays = {display("A", QRectF(0, 0, 1920, 1040)), display("B", std::nullopt)};
    initialize();
    // Written directly, so the test can show that maximising does not overwrite the stored width.
    settings.setDouble(QLatin1String(SettingsKeys::windowWidth), 1111);
    window.bounds = QRectF(0, 0, 1920, 1040);
    window.maximized = true;
    listener().onWindowMaximize();
    EXPECT_EQ(settings.getBool(QLatin1String(SettingsKeys::windowIsMaximized)), true);
    EXPECT_EQ(settings.getBool(QLatin1String(SettingsKeys::windowIsMinimized)), false);
    EXPECT_EQ(settings.getString(QLatin1String(SettingsKeys::windowScreenId)), QStringLiteral("A"));
    // Each display appears in list order, and one with no area is written with zero position and
    // size.
    EXPECT_EQ(settings.getString(QLatin1String(SettingsKeys::screensConfig)),
              QStringLiteral(R"([{"id":"A","x":0.0,"y":0.0,"w":1920.0,"h":1040.0},)"
                             R"({"id":"B","x":0.0,"y":0.0,"w":0.0,"h":0.0}])"));
    EXPECT_EQ(stored(SettingsKeys::windowWidth), 1111);
    EXPECT_FALSE(stored(SettingsKeys::windowLeft));
}

TEST_F(WindowFixture, ACentreOutsideEveryDisplayLeavesTheStoredDisplayAndCloseSavesThenDestroys) {
    displays.displays = {display("A", QRectF(0, 0, 1920, 1080)), display("B", QRectF(1920, 0, 1920, 1080))};
    initialize();
    window.maximized = false;
    // The centre at 1950,50 lies on display B, so B becomes the stored display.
    window.bounds = QRectF(1900, 0, 100, 100);  // centre on B
    listener().onWindowUnmaximize();
    EXPECT_EQ(settings.getString(QLatin1String(SettingsKeys::windowScreenId)), QStringLiteral("B"));
    // The centre at 5050,5050 is on no display, so the stored display stays B. Closing still saves
    // these bounds and then destroys the window, the only journalled call.
    window.bounds = QRectF(5000, 5000, 100, 100);
    listener().onWindowClose();
    EXPECT_EQ(settings.getString(QLatin1String(SettingsKeys::windowScreenId)), QStringLiteral("B"));
    EXPECT_EQ(stored(SettingsKeys::windowLeft), 5000);
    EXPECT_EQ(stored(SettingsKeys::windowWidth), 100);
    EXPECT_EQ(window.journal, QStringList{"destroy"});
}
