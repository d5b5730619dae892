#include "pages/account/AccountRegisterPage.h"

namespace zt {

AccountRegisterPage::AccountRegisterPage(QWidget* parent) : SitePage(LocalizedText(TextId::registerTitle), parent) {}

}  // namespace zt
