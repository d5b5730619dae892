#include "pages/onboarding/OnboardingCreateAccountPage.h"

namespace zt {

OnboardingCreateAccountPage::OnboardingCreateAccountPage(QWidget* parent) : SitePage(LocalizedText(TextId::createAccountTitle), parent) {}

}  // namespace zt
