/*
 * Answers whether translucent windows blend with what lies under them. An installed WindowBlending
 * takes precedence; otherwise a PlatformWindowBlending is made and asked at each call. On the xcb
 * platform it asks the X server, through libxcb functions resolved at run time, whether the
 * compositing-manager selection of the display's screen has an owner; an unanswerable query counts
 * as blending.
 */
#include "presentation/widgets/WindowBlending.h"

#include <QGuiApplication>
#include <QLibrary>
#include <cstdlib>
#include <optional>
#include <utility>

#if __has_include(<xcb/xcb.h>) && defined(QT_FEATURE_xcb) && QT_FEATURE_xcb == 1
#include <xcb/xcb.h>
// Defined only when the xcb header is found and Qt was built with xcb.
#define ZT_X11_BLENDING_CHECK 1
#endif

namespace zt {

namespace {

std::shared_ptr<WindowBlending>& installed() {
    // Null until install sets one.
    static std::shared_ptr<WindowBlending> blending;
    return blending;
}

#ifdef ZT_X11_BLENDING_CHECK
// The few calls of libxcb the check needs, from the copy the X11 platform has loaded.
struct Xcb {
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_selection_owner) getSelectionOwner = nullptr;
    decltype(&xcb_get_selection_owner_reply) getSelectionOwnerReply = nullptr;

    Xcb() {
        // Loaded by name and major version 1; a missing symbol leaves its pointer null, which
        // usable reports.
        QLibrary library(QStringLiteral("xcb"), 1);
        internAtom = reinterpret_cast<decltype(internAtom)>(library.resolve("xcb_intern_atom"));
        internAtomReply = reinterpret_cast<decltype(internAtomReply)>(library.resolve("xcb_intern_atom_reply"));
        getSelectionOwner = reinterpret_cast<decltype(getSelectionOwner)>(library.resolve("xcb_get_selection_owner"));
        getSelectionOwnerReply =
            reinterpret_cast<decltype(getSelectionOwnerReply)>(library.resolve("xcb_get_selection_owner_reply"));
    }
    bool usable() const { return internAtom && internAtomReply && getSelectionOwner && getSelectionOwnerReply; }
};

// The screen of the display the application opened: "host:display.screen", screen 0 by default.
int x11ScreenNumber() {
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.lastIndexOf(QLatin1Char('.'));
    // "host:0.1" gives 1; ":0" and "host.a:0" (dot before the colon) give 0.
    return dot > colon ? display.mid(dot + 1).toInt() : 0;
}

// None when it cannot be told.
std::optional<bool> x11CompositorRuns() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Resolved once, on the first check.
    static const Xcb xcb;
    if (!connection || !xcb.usable()) return std::nullopt;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    xcb_intern_atom_reply_t* atom = xcb.internAtomReply(
        connection, xcb.internAtom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom) return std::nullopt;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    xcb_get_selection_owner_reply_t* owner =
        xcb.getSelectionOwnerReply(connection, xcb.getSelectionOwner(connection, selection), nullptr);
    if (!owner) return std::nullopt;
    const bool owned = owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}
#endif

}  // namespace

bool WindowBlending::available() {
    if (const auto& blending = installed()) return blending->canBlend();
    return PlatformWindowBlending().canBlend();
}

std::shared_ptr<WindowBlending> WindowBlending::install(std::shared_ptr<WindowBlending> blending) {
    // Installing null restores the platform answer.
    return std::exchange(installed(), std::move(blending));
}

bool PlatformWindowBlending::canBlend() const {
#ifdef ZT_X11_BLENDING_CHECK
    // An unknown answer counts as blending, so windows keep their translucent look.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return x11CompositorRuns().value_or(true);
#endif
    return true;
}

QColor opaqueOver(const QColor& overlay, const QColor& background) {
    const double a = overlay.alphaF();
    // Per-channel straight alpha mix: red at alpha 0.5 over black gives (0.5, 0, 0), always
    // opaque.
    const auto mix = [a](double top, double bottom) { return top * a + bottom * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(overlay.redF(), background.redF())),
                            static_cast<float>(mix(overlay.greenF(), background.greenF())),
                            static_cast<float>(mix(overlay.blueF(), background.blueF())));
}

}  // namespace zt
