#include "pages/account/AccountLoginPage.h"

namespace zt {

AccountLoginPage::AccountLoginPage(std::optional<QVariantMap> arguments, QWidget* parent)
    : SitePage(LocalizedText(TextId::signInTitle), parent), arguments_(std::move(arguments)) {}

}  // namespace zt
