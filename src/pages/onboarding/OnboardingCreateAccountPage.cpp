/*
 * Builds the account-creation page: the registration form from the given services, centred without
 * margins on the site background, under the create-account title.
 */
#include "pages/onboarding/OnboardingCreateAccountPage.h"

#include <QVBoxLayout>

#include "pages/account/AccountRegisterWidget.h"
#include "pages/account/SitePanel.h"

namespace zt {

OnboardingCreateAccountPage::OnboardingCreateAccountPage(AccountServicesPtr services, QWidget* parent)
    : SitePage(LocalizedText(TextId::createAccountTitle), parent) {
    form_ = new AccountRegisterWidget(std::move(services), true, [] {});
    auto* centre = new QWidget();
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_, 0, Qt::AlignCenter);
    setPageContent(new SitePageBackground(centre));
}

}  // namespace zt
