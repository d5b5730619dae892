/*
 * Hosts the registration form on a page without provider tiles. After a successful registration,
 * the form's callback opens the sign-in route when openRoute is set.
 */
#include "pages/account/AccountRegisterPage.h"

#include "pages/account/AccountRegisterWidget.h"
#include "pages/account/SitePanel.h"

namespace zt {

AccountRegisterPage::AccountRegisterPage(AccountServicesPtr services, QWidget* parent)
    : SitePage(LocalizedText(TextId::registerTitle), parent) {
    if (!services) services = std::make_shared<AccountServices>();
    form_ = new AccountRegisterWidget(services, false, [services] {
        if (services->openRoute) services->openRoute(QStringLiteral("/account/login"));
    });
    setPageContent(new SiteFormLayout(form_, false));
}

}  // namespace zt
