#include "pages/onboarding/OnboardingAccountSelectionPage.h"

namespace zt {

OnboardingAccountSelectionPage::OnboardingAccountSelectionPage(QWidget* parent) : SitePage(LocalizedText(TextId::accountSelectionTitle), parent) {}

}  // namespace zt
