#pragma once

#include "presentation/ports/UserAppearancePort.h"

namespace zt {

class RepositoryService;

// The appearance settings of the stored user context: its accent colour and its language.
class UserContextAppearance final : public UserAppearancePort {
public:
    explicit UserContextAppearance(RepositoryService& repository) : repository_(repository) {}

    Color colorScheme() const override;
    void setColorScheme(const Color& color) override;
    QString locale() const override;
    void setLocale(const QString& languageCode) override;

private:
    RepositoryService& repository_;
};

}  // namespace zt
