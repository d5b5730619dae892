#pragma once

#include <functional>
#include <vector>

#include "app/routes/RouteGuard.h"
#include "pages/account/AccountServices.h"

namespace zt {

// The paths of the application frame.
namespace AppRoutePaths {
inline constexpr const char* home = "/";
inline constexpr const char* login = "/account/login";
inline constexpr const char* resetPassword = "/account/reset_password";
inline constexpr const char* updatePassword = "/account/update_password";
inline constexpr const char* registration = "/account/register";
inline constexpr const char* profile = "/account/profile";
inline constexpr const char* accountSelection = "/onboarding/account_selection";
inline constexpr const char* onboardingRegister = "/onboarding/register";
}  // namespace AppRoutePaths

struct AppRoutesDependencies {
    std::function<bool()> isSignedIn;
    // The workspace home (one page, kept for the whole run).
    std::function<QWidget*()> home;
    // What the account pages call; none: the pages do nothing.
    AccountServicesPtr account;
};

// The eight routes: the workspace home, the account pages (sign-in and registration while signed
// out, the profile while signed in) and the onboarding pages.
std::vector<RouteGuard> appRoutes(const AppRoutesDependencies& dependencies);
// Whether the name is one of these routes.
bool isAppRoute(const QString& name);

}  // namespace zt
