#pragma once

#include "pages/account/SitePage.h"

namespace zt {

// The page that sends a password-reset mail.
class AccountResetPasswordPage : public SitePage {
    Q_OBJECT
public:
    explicit AccountResetPasswordPage(QWidget* parent = nullptr);
};

}  // namespace zt
