#pragma once

#include "pages/account/AccountServices.h"
#include "pages/account/SitePage.h"

namespace zt {

class AccountRegisterWidget;

// The registration page; a registration opens the sign-in route.
class AccountRegisterPage : public SitePage {
    Q_OBJECT
public:
    explicit AccountRegisterPage(AccountServicesPtr services = nullptr, QWidget* parent = nullptr);

    AccountRegisterWidget* form() const { return form_; }

private:
    AccountRegisterWidget* form_;
};

}  // namespace zt
