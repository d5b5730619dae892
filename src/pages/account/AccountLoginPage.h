#pragma once

#include <QVariantMap>
#include <optional>

#include "pages/account/SitePage.h"

namespace zt {

// The sign-in page; given the route's arguments, when any.
class AccountLoginPage : public SitePage {
    Q_OBJECT
public:
    explicit AccountLoginPage(std::optional<QVariantMap> arguments, QWidget* parent = nullptr);

    const std::optional<QVariantMap>& arguments() const { return arguments_; }

private:
    std::optional<QVariantMap> arguments_;
};

}  // namespace zt
