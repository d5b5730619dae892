#pragma once

#include <QString>

namespace zt::IconFonts {

// The family the code asks for when it wants the Material icon glyphs.
inline constexpr const char* kMaterialIcons = "MaterialIcons";

// The font family that serves kMaterialIcons on this machine. The first call loads the
// Material Icons font file into the application's font database: the file named by the
// ZT_MATERIAL_ICONS_FONT environment variable, else "fonts/MaterialIcons-Regular.ttf" beside
// the executable, else the Debian package's copy. Needs a running QGuiApplication.
QString materialIconsFamily();

}  // namespace zt::IconFonts
