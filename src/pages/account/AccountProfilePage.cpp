#include "pages/account/AccountProfilePage.h"

namespace zt {

AccountProfilePage::AccountProfilePage(QWidget* parent) : SitePage(LocalizedText(TextId::profile), parent) {}

}  // namespace zt
