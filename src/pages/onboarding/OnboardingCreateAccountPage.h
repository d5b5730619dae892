#pragma once

#include "pages/account/SitePage.h"

namespace zt {

// The first-run page that creates an account.
class OnboardingCreateAccountPage : public SitePage {
    Q_OBJECT
public:
    explicit OnboardingCreateAccountPage(QWidget* parent = nullptr);
};

}  // namespace zt
