#include "presentation/theming/LocalizedText.h"

#include "presentation/theming/ThemeScope.h"

namespace zt {

QString LocalizedText::resolve(const QWidget* widget) const {
    return id_ ? appLocalizationsOf(widget).text(*id_) : text_;
}

}  // namespace zt
