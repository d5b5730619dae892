#pragma once

#include "pages/account/SitePage.h"

namespace zt {

// The first-run choice between signing in and creating an account.
class OnboardingAccountSelectionPage : public SitePage {
    Q_OBJECT
public:
    explicit OnboardingAccountSelectionPage(QWidget* parent = nullptr);
};

}  // namespace zt
