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

// The family of the Material Design Icons glyphs of the tool tree.
inline constexpr const char* kMaterialDesignIcons = "Material Design Icons";

// The font family that serves kMaterialDesignIcons, loaded on the first call from the file
// named by ZT_MDI_FONT, else the built-in resource ":/fonts/materialdesignicons-webfont.ttf",
// else "fonts/materialdesignicons-webfont.ttf" beside the executable. Needs a running
// QGuiApplication.
QString materialDesignIconsFamily();

// The family that serves a glyph's font family: the two fonts above, else the built-in
// one-glyph font ":/assets/fonts/<family>.ttf" (loaded on first use), else the name itself.
QString familyFor(const QString& family);

}  // namespace zt::IconFonts
