#pragma once

#include <vector>

#include "l10n/AppLocalizations.h"

namespace zt::test {

// A screenshot's theme and language, and the suffix of its file name.
struct ScreenshotLook {
    bool dark;
    const AppLocalizations* texts;
    const char* name;
};

// Dark and light, in English and in French: the looks a view's pictures are checked in.
inline std::vector<ScreenshotLook> screenshotLooks() {
    return {{true, &AppLocalizations::english(), "dark_en"},
            {false, &AppLocalizations::english(), "light_en"},
            {true, &AppLocalizations::french(), "dark_fr"},
            {false, &AppLocalizations::french(), "light_fr"}};
}

}  // namespace zt::test
