#pragma once

#include <optional>

#include "pages/account/SitePage.h"

namespace zt {

// The page that sets a new password; given the code of a password-reset link, when any.
class AccountUpdatePasswordPage : public SitePage {
    Q_OBJECT
public:
    explicit AccountUpdatePasswordPage(std::optional<QString> code, QWidget* parent = nullptr);

    const std::optional<QString>& code() const { return code_; }

private:
    std::optional<QString> code_;
};

}  // namespace zt
