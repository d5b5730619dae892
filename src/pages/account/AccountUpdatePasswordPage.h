#pragma once

#include <optional>
#include <qcoro/qcorotask.h>

#include "pages/account/AccountServices.h"
#include "pages/account/SitePage.h"

namespace zt {

class ClickableItem;
class ExtendedTextField;
class TextView;

// The page that sets a new password; given the code of a password-reset link, when any. It
// first exchanges the code for a session: without a code, or when the exchange fails or leaves
// no one signed in, it gives way to "/". The fields show only once the session is there.
class AccountUpdatePasswordPage : public SitePage {
    Q_OBJECT
public:
    explicit AccountUpdatePasswordPage(std::optional<QString> code, AccountServicesPtr services = nullptr,
                                       QWidget* parent = nullptr);

    const std::optional<QString>& code() const { return code_; }
    bool isReady() const { return ready_; }
    QCoro::Task<void> onUpdatePassword();
    ExtendedTextField* firstField() const { return first_; }
    ExtendedTextField* secondField() const { return second_; }
    ClickableItem* changeButton() const { return change_; }
    TextView* notice() const { return notice_; }

private:
    QCoro::Task<void> initialize();

    std::optional<QString> code_;
    AccountServicesPtr services_;
    QString firstPassword_;
    QString secondPassword_;
    ExtendedTextField* first_;
    ExtendedTextField* second_;
    ClickableItem* change_;
    TextView* notice_;
    QWidget* form_;
    bool ready_ = false;
};

}  // namespace zt
