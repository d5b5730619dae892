/*
 * Holds the fixed primary and accent swatches and the black and white pair, and names colours
 * against them. Lookups compare RGB only, ignoring alpha, and the first matching swatch and shade
 * win. materialNameOf gives a swatch and shade label for palette colours; colorNameOf gives the
 * nearest named colour for any colour.
 */
#include "presentation/widgets/color_picker/MaterialPalette.h"

#include <limits>

namespace zt {

// Accent shades carry an A before their key: key 400 of an accent swatch reads A400, key 500 of a
// primary reads 500.
QString MaterialSwatch::shadeLabel(int key) const {
    return (isAccent ? QStringLiteral("A") : QString()) + QString::number(key);
}

// Returns the first key whose shade matches the colour in its low 24 bits, or none.
std::optional<int> MaterialSwatch::shadeOf(QRgb color) const {
    for (const auto& [key, shade] : shades)
        if ((shade & 0xFFFFFF) == (color & 0xFFFFFF)) return key;
    return std::nullopt;
}

namespace MaterialPalette {

// The colours of Google's Material Design palette (2014), as the npm package material-colors
// 1.2.6 gives them.
const std::vector<MaterialSwatch>& primaryAndAccent() {
    // Built once on first call and shared. Primary swatches hold shades keyed 50 to 900; accent
    // swatches hold keys 100, 200, 400 and 700 and pass true for isAccent, which shadeLabel uses.
    static const std::vector<MaterialSwatch> swatches = {
        {"red", 0xFFF44336, {{50, 0xFFFFEBEE}, {100, 0xFFFFCDD2}, {200, 0xFFEF9A9A}, {300, 0xFFE57373}, {400, 0xFFEF5350}, {500, 0xFFF44336}, {600, 0xFFE53935}, {700, 0xFFD32F2F}, {800, 0xFFC62828}, {900, 0xFFB71C1C}}},
        {"pink", 0xFFE91E63, {{50, 0xFFFCE4EC}, {100, 0xFFF8BBD0}, {200, 0xFFF48FB1}, {300, 0xFFF06292}, {400, 0xFFEC407A}, {500, 0xFFE91E63}, {600, 0xFFD81B60}, {700, 0xFFC2185B}, {800, 0xFFAD1457}, {900, 0xFF880E4F}}},
        {"purple", 0xFF9C27B0, {{50, 0xFFF3E5F5}, {100, 0xFFE1BEE7}, {200, 0xFFCE93D8}, {300, 0xFFBA68C8}, {400, 0xFFAB47BC}, {500, 0xFF9C27B0}, {600, 0xFF8E24AA}, {700, 0xFF7B1FA2}, {800, 0xFF6A1B9A}, {900, 0xFF4A148C}}},
        {"deepPurple", 0xFF673AB7, {{50, 0xFFEDE7F6}, {100, 0xFFD1C4E9}, {200, 0xFFB39DDB}, {300, 0xFF9575CD}, {400, 0xFF7E57C2}, {500, 0xFF673AB7}, {600, 0xFF5E35B1}, {700, 0xFF512DA8}, {800, 0xFF4527A0}, {900, 0xFF311B92}}},
        {"indigo", 0xFF3F51B5, {{50, 0xFFE8EAF6}, {100, 0xFFC5CAE9}, {200, 0xFF9FA8DA}, {300, 0xFF7986CB}, {400, 0xFF5C6BC0}, {500, 0xFF3F51B5}, {600, 0xFF3949AB}, {700, 0xFF303F9F}, {800, 0xFF283593}, {900, 0xFF1A237E}}},
        {"blue", 0xFF2196F3, {{50, 0xFFE3F2FD}, {100, 0xFFBBDEFB}, {200, 0xFF90CAF9}, {300, 0xFF64B5F6}, {400, 0xFF42A5F5}, {500, 0xFF2196F3}, {600, 0xFF1E88E5}, {700, 0xFF1976D2}, {800, 0xFF1565C0}, {900, 0xFF0D47A1}}},
        {"lightBlue", 0xFF03A9F4, {{50, 0xFFE1F5FE}, {100, 0xFFB3E5FC}, {200, 0xFF81D4FA}, {300, 0xFF4FC3F7}, {400, 0xFF29B6F6}, {500, 0xFF03A9F4}, {600, 0xFF039BE5}, {700, 0xFF0288D1}, {800, 0xFF0277BD}, {900, 0xFF01579B}}},
        {"cyan", 0xFF00BCD4, {{50, 0xFFE0F7FA}, {100, 0xFFB2EBF2}, {200, 0xFF80DEEA}, {300, 0xFF4DD0E1}, {400, 0xFF26C6DA}, {500, 0xFF00BCD4}, {600, 0xFF00ACC1}, {700, 0xFF0097A7}, {800, 0xFF00838F}, {900, 0xFF006064}}},
        {"teal", 0xFF009688, {{50, 0xFFE0F2F1}, {100, 0xFFB2DFDB}, {200, 0xFF80CBC4}, {300, 0xFF4DB6AC}, {400, 0xFF26A69A}, {500, 0xFF009688}, {600, 0xFF00897B}, {700, 0xFF00796B}, {800, 0xFF00695C}, {900, 0xFF004D40}}},
        {"green", 0xFF4CAF50, {{50, 0xFFE8F5E9}, {100, 0xFFC8E6C9}, {200, 0xFFA5D6A7}, {300, 0xFF81C784}, {400, 0xFF66BB6A}, {500, 0xFF4CAF50}, {600, 0xFF43A047}, {700, 0xFF388E3C}, {800, 0xFF2E7D32}, {900, 0xFF1B5E20}}},
        {"lightGreen", 0xFF8BC34A, {{50, 0xFFF1F8E9}, {100, 0xFFDCEDC8}, {200, 0xFFC5E1A5}, {300, 0xFFAED581}, {400, 0xFF9CCC65}, {500, 0xFF8BC34A}, {600, 0xFF7CB342}, {700, 0xFF689F38}, {800, 0xFF558B2F}, {900, 0xFF33691E}}},
        {"lime", 0xFFCDDC39, {{50, 0xFFF9FBE7}, {100, 0xFFF0F4C3}, {200, 0xFFE6EE9C}, {300, 0xFFDCE775}, {400, 0xFFD4E157}, {500, 0xFFCDDC39}, {600, 0xFFC0CA33}, {700, 0xFFAFB42B}, {800, 0xFF9E9D24}, {900, 0xFF827717}}},
        {"yellow", 0xFFFFEB3B, {{50, 0xFFFFFDE7}, {100, 0xFFFFF9C4}, {200, 0xFFFFF59D}, {300, 0xFFFFF176}, {400, 0xFFFFEE58}, {500, 0xFFFFEB3B}, {600, 0xFFFDD835}, {700, 0xFFFBC02D}, {800, 0xFFF9A825}, {900, 0xFFF57F17}}},
        {"amber", 0xFFFFC107, {{50, 0xFFFFF8E1}, {100, 0xFFFFECB3}, {200, 0xFFFFE082}, {300, 0xFFFFD54F}, {400, 0xFFFFCA28}, {500, 0xFFFFC107}, {600, 0xFFFFB300}, {700, 0xFFFFA000}, {800, 0xFFFF8F00}, {900, 0xFFFF6F00}}},
        {"orange", 0xFFFF9800, {{50, 0xFFFFF3E0}, {100, 0xFFFFE0B2}, {200, 0xFFFFCC80}, {300, 0xFFFFB74D}, {400, 0xFFFFA726}, {500, 0xFFFF9800}, {600, 0xFFFB8C00}, {700, 0xFFF57C00}, {800, 0xFFEF6C00}, {900, 0xFFE65100}}},
        {"deepOrange", 0xFFFF5722, {{50, 0xFFFBE9E7}, {100, 0xFFFFCCBC}, {200, 0xFFFFAB91}, {300, 0xFFFF8A65}, {400, 0xFFFF7043}, {500, 0xFFFF5722}, {600, 0xFFF4511E}, {700, 0xFFE64A19}, {800, 0xFFD84315}, {900, 0xFFBF360C}}},
        {"brown", 0xFF795548, {{50, 0xFFEFEBE9}, {100, 0xFFD7CCC8}, {200, 0xFFBCAAA4}, {300, 0xFFA1887F}, {400, 0xFF8D6E63}, {500, 0xFF795548}, {600, 0xFF6D4C41}, {700, 0xFF5D4037}, {800, 0xFF4E342E}, {900, 0xFF3E2723}}},
        {"grey", 0xFF9E9E9E, {{50, 0xFFFAFAFA}, {100, 0xFFF5F5F5}, {200, 0xFFEEEEEE}, {300, 0xFFE0E0E0}, {400, 0xFFBDBDBD}, {500, 0xFF9E9E9E}, {600, 0xFF757575}, {700, 0xFF616161}, {800, 0xFF424242}, {900, 0xFF212121}}},
        {"blueGrey", 0xFF607D8B, {{50, 0xFFECEFF1}, {100, 0xFFCFD8DC}, {200, 0xFFB0BEC5}, {300, 0xFF90A4AE}, {400, 0xFF78909C}, {500, 0xFF607D8B}, {600, 0xFF546E7A}, {700, 0xFF455A64}, {800, 0xFF37474F}, {900, 0xFF263238}}},
        {"redAccent", 0xFFFF5252, {{100, 0xFFFF8A80}, {200, 0xFFFF5252}, {400, 0xFFFF1744}, {700, 0xFFD50000}}, true},
        {"pinkAccent", 0xFFFF4081, {{100, 0xFFFF80AB}, {200, 0xFFFF4081}, {400, 0xFFF50057}, {700, 0xFFC51162}}, true},
        {"purpleAccent", 0xFFE040FB, {{100, 0xFFEA80FC}, {200, 0xFFE040FB}, {400, 0xFFD500F9}, {700, 0xFFAA00FF}}, true},
        {"deepPurpleAccent", 0xFF7C4DFF, {{100, 0xFFB388FF}, {200, 0xFF7C4DFF}, {400, 0xFF651FFF}, {700, 0xFF6200EA}}, true},
        {"indigoAccent", 0xFF536DFE, {{100, 0xFF8C9EFF}, {200, 0xFF536DFE}, {400, 0xFF3D5AFE}, {700, 0xFF304FFE}}, true},
        {"blueAccent", 0xFF448AFF, {{100, 0xFF82B1FF}, {200, 0xFF448AFF}, {400, 0xFF2979FF}, {700, 0xFF2962FF}}, true},
        {"lightBlueAccent", 0xFF40C4FF, {{100, 0xFF80D8FF}, {200, 0xFF40C4FF}, {400, 0xFF00B0FF}, {700, 0xFF0091EA}}, true},
        {"cyanAccent", 0xFF18FFFF, {{100, 0xFF84FFFF}, {200, 0xFF18FFFF}, {400, 0xFF00E5FF}, {700, 0xFF00B8D4}}, true},
        {"tealAccent", 0xFF64FFDA, {{100, 0xFFA7FFEB}, {200, 0xFF64FFDA}, {400, 0xFF1DE9B6}, {700, 0xFF00BFA5}}, true},
        {"greenAccent", 0xFF69F0AE, {{100, 0xFFB9F6CA}, {200, 0xFF69F0AE}, {400, 0xFF00E676}, {700, 0xFF00C853}}, true},
        {"lightGreenAccent", 0xFFB2FF59, {{100, 0xFFCCFF90}, {200, 0xFFB2FF59}, {400, 0xFF76FF03}, {700, 0xFF64DD17}}, true},
        {"limeAccent", 0xFFEEFF41, {{100, 0xFFF4FF81}, {200, 0xFFEEFF41}, {400, 0xFFC6FF00}, {700, 0xFFAEEA00}}, true},
        {"yellowAccent", 0xFFFFFF00, {{100, 0xFFFFFF8D}, {200, 0xFFFFFF00}, {400, 0xFFFFEA00}, {700, 0xFFFFD600}}, true},
        {"amberAccent", 0xFFFFD740, {{100, 0xFFFFE57F}, {200, 0xFFFFD740}, {400, 0xFFFFC400}, {700, 0xFFFFAB00}}, true},
        {"orangeAccent", 0xFFFFAB40, {{100, 0xFFFFD180}, {200, 0xFFFFAB40}, {400, 0xFFFF9100}, {700, 0xFFFF6D00}}, true},
        {"deepOrangeAccent", 0xFFFF6E40, {{100, 0xFFFF9E80}, {200, 0xFFFF6E40}, {400, 0xFFFF3D00}, {700, 0xFFDD2C00}}, true},
    };
    // Callers index this list by position, so its order is the palette grid's order.
    return swatches;
}

const std::vector<MaterialSwatch>& blackAndWhite() {
    // These swatches have no shades, so shadeOf never matches them; materialNameOf compares their
    // value directly.
    static const std::vector<MaterialSwatch> swatches = {
        {"black", 0xFF000000, {}},
        {"white", 0xFFFFFFFF, {}},
    };
    return swatches;
}

// Palette swatches are searched before black and white; the colour of red's first table entry with
// key 500 reads red [500].
QString materialNameOf(QRgb color) {
    for (const MaterialSwatch& swatch : primaryAndAccent())
        if (const auto key = swatch.shadeOf(color))
            return QStringLiteral("%1 [%2]").arg(swatch.name, swatch.shadeLabel(*key));
    for (const MaterialSwatch& swatch : blackAndWhite())
        if ((swatch.value & 0xFFFFFF) == (color & 0xFFFFFF)) return swatch.name;
    return {};
}

// Nearest of Qt's named colours by squared RGB distance, at most 3 × 255² = 195075, well inside an
// int; an exact match such as pure red has distance 0.
QString colorNameOf(QRgb color) {
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString& name : QColor::colorNames()) {
        const QColor named = QColor::fromString(name);
        // Skips names whose colour is fully transparent, whose RGB would otherwise still count.
        if (named.alpha() == 0) continue;
        const int dr = named.red() - qRed(color), dg = named.green() - qGreen(color), db = named.blue() - qBlue(color);
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less, so on a tie the name that comes first in the list is kept.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = name;
        }
    }
    return best;
}

}  // namespace MaterialPalette

}  // namespace zt
