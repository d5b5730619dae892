#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace zt {

// A Material colour and its shades: 50 to 900 for a primary colour, 100, 200, 400 and 700
// (the A-shades) for an accent colour.
struct MaterialSwatch {
    QString name;
    QRgb value;
    std::vector<std::pair<int, QRgb>> shades;
    bool isAccent = false;

    // The shade's key as shown: "500", or "A200" for an accent.
    QString shadeLabel(int key) const;
    // The key of the shade equal to the colour (alpha ignored), or none.
    std::optional<int> shadeOf(QRgb color) const;
};

namespace MaterialPalette {

// The Material primary colours (grey included, no 850 shade) followed by the accent colours.
const std::vector<MaterialSwatch>& primaryAndAccent();
// Black and white, without shades.
const std::vector<MaterialSwatch>& blackAndWhite();
// "red [500]" or "redAccent [A200]" for a colour of the palette (alpha ignored); empty otherwise.
QString materialNameOf(QRgb color);
// The name of the nearest named colour ("dodgerblue").
QString colorNameOf(QRgb color);

}  // namespace MaterialPalette

}  // namespace zt
