/*
 * Looks the texts up afresh at each call, through the root window the port gives.
 */
#include "presentation/l10n/i10nService.h"

#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ThemeScope.h"

namespace zt {

const AppLocalizations& i10nService::localizations() const { return appLocalizationsOf(root_.rootWindow()); }

}  // namespace zt
