#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace zt {

// One glyph of an icon font: its code point, the font family and package that hold it, and
// whether it is mirrored in right-to-left text.
struct IconGlyph {
    qint64 codePoint = 0;
    std::optional<QString> fontFamily;
    std::optional<QString> fontPackage;
    bool matchTextDirection = false;

    bool operator==(const IconGlyph&) const = default;
};

}  // namespace zt
