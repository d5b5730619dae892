#include "pages/account/AccountResetPasswordPage.h"

namespace zt {

AccountResetPasswordPage::AccountResetPasswordPage(QWidget* parent) : SitePage(LocalizedText(TextId::resetPasswordTitle), parent) {}

}  // namespace zt
