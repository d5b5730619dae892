#pragma once

#include "pages/account/SitePage.h"

namespace zt {

// The signed-in user's profile.
class AccountProfilePage : public SitePage {
    Q_OBJECT
public:
    explicit AccountProfilePage(QWidget* parent = nullptr);
};

}  // namespace zt
