#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::AccountServiceTexts {

// Told by the account menu and pages when the installation has no account service.
inline constexpr ThreeLanguageText notConfigured{"No account service is configured",
                                                 "Aucun service de comptes n'est configuré",
                                                 "No hay ningún servicio de cuentas configurado"};

}  // namespace zt::AccountServiceTexts
