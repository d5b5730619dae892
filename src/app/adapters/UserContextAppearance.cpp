/*
 * Reads and writes the colour scheme and the locale as fields of the repository's user context.
 * The adapter holds nothing but the repository reference.
 */
#include "app/adapters/UserContextAppearance.h"

#include "services/repository/RepositoryService.h"

namespace zt {

Color UserContextAppearance::colorScheme() const { return repository_.userContext().colorScheme; }

void UserContextAppearance::setColorScheme(const Color& color) { repository_.userContext().colorScheme = color; }

QString UserContextAppearance::locale() const { return repository_.userContext().locale; }

void UserContextAppearance::setLocale(const QString& languageCode) { repository_.userContext().locale = languageCode; }

}  // namespace zt
