#pragma once

#include <qcoro/qcorotask.h>

#include "pages/account/AccountServices.h"
#include "pages/account/SitePage.h"

namespace zt {

class ClickableItem;
class ExtendedTextField;
class TextView;

// The page that asks for a password-reset e-mail; then it opens the sign-in route.
class AccountResetPasswordPage : public SitePage {
    Q_OBJECT
public:
    explicit AccountResetPasswordPage(AccountServicesPtr services = nullptr, QWidget* parent = nullptr);

    QCoro::Task<void> onResetPassword();
    ExtendedTextField* emailField() const { return email_; }
    ClickableItem* recoverButton() const { return recover_; }
    TextView* notice() const { return notice_; }

private:
    AccountServicesPtr services_;
    QString committedEmail_;
    ExtendedTextField* email_;
    ClickableItem* recover_;
    TextView* notice_;
};

}  // namespace zt
