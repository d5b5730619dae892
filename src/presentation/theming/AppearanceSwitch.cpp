/*
 * Applies one appearance choice and only then calls notify on the controller, so the rebuild it
 * triggers sees the setting already changed.
 */
#include "presentation/theming/AppearanceSwitch.h"

#include "l10n/AppLocalizations.h"
#include "presentation/ports/AppControllerPort.h"
#include "presentation/ports/UserAppearancePort.h"
#include "presentation/theming/ThemeBuilder.h"
#include "services/settings/MetricsCache.h"

namespace zt {

void AppearanceSwitch::toggleDarkTheme(AppControllerPort& controller) {
    ThemeBuilder::setDarkTheme(!ThemeBuilder::isDarkTheme());
    controller.notify();
}

void AppearanceSwitch::chooseColorScheme(UserAppearancePort& user, AppControllerPort& controller,
                                         const Color& color) {
    user.setColorScheme(color);
    controller.notify();
}

void AppearanceSwitch::chooseLanguage(UserAppearancePort& user, AppControllerPort& controller,
                                      const QString& locale, MetricsCache* metrics) {
    // The controller takes the full locale, while the stored user setting keeps only its language
    // code. The metrics cache is emptied before notify so the rebuild does not reuse texts cached
    // in the old language.
    controller.setLocale(locale);
    user.setLocale(AppLocalizations::languageCodeOf(locale));
    if (metrics) metrics->clearCache();
    controller.notify();
}

}  // namespace zt
