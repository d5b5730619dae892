#pragma once

#include "presentation/theming/ThemeColor.h"

#include <QString>

namespace zt {

class AppControllerPort;
class MetricsCache;
class UserAppearancePort;

// The toolbar's appearance choices. Each changes the setting, then asks the controller to
// rebuild the application, which builds the new theme and reaches every open view.
class AppearanceSwitch {
public:
    AppearanceSwitch() = delete;

    static void toggleDarkTheme(AppControllerPort& controller);
    static void chooseColorScheme(UserAppearancePort& user, AppControllerPort& controller, const Color& color);
    // The metrics' texts follow the language: their cache is emptied before the rebuild.
    static void chooseLanguage(UserAppearancePort& user, AppControllerPort& controller, const QString& locale,
                               MetricsCache* metrics = nullptr);
};

}  // namespace zt
