#pragma once

namespace zt {

class AppLocalizations;
class DialogHostPort;

// The texts of the active language for code outside views (services, commands, controllers):
// those of the scope around the application's root window. The English texts until the
// application view exists.
class i10nService {
public:
    explicit i10nService(const DialogHostPort& root) : root_(root) {}

    const AppLocalizations& localizations() const;

private:
    const DialogHostPort& root_;
};

}  // namespace zt
