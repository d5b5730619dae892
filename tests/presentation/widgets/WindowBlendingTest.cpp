/*
 * Checks that dialogs and popups drop translucency when the window system cannot blend, and that
 * the platform's own answer can be read. A scoped Blending installs a FixedBlending that gives a
 * forced yes or no, and puts the previous implementation back when the scope ends.
 * translucentPixels grabs a widget and counts the pixels whose alpha is below 255. The tests
 * expect at least one such pixel when blending is on and none when it is off. One test saves a
 * screenshot of the screen itself, and an X11-only test moves the answer by taking and releasing
 * the compositing manager's selection.
 */
#include "presentation/widgets/WindowBlending.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/ThemedTooltip.h"
#include "presentation/widgets/chip_tags/ChipTags.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/menu/MenuBuilder.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace zt;
using namespace zt::test;

namespace {

// Returns the value it was built with, so a test can force either answer without depending on the
// display it runs on.
class FixedBlending final : public WindowBlending {
public:
    explicit FixedBlending(bool blends) : blends_(blends) {}
    bool canBlend() const override { return blends_; }

private:
    bool blends_;
};

// The window system's answer for the scope.
struct Blending {
    // install hands back the implementation it replaces, and the destructor reinstalls it. Scopes
    // therefore nest, and later tests see the original answer again.
    explicit Blending(bool blends) : previous(WindowBlending::install(std::make_shared<FixedBlending>(blends))) {}
    ~Blending() { WindowBlending::install(previous); }
    std::shared_ptr<WindowBlending> previous;
};

// Pixels of the window's own image that are not fully opaque: what shows black on a display that
// cannot blend.
int translucentPixels(QWidget* window) {
    // Pending layout and paint events must run first, or grab may capture a stale or unpainted
    // state.
    QApplication::processEvents();
    // Converting to ARGB32 gives every pixel a real alpha channel, so qAlpha reads meaningful
    // values. Each comparison adds 1 to the count when the pixel is not fully opaque.
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) < 255;
    return count;
}

struct Popups {
    QWidget* owner;
    std::vector<QWidget*> made;

    // Only the popups listed in made are deleted. The ClickableItem is created as a child of
    // owner, and the dropdown it opens is not in the list; the test closes that menu itself.
    ~Popups() {
        for (QWidget* popup : made) delete popup;
    }
    // Returns each popup with a name for SCOPED_TRACE. The dropdown must stay first because the
    // caller casts opened.front() to DropdownMenuPopup.
    std::vector<std::pair<const char*, QWidget*>> open() {
        ClickableItemOptions options;
        options.type = ClickableItemType::dropdown;
        options.dropdownItems = {DropdownMenuItem{QStringLiteral("a"), "Save as...", {}, {}, {}},
                                 DropdownMenuItem{QStringLiteral("b"), "Reset...", {}, {}, {}}};
        auto* item = new ClickableItem(options, owner);
        item->show();
        QWidget* dropdown = item->openDropdown();
        auto* context = new ContextMenuPopup(owner, {CustomContextMenuItem{LocalizedText(TextId::cancel), {}, {}}});
        context->show();
        TooltipLook look;
        look.background = QColor(0x61, 0x61, 0x61, 0xE6);
        auto* tooltip = new TooltipPopup(owner, QStringLiteral("Features tour"), look);
        tooltip->show();
        auto* suggestions = new SuggestionsPopup(owner);
        suggestions->setOptions({QStringLiteral("BTC"), QStringLiteral("ETH")});
        suggestions->show();
        made = {context, tooltip, suggestions};
        return {{"dropdown menu", dropdown}, {"context menu", context}, {"tooltip", tooltip},
                {"suggestions", suggestions}};
    }
};

}  // namespace

// Runs each theme with both answers and samples the dialog's barrier at pixel (2, 2). With
// blending, the corner keeps the barrier's partial alpha. Without it, the corner must equal the
// barrier colour composited over the theme's level-1 panel background, match dialog->barrier(),
// and not be plain black.
TEST(WithoutACompositor, TheDialogBarrierIsAnOpaqueTintOfTheTheme) {
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        DialogWindow window(dark);
        // Read once per theme, before any Blending is installed, because it is the surface the
        // opaque barrier is compared against.
        const QColor level1 = ApplicationTheme::panelOf(window.root(), PanelThemeLevel::level1).qbackground();
        for (bool blends : {true, false}) {
            Blending blending(blends);
            auto answer = startTask(showYesNoDialog(window.host, TextId::deleteLayoutQuestion));
            ExtendedDialog* dialog = window.openDialog();
            ASSERT_TRUE(dialog);
            QApplication::processEvents();
            const QColor corner = dialog->grab().toImage().pixelColor(2, 2);
            if (blends) {
                EXPECT_EQ(corner.alpha(), 0x8A);
            } else {
                // Black at 54 % over the level-1 surface, painted opaque.
                EXPECT_EQ(corner.alpha(), 255);
                EXPECT_EQ(corner.rgba(), opaqueOver(QColor::fromRgba(ExtendedDialog::barrierColor), level1).rgba());
                EXPECT_EQ(corner.rgba(), dialog->barrier().rgba());
                EXPECT_NE(corner.rgba(), QColor(Qt::black).rgba());
                EXPECT_EQ(translucentPixels(dialog), 0);
                window.screenshot(dialog, QStringLiteral("dialog_without_compositor_%1.png").arg(dark ? "dark" : "light"));
            }
            // Dismissing and waiting for the answer keeps only one dialog open at a time. The
            // Blending of this iteration is destroyed only after the dialog is gone.
            dialog->dismiss();
            ASSERT_TRUE(pumpUntil([&] { return answer->done; }));
        }
    }
}

TEST(WithoutACompositor, PopupsAreOpaqueAndDropTheirShadow) {
    DialogWindow window(true);
    std::map<bool, int> menuWidths;
    // menuWidths is keyed by the blending answer. A fresh Popups is built on each pass, and its
    // destructor runs at the end of the pass.
    for (bool blends : {true, false}) {
        SCOPED_TRACE(blends ? "blending" : "no compositor");
        Blending blending(blends);
        Popups popups{window.root()};
        const auto opened = popups.open();
        for (const auto& [name, popup] : opened) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(popup);
            const int translucent = translucentPixels(popup);
            if (blends) EXPECT_GT(translucent, 0) << "rounded corners or a shadow";
            else EXPECT_EQ(translucent, 0);
        }
        // The dropdown menu keeps its width without the shadow's room.
        auto* menu = static_cast<DropdownMenuPopup*>(opened.front().second);
        menuWidths[blends] = menu->width();
        // The dropdown is closed here because Popups never deletes it.
        menu->close();
        QApplication::processEvents();
    }
    // With blending, the menu is exactly 4 pixels wider than the opaque one.
    EXPECT_EQ(menuWidths[true] - menuWidths[false], 4);
}

// What the screen shows: under Xvfb (xvfb-run, no compositing manager) the platform's own answer
// applies, and the barrier and the menu must not show black.
TEST(WithoutACompositor, ScreenshotAsTheDisplayShowsIt) {
    // No Blending is installed here, so WindowBlending::available() reports the platform's own
    // answer. The image comes from the screen rather than from grab, so it shows what the display
    // really composites.
    DialogWindow window(true, AppLocalizations::english(), QSize(700, 420));
    auto answer = startTask(showYesNoDialog(window.host, TextId::deleteLayoutQuestion));
    ExtendedDialog* dialog = window.openDialog();
    ASSERT_TRUE(dialog);
    // Gives the window system time to map and paint the dialog before the screen is read.
    QTest::qWait(200);
    QScreen* screen = window.root()->screen();
    ASSERT_TRUE(screen);
    const QRect area(window.root()->mapToGlobal(QPoint(0, 0)), window.root()->size());
    // Window id 0 grabs from the whole screen, clipped to the area the root widget covers in
    // global coordinates.
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString name = QStringLiteral("screen_dialog_%1_%2.png")
                             .arg(QGuiApplication::platformName(),
                                  WindowBlending::available() ? QStringLiteral("blending") : QStringLiteral("opaque"));
    EXPECT_TRUE(shot.save(screenshotFolder() + QLatin1Char('/') + name));
    std::printf("%s: window system blends: %s\n", qPrintable(QGuiApplication::platformName()),
                WindowBlending::available() ? "yes" : "no");
    dialog->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return answer->done; }));
}

#if __has_include(<xcb/xcb.h>) && defined(QT_FEATURE_xcb) && QT_FEATURE_xcb == 1
#include <QLibrary>
#include <QWindow>
#include <xcb/xcb.h>

// On X11 (run under xvfb-run, where no compositing manager runs): the answer follows the owner of
// the compositing manager's selection, which a window of the test takes and lets go of.
TEST(PlatformWindowBlending, FollowsTheCompositingManagersSelectionOnX11) {
    // The xcb functions are resolved at run time from libxcb, major version 1, instead of being
    // linked. The assertion stops the test if any of them is missing.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "only on X11";
    QLibrary library(QStringLiteral("xcb"), 1);
    const auto internAtom = reinterpret_cast<decltype(&xcb_intern_atom)>(library.resolve("xcb_intern_atom"));
    const auto internAtomReply =
        reinterpret_cast<decltype(&xcb_intern_atom_reply)>(library.resolve("xcb_intern_atom_reply"));
    const auto setOwner =
        reinterpret_cast<decltype(&xcb_set_selection_owner)>(library.resolve("xcb_set_selection_owner"));
    const auto flush = reinterpret_cast<decltype(&xcb_flush)>(library.resolve("xcb_flush"));
    ASSERT_TRUE(internAtom && internAtomReply && setOwner && flush);
    // Uses Qt's own X connection, so the selection requests go out on the same connection the
    // application already holds.
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype dot = display.lastIndexOf(QLatin1Char('.'));
    // Builds _NET_WM_CM_S followed by the screen number. The number is the part of DISPLAY after
    // its last dot, but only if that dot comes after the last colon. For example, ":99.1" gives
    // _NET_WM_CM_S1, while ":99" has no dot, so the name is _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(dot > display.lastIndexOf(QLatin1Char(':')) ? display.mid(dot + 1).toInt() : 0);
    xcb_intern_atom_reply_t* atom =
        internAtomReply(connection, internAtom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    ASSERT_TRUE(atom);
    const xcb_atom_t selection = atom->atom;
    // xcb allocates the reply with malloc, so it is released with free once the atom has been
    // copied out.
    std::free(atom);

    const PlatformWindowBlending platform;
    // Precondition: nobody may own the selection yet, otherwise taking it would not change the
    // answer.
    ASSERT_FALSE(platform.canBlend()) << "a compositing manager runs on this display";
    QWindow owner;
    owner.create();
    // A window of the test takes the selection as if it were a compositing manager. The flush
    // sends the request before canBlend is asked, and releasing the selection to XCB_NONE must
    // turn the answer back to false.
    setOwner(connection, xcb_window_t(owner.winId()), selection, XCB_CURRENT_TIME);
    flush(connection);
    EXPECT_TRUE(platform.canBlend());
    setOwner(connection, XCB_NONE, selection, XCB_CURRENT_TIME);
    flush(connection);
    EXPECT_FALSE(platform.canBlend());
}
#endif
