#pragma once

#include "presentation/theming/ThemeColor.h"

#include <QString>

namespace zt {

// The appearance settings of the stored user context: its accent colour and language.
class UserAppearancePort {
public:
    virtual ~UserAppearancePort() = default;
    virtual Color colorScheme() const = 0;
    virtual void setColorScheme(const Color& color) = 0;
    virtual QString locale() const = 0;
    virtual void setLocale(const QString& languageCode) = 0;
};

}  // namespace zt
