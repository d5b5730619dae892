#pragma once

#include <QHashFunctions>

#include "core/drawing/IconFonts.h"
#include "core/drawing/IconGlyph.h"

namespace zt {

// The icons and icon size of the docking views: restore ("web_asset" of the Material icons),
// maximise ("dock-window") and drag ("drag-vertical") of the Material Design Icons.
struct DockingThemeData {
    static constexpr qint64 kRestoreCodePoint = 0xE069;
    static constexpr qint64 kMaximizeCodePoint = 0xF10AC;
    static constexpr qint64 kDragCodePoint = 0xF01DD;

    IconGlyph restoreIcon{kRestoreCodePoint, QString::fromLatin1(IconFonts::kMaterialIcons), std::nullopt, false};
    IconGlyph maximizeIcon{kMaximizeCodePoint, QString::fromLatin1(IconFonts::kMaterialDesignIcons), std::nullopt, false};
    IconGlyph dragIcon{kDragCodePoint, QString::fromLatin1(IconFonts::kMaterialDesignIcons), std::nullopt, false};
    double iconSize = 14;

    // Equal by the restore and maximise icons alone; the icon size does not count.
    friend bool operator==(const DockingThemeData& a, const DockingThemeData& b) {
        return a.restoreIcon == b.restoreIcon && a.maximizeIcon == b.maximizeIcon;
    }
};

inline size_t qHash(const IconGlyph& icon, size_t seed = 0) {
    return qHashMulti(seed, icon.codePoint, icon.fontFamily.value_or(QString()), icon.fontPackage.value_or(QString()),
                      icon.matchTextDirection);
}

// Combines the three icons.
inline size_t qHash(const DockingThemeData& data, size_t seed = 0) {
    return qHashMulti(seed, data.restoreIcon, data.maximizeIcon, data.dragIcon);
}

}  // namespace zt
