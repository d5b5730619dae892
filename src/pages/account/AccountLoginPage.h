#pragma once

#include <QVariantMap>
#include <optional>

#include "pages/account/AccountServices.h"
#include "pages/account/SitePage.h"

namespace zt {

class AccountLoginWidget;

// The sign-in page; given the route's arguments, when any. After a sign-in it follows
// "redirect" when that names a route of the application, else opens "/".
class AccountLoginPage : public SitePage {
    Q_OBJECT
public:
    explicit AccountLoginPage(std::optional<QVariantMap> arguments, AccountServicesPtr services = nullptr,
                              QWidget* parent = nullptr);

    const std::optional<QVariantMap>& arguments() const { return arguments_; }
    AccountLoginWidget* loginWidget() const { return login_; }

private:
    std::optional<QVariantMap> arguments_;
    AccountLoginWidget* login_;
};

}  // namespace zt
