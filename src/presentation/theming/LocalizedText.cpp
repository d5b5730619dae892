/*
 * Consults the widget's localisations only for localised texts; plain text returns unchanged.
 */
#include "presentation/theming/LocalizedText.h"

#include "presentation/theming/ThemeScope.h"

namespace zt {

QString LocalizedText::resolve(const QWidget* widget) const {
    return id_ || forms_ ? resolve(appLocalizationsOf(widget)) : text_;
}

}  // namespace zt
