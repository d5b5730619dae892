/*
 * Maps each accent scheme to the ARGB value that themeSchemeColor turns into a Color.
 */
#include "presentation/theming/ThemeScheme.h"

namespace zt {

uint32_t themeSchemeArgb(ThemeScheme scheme) {
    switch (scheme) {
        case ThemeScheme::purple: return 0xFF6E62E5;
        case ThemeScheme::orange: return 0xFFE5BC62;
        case ThemeScheme::green: return 0xFF62E578;
        case ThemeScheme::red: return 0xFFE56262;
        case ThemeScheme::blue: return 0xFF6462E5;
        case ThemeScheme::brown: return 0xFF867247;
        case ThemeScheme::yellow: return 0xFFE5E362;
        case ThemeScheme::pink: return 0xFFD662E5;
        case ThemeScheme::cyan: return 0xFF62DCE5;
        case ThemeScheme::pistach: return 0xFFD2F661;
    }
    // Reached only for a value outside the enum; falls back to purple's value.
    return 0xFF6E62E5;
}

}  // namespace zt
