#pragma once

#include "pages/account/SitePage.h"

namespace zt {

// The page that creates an account.
class AccountRegisterPage : public SitePage {
    Q_OBJECT
public:
    explicit AccountRegisterPage(QWidget* parent = nullptr);
};

}  // namespace zt
