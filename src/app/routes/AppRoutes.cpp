/*
 * Declares the application's route table and checks names against it. Each route pairs a path with
 * a builder, an optional condition and a redirect path. Sign-in, reset and registration redirect
 * away once signed in; the profile redirects to login when signed out. Account pages are marked
 * through showNoAccountService when the bundle has no account service.
 */
#include "app/routes/AppRoutes.h"

#include "pages/account/AccountLoginPage.h"
#include "pages/account/AccountProfilePage.h"
#include "pages/account/AccountRegisterPage.h"
#include "pages/account/AccountResetPasswordPage.h"
#include "pages/account/AccountUpdatePasswordPage.h"
#include "pages/onboarding/OnboardingAccountSelectionPage.h"
#include "pages/onboarding/OnboardingCreateAccountPage.h"

namespace zt {

bool isAppRoute(const QString& name) {
    using namespace AppRoutePaths;
    // Compares whole names, so a name carrying a query, such as "/account/login?x=1", is not
    // matched.
    for (const char* path : {home, login, resetPassword, updatePassword, registration, profile, accountSelection,
                             onboardingRegister})
        if (name == QLatin1String(path)) return true;
    return false;
}

namespace {

// An account page as the route makes it; without an account service it says so and offers
// nothing that would fail.
template <class Page>
QWidget* accountPage(const AccountServicesPtr& account, Page* page) {
    // A null bundle skips the mark; only a bundle whose accountService is empty marks the page.
    if (account && !account->accountService) page->showNoAccountService();
    return page;
}

}  // namespace

std::vector<RouteGuard> appRoutes(const AppRoutesDependencies& deps) {
    using namespace AppRoutePaths;
    const auto signedIn = deps.isSignedIn;
    // A missing isSignedIn counts as signed out, so login and registration are reachable and the
    // profile redirects to login.
    const std::function<bool()> signedOut = [signedIn] { return !(signedIn && signedIn()); };
    const std::function<bool()> isSignedIn = [signedIn] { return signedIn && signedIn(); };
    // Copied into the lambdas, so the table does not depend on deps living on.
    const auto home = deps.home;
    const AccountServicesPtr account = deps.account;
    return {
        {QLatin1String(AppRoutePaths::home), [home](const ResolvedRouteSettings&) { return home ? home() : nullptr; },
         {}, {}},
        {QLatin1String(login),
         [account](const ResolvedRouteSettings& settings) -> QWidget* {
             return accountPage(account, new AccountLoginPage(settings.arguments, account));
         },
         signedOut, QLatin1String(profile)},
        {QLatin1String(resetPassword), [account](const ResolvedRouteSettings&) -> QWidget* { return accountPage(account, new AccountResetPasswordPage(account)); },
         signedOut, QLatin1String(login)},
        {QLatin1String(updatePassword),
         [home, account](const ResolvedRouteSettings& settings) -> QWidget* {
             // Without any arguments, the route shows the home page instead of the update page.
             if (!settings.arguments) return home ? home() : nullptr;
             // A missing, null or invalid code becomes nullopt; otherwise it is passed on as text,
             // e.g. a query "?code=abc" gives "abc".
             const QVariant code = settings.arguments->value(QStringLiteral("code"));
             return accountPage(account, new AccountUpdatePasswordPage(code.isValid() && !code.isNull()
                                                                           ? std::optional(code.toString())
                                                                           : std::nullopt,
                                                                       account));
         },
         {}, {}},
        {QLatin1String(registration), [account](const ResolvedRouteSettings&) -> QWidget* { return accountPage(account, new AccountRegisterPage(account)); },
         signedOut, QLatin1String(login)},
        {QLatin1String(profile), [account](const ResolvedRouteSettings&) -> QWidget* { return accountPage(account, new AccountProfilePage(account)); },
         isSignedIn, QLatin1String(login)},
        {QLatin1String(accountSelection),
         [](const ResolvedRouteSettings&) -> QWidget* { return new OnboardingAccountSelectionPage(); }, {}, {}},
        {QLatin1String(onboardingRegister),
         [account](const ResolvedRouteSettings&) -> QWidget* { return accountPage(account, new OnboardingCreateAccountPage(account)); }, {}, {}},
    };
}

}  // namespace zt
