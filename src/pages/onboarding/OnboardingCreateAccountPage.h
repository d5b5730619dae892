#pragma once

#include "pages/account/AccountServices.h"
#include "pages/account/SitePage.h"

namespace zt {

class AccountRegisterWidget;

// The first-run page that creates an account: the registration form with the provider tiles.
// A completed registration leaves the page as it is.
class OnboardingCreateAccountPage : public SitePage {
    Q_OBJECT
public:
    explicit OnboardingCreateAccountPage(AccountServicesPtr services = nullptr, QWidget* parent = nullptr);

    AccountRegisterWidget* form() const { return form_; }

private:
    AccountRegisterWidget* form_;
};

}  // namespace zt
