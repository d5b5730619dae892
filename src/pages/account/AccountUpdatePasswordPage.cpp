#include "pages/account/AccountUpdatePasswordPage.h"

namespace zt {

AccountUpdatePasswordPage::AccountUpdatePasswordPage(std::optional<QString> code, QWidget* parent)
    : SitePage(LocalizedText(TextId::updatePasswordTitle), parent), code_(std::move(code)) {}

}  // namespace zt
