#pragma once

#include "presentation/ports/AppControllerPort.h"
#include "presentation/ports/UserAppearancePort.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/theming/ThemeScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace zt::test {

// The application controller as the views see it: a language and the rebuild event.
class FakeAppController : public AppControllerPort {
public:
    QString currentLocale = QStringLiteral("en");
    int notifyCount = 0;

    QString locale() const override { return currentLocale; }
    void setLocale(const QString& locale) override { currentLocale = locale; }
    void notify() override {
        ++notifyCount;
        emit applicationEvent();
    }
};

// The appearance fields of a stored user context.
class FakeUserAppearance : public UserAppearancePort {
public:
    Color scheme = themeSchemeColor(ThemeScheme::purple);
    QString storedLocale = QStringLiteral("en");

    Color colorScheme() const override { return scheme; }
    void setColorScheme(const Color& color) override { scheme = color; }
    QString locale() const override { return storedLocale; }
    void setLocale(const QString& code) override { storedLocale = code; }
};

// Restores the application-wide dark-theme flag after a test.
struct DarkFlagGuard {
    bool saved = ThemeBuilder::isDarkTheme();
    ~DarkFlagGuard() { ThemeBuilder::setDarkTheme(saved); }
};

// A shown window whose content sits in a theme scope of the given look and language.
struct ScopedWindow {
    ScopedWindow(bool dark, const AppLocalizations& texts, ThemeScheme scheme = ThemeScheme::purple) {
        ThemeBuilder::setDarkTheme(dark);
        ThemeBuilder::build(themeSchemeColor(scheme));
        scope = new ThemeScope(ThemeBuilder::root(), &texts);
        scope->resize(400, 300);
    }
    ~ScopedWindow() {
        delete scope;
        // A dialog closed with the window resumes its waiting task on the next loop turn; the task
        // finishes here rather than stay suspended (and unfreed) once the test is over.
        QCoreApplication::sendPostedEvents();
    }
    void show() {
        scope->show();
        scope->activateWindow();
    }
    DarkFlagGuard guard;
    ThemeScope* scope;
};

// Folder where the view tests leave their screenshots for review.
inline QString screenshotFolder() {
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(path);
    return path;
}

}  // namespace zt::test
