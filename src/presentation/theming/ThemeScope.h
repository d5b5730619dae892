#pragma once

#include "l10n/AppLocalizations.h"
#include "presentation/theming/AppTheme.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace zt {

class AppControllerPort;
class UserAppearancePort;

// Sent to every widget below a scope when its theme or language changes.
class AppearanceChangeEvent : public QEvent {
public:
    AppearanceChangeEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();
};

// Holds the ambient theme and language of the views below it, like the application view of the
// workspace (application theme) or an account page (site theme). A change reaches every open
// view below it, floating windows parented here included.
class ThemeScope : public QWidget {
    Q_OBJECT
public:
    // A scope with its own theme; without localisations it takes those of the scope above.
    explicit ThemeScope(AppThemePtr theme, const AppLocalizations* localizations = nullptr,
                        QWidget* parent = nullptr);

    // The content fills the scope.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    AppThemePtr theme() const { return theme_; }
    const AppLocalizations* localizations() const { return localizations_; }

    void setTheme(AppThemePtr theme);
    void setLocalizations(const AppLocalizations& localizations);
    // Changes both and tells every view below once.
    void apply(AppThemePtr theme, const AppLocalizations* localizations);

    // The application view's rebuild: follows the controller's events, then builds the theme
    // from the dark-theme flag and the stored accent and takes the controller's language.
    void followApplication(AppControllerPort* controller, UserAppearancePort* user);
    void rebuildFromApplication();
    int rebuildCount() const { return rebuildCount_; }

    // The nearest scope at or above the widget, or none.
    static ThemeScope* of(const QWidget* widget);

signals:
    void appearanceChanged();

private:
    void broadcast();

    AppThemePtr theme_;
    const AppLocalizations* localizations_;
    QWidget* content_ = nullptr;
    QPointer<AppControllerPort> controller_;
    UserAppearancePort* user_ = nullptr;
    int rebuildCount_ = 0;
};

// The texts of the language of the nearest scope that has one; English outside any scope.
const AppLocalizations& appLocalizationsOf(const QWidget* widget);

}  // namespace zt
