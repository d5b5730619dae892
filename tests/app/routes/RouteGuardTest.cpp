/*
 * Tests the application's route table, resolved through RouteGuardProcessor and driven through
 * AppNavigator. The fixture resolves names against a sign-in flag it flips between calls, and it
 * counts how often the home page is built. The tests check one-step guard redirects, the page type
 * each route builds, and how query strings merge with arguments. They also check percent-decoding
 * and its failures, and the navigator's push, pop and return-to-home stack.
 */
#include "app/routes/RouteGuard.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "app/routes/AppNavigator.h"
#include "app/routes/AppRoutes.h"
#include "pages/account/AccountLoginPage.h"
#include "pages/account/AccountProfilePage.h"
#include "pages/account/AccountRegisterPage.h"
#include "pages/account/AccountResetPasswordPage.h"
#include "pages/account/AccountUpdatePasswordPage.h"
#include "pages/onboarding/OnboardingAccountSelectionPage.h"
#include "pages/onboarding/OnboardingCreateAccountPage.h"
#include "support/AsyncTestSupport.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// The application's route table over a home page and a sign-in state the test sets.
struct RoutesFixture : ::testing::Test {
    // Read by the guard each time a route is resolved, so setting it between calls changes where
    // the next name leads.
    bool signedIn = false;
    // Counts calls of the home builder, so tests can tell when the home route was actually built.
    int homeBuilds = 0;
    std::unique_ptr<QWidget> home = std::make_unique<QWidget>();
    // appRoutes takes a sign-in predicate and a home-page builder; both lambdas capture the
    // fixture.
    RouteGuardProcessor processor{appRoutes({[this] { return signedIn; }, [this] {
                                                 ++homeBuilds;
                                                 return home.get();
                                             }})};

    // The page the route opens (owned by the test), or none.
    std::unique_ptr<QWidget> open(const QString& name, const QVariant& arguments = {}) {
        const auto route = processor.route({name, arguments});
        if (!route) return nullptr;
        QWidget* page = route->buildPage();
        // The home widget belongs to the fixture, so wrapping it in a unique_ptr would delete it
        // twice. A fresh empty widget goes back instead, keeping the result non-null.
        if (page == home.get()) return std::make_unique<QWidget>();  // stands for the home
        return std::unique_ptr<QWidget>(page);
    }
    // Returns the name of the route a name resolves to after guards, or "none" when nothing
    // matches.
    QString routeName(const QString& name) {
        const auto route = processor.route({name, {}});
        return route ? route->name : QStringLiteral("none");
    }
};

}  // namespace

TEST_F(RoutesFixture, GuardsRedirectOnceByTheSignInState) {
    struct Case {
        bool signedIn;
        const char* name;
        const char* routed;
    };
    // A name without its leading slash, or an unknown path under /account, matches no route at
    // all.
    const Case cases[] = {
        {false, "/account/login", "/account/login"},
        {true, "/account/login", "/account/profile"},
        {false, "/account/profile", "/account/login"},
        {true, "/account/profile", "/account/profile"},
        // One redirect: the login page's own condition is not asked again.
        {true, "/account/register", "/account/login"},
        {true, "/account/reset_password", "/account/login"},
        {false, "/account/register", "/account/register"},
        {true, "/onboarding/account_selection", "/onboarding/account_selection"},
        {false, "/onboarding/register", "/onboarding/register"},
        {true, "/", "/"},
        {false, "/account/unknown", "none"},
        {false, "account/login", "none"},
    };
    for (const Case& c : cases) {
        // Must be set before resolving, because the guard reads the flag at route time and not
        // when the table was built.
        signedIn = c.signedIn;
        EXPECT_EQ(routeName(QLatin1String(c.name)), QLatin1String(c.routed)) << c.name << " signed in " << c.signedIn;
    }
}

TEST_F(RoutesFixture, EachRouteBuildsItsPage) {
    signedIn = true;
    // Signed in, asking for the login page builds the profile page, as the guard redirect above
    // implies.
    EXPECT_TRUE(dynamic_cast<AccountProfilePage*>(open(QStringLiteral("/account/login")).get()));
    EXPECT_TRUE(dynamic_cast<AccountLoginPage*>(open(QStringLiteral("/account/register")).get()));
    signedIn = false;
    EXPECT_TRUE(dynamic_cast<AccountLoginPage*>(open(QStringLiteral("/account/profile")).get()));
    EXPECT_TRUE(dynamic_cast<AccountRegisterPage*>(open(QStringLiteral("/account/register")).get()));
    EXPECT_TRUE(dynamic_cast<AccountResetPasswordPage*>(open(QStringLiteral("/account/reset_password")).get()));
    EXPECT_TRUE(dynamic_cast<OnboardingAccountSelectionPage*>(open(QStringLiteral("/onboarding/account_selection")).get()));
    EXPECT_TRUE(dynamic_cast<OnboardingCreateAccountPage*>(open(QStringLiteral("/onboarding/register")).get()));
    // The home builder has not run yet, although six other routes were built, so pages are built
    // only when their own route is opened.
    EXPECT_EQ(homeBuilds, 0);
    open(QStringLiteral("/"));
    EXPECT_EQ(homeBuilds, 1);
    EXPECT_EQ(open(QStringLiteral("/nowhere")), nullptr);
    // A route request with no name resolves to nothing.
    EXPECT_FALSE(processor.route({std::nullopt, {}}));
}

TEST_F(RoutesFixture, TheUpdatePasswordPageTakesTheCodeAndWithoutArgumentsIsTheHome) {
    auto page = open(QStringLiteral("/account/update_password?code=abc"));
    auto* update = dynamic_cast<AccountUpdatePasswordPage*>(page.get());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->code(), QStringLiteral("abc"));

    // A reset code may hold "=": the value is all after the first one.
    page = open(QStringLiteral("/account/update_password?code=ab=cd%3D"));
    ASSERT_TRUE(dynamic_cast<AccountUpdatePasswordPage*>(page.get()));
    // "%3D" decodes to "=" and only the first "=" splits key from value, so the code becomes
    // "ab=cd=".
    EXPECT_EQ(dynamic_cast<AccountUpdatePasswordPage*>(page.get())->code(), QStringLiteral("ab=cd="));

    // Arguments without a code: the page without one.
    page = open(QStringLiteral("/account/update_password"), QVariantMap{{"other", 1}});
    ASSERT_TRUE(dynamic_cast<AccountUpdatePasswordPage*>(page.get()));
    EXPECT_EQ(dynamic_cast<AccountUpdatePasswordPage*>(page.get())->code(), std::nullopt);

    EXPECT_EQ(homeBuilds, 0);
    // With no arguments at all, the update-password route builds the home page; the counter moves
    // from 0 to 1.
    page = open(QStringLiteral("/account/update_password"));
    EXPECT_FALSE(dynamic_cast<AccountUpdatePasswordPage*>(page.get()));
    EXPECT_EQ(homeBuilds, 1);
}

TEST_F(RoutesFixture, TheQueryReplacesArgumentsOfTheSameKey) {
    auto page = open(QStringLiteral("/account/login?x=1"), QVariantMap{{"x", 2}, {"y", 3}});
    auto* login = dynamic_cast<AccountLoginPage*>(page.get());
    ASSERT_TRUE(login);
    ASSERT_TRUE(login->arguments());
    // The query's x, as the string "1", replaces the integer argument 2, while y from the
    // arguments survives.
    EXPECT_EQ(*login->arguments(), (QVariantMap{{"x", QStringLiteral("1")}, {"y", 3}}));

    page = open(QStringLiteral("/account/login"));
    // With neither a query nor arguments, the page gets no argument map at all rather than an
    // empty one.
    EXPECT_EQ(dynamic_cast<AccountLoginPage*>(page.get())->arguments(), std::nullopt);
}

TEST(RouteSettings, AreRebuiltFromTheNameAndTheArguments) {
    struct Case {
        const char* name;
        QVariant arguments;
        const char* rebuiltName;
        std::optional<QVariantMap> rebuiltArguments;
    };
    // Non-map arguments are dropped, a QVariantHash merges like a map, and "?" with nothing or
    // without "=" yields no map. In "/a?b?k=v" the name ends at the first "?" while the pairs come
    // from after the last one.
    const Case cases[] = {
        {"/a", {}, "/a", std::nullopt},
        {"/a", QStringLiteral("not a map"), "/a", std::nullopt},
        {"/a", QVariantMap{}, "/a", QVariantMap{}},
        {"/a?k=v", QStringLiteral("not a map"), "/a", QVariantMap{{"k", "v"}}},
        {"/a?k=v", QVariantHash{{"j", 1}}, "/a", QVariantMap{{"j", 1}, {"k", "v"}}},
        {"/a?", {}, "/a", std::nullopt},
        {"/a?noequals", {}, "/a", std::nullopt},
        {"/a?b?k=v", {}, "/a", QVariantMap{{"k", "v"}}},
    };
    for (const Case& c : cases) {
        const ResolvedRouteSettings rebuilt = RouteGuardProcessor::rebuildRouteSettings({QLatin1String(c.name), c.arguments});
        EXPECT_EQ(rebuilt.name, QLatin1String(c.rebuiltName)) << c.name;
        EXPECT_EQ(rebuilt.arguments, c.rebuiltArguments) << c.name;
    }
    // A missing name stays missing, whatever arguments come with it.
    EXPECT_EQ(RouteGuardProcessor::rebuildRouteSettings({std::nullopt, QVariantMap{{"k", 1}}}).name, std::nullopt);
}

TEST(RouteQuery, PiecesParseAsDecodeUriComponentDoes) {
    // Pieces split on "&". A piece without "=" is skipped, "+" stays literal, an empty key or
    // value is kept, and unescaped non-ASCII text passes through.
    const QVariantMap parsed = RouteGuardProcessor::parseQueryParameters(
        QStringLiteral("/p?a=b=c&skipped&plus=1+2&space=a%20b&euro=%E2%82%AC&empty=&=nokey&raw=caf\u00e9"));
    EXPECT_EQ(parsed, (QVariantMap{{"a", "b=c"},
                                   {"plus", "1+2"},
                                   {"space", "a b"},
                                   {"euro", QString::fromUtf8("\u20ac")},
                                   {"empty", ""},
                                   {"", "nokey"},
                                   {"raw", QString::fromUtf8("caf\u00e9")}}));
    EXPECT_TRUE(RouteGuardProcessor::parseQueryParameters(QStringLiteral("/p")).isEmpty());
    // Reserved characters decode too, and letter case of the escape does not matter.
    EXPECT_EQ(RouteGuardProcessor::decodeUriComponent(QStringLiteral("%2f%3F%26%25")), QStringLiteral("/?&%"));
    // Each of these throws MalformedRouteError: a truncated escape, non-hex digits, and escaped
    // bytes that are not valid UTF-8.
    for (const char* bad : {"%", "%4", "%zz", "%E2%82", "%C3", "%FF", "%ED%A0%80", "%C0%AF"})
        EXPECT_THROW(RouteGuardProcessor::decodeUriComponent(QLatin1String(bad)), MalformedRouteError) << bad;
}

TEST(AppNavigatorTest, PushesPagesPopsThemAndComesBackToTheHome) {
    bool signedIn = false;
    QWidget* home = new QWidget();
    AppNavigator navigator;
    navigator.setRouteProcessor(std::make_shared<RouteGuardProcessor>(
        appRoutes({[&] { return signedIn; }, [&] { return home; }})));
    ASSERT_TRUE(navigator.pushNamed(QStringLiteral("/")));
    // An unknown name and a query that fails to decode both make pushNamed return false and leave
    // the stack as it was.
    EXPECT_FALSE(navigator.pushNamed(QStringLiteral("/nowhere")));
    EXPECT_FALSE(navigator.pushNamed(QStringLiteral("/account/login?code=%zz")));
    EXPECT_EQ(navigator.routeNames(), QStringList{"/"});

    ASSERT_TRUE(navigator.pushNamed(QStringLiteral("/account/profile")));
    ASSERT_TRUE(navigator.pushNamed(QStringLiteral("/account/register")));
    // The stack records the guarded name, so profile opened while signed out appears as the login
    // route.
    EXPECT_EQ(navigator.routeNames(), (QStringList{"/", "/account/login", "/account/register"}));
    auto* page = qobject_cast<SitePage*>(navigator.currentWidget());
    ASSERT_TRUE(page);
    // The page's back signal pops the top page, returning to the login route beneath it.
    emit page->backRequested();
    EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/account/login"));

    // The home route brings the stack back to the one home.
    ASSERT_TRUE(navigator.pushNamed(QStringLiteral("/account/update_password")));
    EXPECT_EQ(navigator.routeNames(), QStringList{"/"});
    EXPECT_EQ(navigator.currentWidget(), home);
    // Popping the last remaining entry leaves it in place, so the count stays at one.
    navigator.pop();
    EXPECT_EQ(navigator.count(), 1);
}
