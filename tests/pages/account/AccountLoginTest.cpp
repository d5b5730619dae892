/*
 * Widget tests for the site frame and the account pages: sign-in, registration, password reset and
 * update, and onboarding. RecordingAccount stands in for the account services and logs each hook
 * the pages call as a string in `calls`, so a test can assert the exact order of steps after a
 * success or a refusal. Each fixture builds a page inside a fresh ScopedWindow, types into its
 * inner line edits, clicks at widget centres and pumps the event loop so the pages' coroutines
 * finish before checking. Several tests also check layout, such as text drawn whole and no
 * overlapping pieces, and save screenshots for each theme and language.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QFuture>
#include <QPromise>
#include <qcoro/qcorofuture.h>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/result/ServerException.h"
#include "pages/account/AccountLink.h"
#include "pages/account/AccountLoginPage.h"
#include "pages/account/AccountLoginWidget.h"
#include "pages/account/AccountRegisterPage.h"
#include "pages/account/AccountResetPasswordPage.h"
#include "pages/account/AccountUpdatePasswordPage.h"
#include "pages/account/AccountRegisterWidget.h"
#include "pages/account/SigninButton.h"
#include "pages/account/SitePanel.h"
#include "pages/onboarding/OnboardingAccountSelectionPage.h"
#include "pages/onboarding/OnboardingCreateAccountPage.h"
#include "pages/onboarding/SelectableWidget.h"
#include "presentation/PresentationFakes.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/widgets/Divider.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

using namespace zt;
using namespace zt::test;

namespace {

// The account pages' peers, recording what the pages ask of them. A password sign-in signs the
// user in unless a refusal is set, which it raises as the authentication service does.
struct RecordingAccount {
    // Each hook appends one entry as it runs. Tests compare the whole list, so both order and
    // count matter.
    QStringList calls;
    // When set, each sign-in, sign-up or reset hook that checks it throws a ServerException
    // carrying this exact text.
    std::optional<QString> refusal;
    // This is what the userId hook returns. It is empty until a password sign-in succeeds or a
    // code exchange sets it.
    std::optional<QString> signedInUser;
    // A successful password sign-in copies this into signedInUser, which is why the analytics
    // entry reads "analytics user-1".
    QString signInAs = QStringLiteral("user-1");
    QString typedEmail, typedPassword;
    std::optional<AuthenticationProvider> provider;
    // Pages reach this stream through the authEvents pointer, and tests post connected or
    // disconnected events into it.
    BroadcastStream<AuthEvent> events;
    // The isKnownRoute hook answers from this list. The redirect test relies on "/account/profile"
    // being listed and "/nowhere" not.
    QStringList knownRoutes{QStringLiteral("/"), QStringLiteral("/account/profile")};

    // Each call builds a new services object whose hooks capture this pointer. Pages given these
    // services must therefore be gone before this RecordingAccount is.
    AccountServicesPtr services() {
        auto s = std::make_shared<AccountServices>();
        s->connectWithPassword = [this](QString email, QString password) -> QCoro::Task<void> {
            // The typed email and password are stored before the refusal check, so a refused
            // attempt still shows what the page sent.
            typedEmail = email;
            typedPassword = password;
            if (refusal) throw ServerException(*refusal);
            signedInUser = signInAs;
            co_return;
        };
        s->connectWithSocial = [this](AuthenticationProvider p) -> QCoro::Task<void> {
            provider = p;
            calls << QStringLiteral("browser");
            co_return;
        };
        s->authEvents = &events;
        s->userId = [this] { return signedInUser; };
        s->setAnalyticsUserId = [this](QString id) { calls << QStringLiteral("analytics ") + id; };
        s->onUserLogin = [this](QString method) -> QCoro::Task<void> {
            calls << QStringLiteral("app_user_login ") + method;
            co_return;
        };
        s->closeAccountPages = [this] { calls << QStringLiteral("close"); };
        s->notify = [this] { calls << QStringLiteral("notify"); };
        s->openRoute = [this](QString route) { calls << QStringLiteral("open ") + route; };
        s->isKnownRoute = [this](QString route) { return knownRoutes.contains(route); };
        return s;
    }
};

// Grabbed images are compared pixel for pixel, so two panels look alike only if every pixel
// matches.
QImage siteLoginGrab(QWidget* widget) { return widget->grab().toImage(); }

// A left click at the widget's centre, as a user would make it.
void clickSiteWidget(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

}  // namespace

TEST(SitePageFrame, SiteAndAuthPanelsLookAlikeAndBasicDiffers) {
    ScopedWindow window(true, AppLocalizations::english());
    auto grabPanel = [](SitePanelStyle style) {
        // Panels of each style are built the same way at the same size, so any difference in the
        // grabs comes from the style alone.
        SitePanel panel(new QWidget(), style);
        panel.resize(160, 120);
        return siteLoginGrab(&panel);
    };
    EXPECT_EQ(grabPanel(SitePanelStyle::site), grabPanel(SitePanelStyle::auth));
    EXPECT_NE(grabPanel(SitePanelStyle::site), grabPanel(SitePanelStyle::basic));
    // The string form of a style is the type name and the value joined by a dot.
    EXPECT_EQ(toString(SitePanelStyle::auth), QStringLiteral("SitePanelStyle.auth"));
}

TEST(SitePageFrame, APanelKeepsTheVioletAccentWhateverSurroundsIt) {
    // A green scheme surrounds the panel, so a panel that took its accent from the window would
    // not show violet.
    ScopedWindow window(false, AppLocalizations::english(), ThemeScheme::green);
    auto* inside = new QWidget();
    auto* panel = new SitePanel(inside, SitePanelStyle::site);
    window.scope->setContent(panel);
    // The expected violet comes from building a dark theme from SitePanel's seed colour rather
    // than from a literal.
    const Color violet =
        ThemeBuilder::buildDarkTheme(colorFromArgb(SitePanel::seedColor))->panels->accent().backgroundColor;
    EXPECT_EQ(ApplicationTheme::panelOf(inside, PanelThemeLevel::accent).backgroundColor, violet);
    EXPECT_NE(ApplicationTheme::panelOrLevel(window.scope, PanelThemeLevel::accent).backgroundColor, violet);
}

TEST(SitePageFrame, ThePresentationIsBlankForItsFirstFrameAndGlowsFromTheNext) {
    PresentationWidget presentation;
    presentation.resize(300, 200);
    // This grab happens before any event processing, while the presentation must still be blank
    // with no SitePanel child.
    const QImage first = siteLoginGrab(&presentation);
    EXPECT_FALSE(presentation.glowsShown());
    EXPECT_FALSE(presentation.findChild<SitePanel*>());
    // One pass of the event loop is enough for the glows to appear, as a basic-style SitePanel.
    QCoreApplication::processEvents();
    ASSERT_TRUE(presentation.glowsShown());
    auto* glows = presentation.findChild<SitePanel*>();
    ASSERT_TRUE(glows);
    EXPECT_EQ(glows->style(), SitePanelStyle::basic);
    // Activating the layout gives the new glow panel its geometry before the second grab. Without
    // it the grab could still match the first one.
    presentation.layout()->activate();
    EXPECT_NE(siteLoginGrab(&presentation), first);
}

TEST(SitePageFrame, AnEmptyContentStillShowsTheBreadcrumbOnTheNearBlackBackground) {
    ScopedWindow window(false, AppLocalizations::english());
    auto* page = new SitePage(LocalizedText(TextId::signInTitle));
    auto* bar = new QWidget();
    bar->setFixedHeight(24);
    page->setNavigationBar(bar);
    page->setPageContent(new QWidget());
    window.scope->setContent(page);
    window.scope->resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    EXPECT_TRUE(bar->isVisible());
    const QImage image = siteLoginGrab(page);
    // A pixel five rows above the bottom centre lies outside the 24-pixel bar and must show the
    // site page background colour.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 5), SitePageTheme::backgroundColor());
}

class AccountLoginPageTest : public ::testing::Test {
protected:
    // Each call replaces the window, which destroys the previous page, so a test can open several
    // pages in a loop. `arguments` carries route arguments such as "redirect". `login` is read
    // only once the window is exposed.
    void open(std::optional<QVariantMap> arguments, const AppLocalizations& texts = AppLocalizations::english()) {
        window = std::make_unique<ScopedWindow>(true, texts);
        page = new AccountLoginPage(std::move(arguments), account.services());
        window->scope->setContent(page);
        window->scope->resize(760, 720);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->scope));
        login = page->loginWidget();
    }
    // Keys go to the QLineEdit inside the ExtendedTextField, and it is given focus first so that
    // keyClicks lands there. Typed text is appended to whatever the edit already holds.
    void typeInto(ExtendedTextField* field, const QString& text) {
        QWidget* edit = field->findChild<QLineEdit*>();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void pressSignIn() {
        clickSiteWidget(login->signInButton());
        // A zero wait plus processEvents lets the sign-in coroutine and its queued continuations
        // run before the test checks anything.
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }

    // Declared first, so it is destroyed last, after the window and the page whose service hooks
    // point into it.
    RecordingAccount account;
    std::unique_ptr<ScopedWindow> window;
    AccountLoginPage* page = nullptr;
    AccountLoginWidget* login = nullptr;
};

TEST_F(AccountLoginPageTest, ARefusalShowsTheBackendMessageAsPlainTextAndKeepsTheTexts) {
    open(std::nullopt);
    // The refusal contains markup, and the notice must show it literally, tags included.
    account.refusal = QStringLiteral("<b>Invalid login credentials</b>");
    typeInto(login->emailField(), QStringLiteral("a@b.c"));
    typeInto(login->passwordField(), QStringLiteral("secret"));
    pressSignIn();
    ASSERT_TRUE(login->notice()->isVisible());
    EXPECT_EQ(login->notice()->text(), QStringLiteral("<b>Invalid login credentials</b>"));
    EXPECT_EQ(login->emailField()->text(), QStringLiteral("a@b.c"));
    EXPECT_EQ(login->passwordField()->text(), QStringLiteral("secret"));
    // A refused sign-in runs none of the steps that follow a sign-in, so nothing is recorded.
    EXPECT_TRUE(account.calls.isEmpty()) << account.calls.join(", ").toStdString();
}

TEST_F(AccountLoginPageTest, TypingThePasswordAndPressingSignInCommitsIt) {
    open(std::nullopt);
    typeInto(login->emailField(), QStringLiteral("a@b.c"));
    typeInto(login->passwordField(), QStringLiteral("secret"));
    // No Enter: the press takes the focus from the field, which commits its text.
    pressSignIn();
    EXPECT_EQ(account.typedEmail, QStringLiteral("a@b.c"));
    EXPECT_EQ(account.typedPassword, QStringLiteral("secret"));
}

TEST_F(AccountLoginPageTest, ASuccessRunsTheConnectedStepsAndFollowsOnlyAKnownRedirect) {
    const struct {
        const char* redirect;
        const char* opened;
    } cases[] = {{"/account/profile", "open /account/profile"}, {"/nowhere", "open /"}, {nullptr, "open /"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirect ? c.redirect : "none");
        account.calls.clear();
        // The user is signed out before each case, since the previous case's sign-in set
        // signedInUser.
        account.signedInUser.reset();
        open(c.redirect ? std::optional(QVariantMap{{QStringLiteral("redirect"), QString::fromLatin1(c.redirect)}})
                        : std::nullopt);
        // The fields stay empty here, and the recording sign-in still succeeds because it ignores
        // what was typed.
        pressSignIn();
        // The expected order is: analytics with the user id, close the account pages, the login
        // event with method "password", open the route, then notify.
        EXPECT_EQ(account.calls, QStringList({QStringLiteral("analytics user-1"), QStringLiteral("close"),
                                              QStringLiteral("app_user_login password"),
                                              QString::fromLatin1(c.opened), QStringLiteral("notify")}));
        EXPECT_FALSE(login->notice()->isVisible());
    }
}

TEST_F(AccountLoginPageTest, AnAbsorbedFailureLeavingNoOneSignedInRunsNoStep) {
    open(std::nullopt);
    // The page is opened first, so the overriding hook below applies only to the separately built
    // form.
    account.signInAs.clear();
    // A copy of the services, so replacing connectWithPassword does not touch the hooks the open
    // page uses.
    auto services = std::make_shared<AccountServices>(*account.services());
    // This sign-in returns without error but sets no user, so userId stays empty and the form must
    // run no follow-up step.
    services->connectWithPassword = [](QString, QString) -> QCoro::Task<void> { co_return; };
    AccountLoginWidget form(services, {}, true);
    // onConnectWithPassword is awaited directly, which bypasses the button and the event loop.
    QCoro::waitFor(form.onConnectWithPassword());
    EXPECT_TRUE(account.calls.isEmpty());
}

TEST_F(AccountLoginPageTest, AProviderTileRunsNoStepBeforeTheConnectedEvent) {
    open(std::nullopt);
    ASSERT_EQ(login->providerButtons().size(), 4);
    // The first tile is Google, as the tile-order test pins down. Clicking it only starts the
    // browser sign-in.
    clickSiteWidget(login->providerButtons().at(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(account.provider, AuthenticationProvider::google);
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("browser")}));
    // A disconnection is not the session arriving.
    account.events.post(AuthEvent{AuthEventType::disconnected});
    QCoreApplication::processEvents();
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("browser")}));
    account.events.post(AuthEvent{AuthEventType::connected});
    // The connected event is handled asynchronously, so the test waits until at least one more
    // call is recorded.
    QTRY_VERIFY(account.calls.size() > 1);
    QCoreApplication::processEvents();
    // No user id was read for analytics: the provider's session had not set one.
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("browser"), QStringLiteral("close"),
                                          QStringLiteral("app_user_login google"), QStringLiteral("open /"),
                                          QStringLiteral("notify")}));
}

TEST(AccountLoginWidget, WithoutTheFormOnlyTheFourProviderTilesShow) {
    ScopedWindow window(true, AppLocalizations::english());
    // Null services and false leave out the password form, so only the provider tiles are built.
    auto* form = new AccountLoginWidget(nullptr, {}, false);
    window.scope->setContent(form);
    window.show();
    EXPECT_EQ(form->providerButtons().size(), 4);
    EXPECT_FALSE(form->emailField());
    EXPECT_FALSE(form->signInButton());
    EXPECT_TRUE(form->findChildren<ExtendedTextField*>().isEmpty());
    EXPECT_TRUE(form->findChildren<AccountLink*>().isEmpty());
    const AuthenticationProvider order[] = {AuthenticationProvider::google, AuthenticationProvider::facebook,
                                            AuthenticationProvider::discord, AuthenticationProvider::linkedin};
    // The tiles appear in a fixed order: Google, Facebook, Discord, LinkedIn.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form->providerButtons().at(i)->provider(), order[i]);
    // An Apple button has no provider text.
    EXPECT_TRUE(SigninButton({}, AuthenticationProvider::apple).providerText().isEmpty());
}

TEST_F(AccountLoginPageTest, TheLinksOpenResetAndRegistration) {
    open(std::nullopt);
    // Both links go through the openRoute hook, one after the other.
    clickSiteWidget(login->resetPasswordLink());
    clickSiteWidget(login->registerLink());
    EXPECT_EQ(account.calls,
              QStringList({QStringLiteral("open /account/reset_password"), QStringLiteral("open /account/register")}));
}

// Covers both themes and two languages. In each, visible texts must be at least as tall as their
// height for their width, links at least as wide as their size hint, and a screenshot is saved
// under the theme and language code.
TEST_F(AccountLoginPageTest, ScreenshotsShowEveryTextWhole) {
    for (const bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            open(std::nullopt, *texts);
            // The theme is switched after the page is built, and the short wait lets it lay out
            // again under the new theme.
            ThemeBuilder::setDarkTheme(dark);
            QTest::qWait(20);
            for (TextView* text : page->findChildren<TextView*>()) {
                if (!text->isVisible()) continue;
                EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
            }
            for (AccountLink* link : page->findChildren<AccountLink*>())
                EXPECT_GE(link->width(), link->sizeHint().width()) << link->text().toStdString();
            window->scope->grab().save(screenshotFolder() + QStringLiteral("/account_login_%1_%2.png")
                                                                 .arg(dark ? "dark" : "light", texts->languageCode()));
        }
    }
}

// The fixture reuses the login fixture's account and window. openRegister adds the sign-up and
// registration-event hooks before the page is built.
class AccountRegisterPageTest : public AccountLoginPageTest {
protected:
    void openRegister(const AppLocalizations& texts = AppLocalizations::english()) {
        window = std::make_unique<ScopedWindow>(true, texts);
        services = account.services();
        // The services pointer points to const, so the extra hooks are set through a const_cast
        // before any page holds the services.
        auto* s = const_cast<AccountServices*>(services.get());
        s->signUp = [this](QString email, QString password) -> QCoro::Task<void> {
            account.typedEmail = email;
            account.typedPassword = password;
            if (account.refusal) throw ServerException(*account.refusal);
            co_return;
        };
        s->onUserRegistration = [this]() -> QCoro::Task<void> {
            account.calls << QStringLiteral("app_user_registration");
            co_return;
        };
        registerPage = new AccountRegisterPage(services);
        window->scope->setContent(registerPage);
        window->scope->resize(760, 720);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->scope));
        form = registerPage->form();
    }
    void pressCreate() {
        // Only the event loop is pumped, which is enough for the recording sign-up hooks to finish
        // before the checks.
        clickSiteWidget(form->createButton());
        QCoreApplication::processEvents();
    }

    AccountServicesPtr services;
    AccountRegisterPage* registerPage = nullptr;
    AccountRegisterWidget* form = nullptr;
};

TEST_F(AccountRegisterPageTest, TheSwitchGatesCreateAccount) {
    openRegister();
    EXPECT_FALSE(form->providers());
    // Pressing create before the terms are accepted calls no hook.
    pressCreate();
    EXPECT_TRUE(account.calls.isEmpty());
    clickSiteWidget(form->termsSwitch());
    ASSERT_TRUE(form->termsAccepted());
    typeInto(form->emailField(), QStringLiteral("new@b.c"));
    typeInto(form->passwordField(), QStringLiteral("pw1234"));
    pressCreate();
    EXPECT_EQ(account.typedEmail, QStringLiteral("new@b.c"));
    EXPECT_EQ(account.typedPassword, QStringLiteral("pw1234"));
    // After a sign-up succeeds, the page opens the login route first and then sends the
    // registration event.
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("open /account/login"), QStringLiteral("app_user_registration")}));
    account.calls.clear();
    // Switching the terms off again blocks create once more.
    clickSiteWidget(form->termsSwitch());
    pressCreate();
    EXPECT_TRUE(account.calls.isEmpty());
}

TEST_F(AccountRegisterPageTest, ARefusalIsShownAndTheRegistrationEventStillGoesOut) {
    openRegister();
    account.refusal = QStringLiteral("<i>User already registered</i>");
    clickSiteWidget(form->termsSwitch());
    pressCreate();
    EXPECT_EQ(form->notice()->text(), QStringLiteral("<i>User already registered</i>"));
    // The registration event goes out even though signUp threw, but no route is opened.
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("app_user_registration")}));
}

TEST_F(AccountRegisterPageTest, ScreenshotsShowEveryTextWhole) {
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
        openRegister(*texts);
        QTest::qWait(20);
        for (TextView* text : registerPage->findChildren<TextView*>()) {
            if (!text->isVisible()) continue;
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
        }
        window->scope->grab().save(screenshotFolder() +
                                   QStringLiteral("/account_register_%1.png").arg(texts->languageCode()));
    }
}

TEST_F(AccountRegisterPageTest, TheOnboardingFormShowsProviderTilesAndOrAboveTheFields) {
    window = std::make_unique<ScopedWindow>(true, AppLocalizations::french());
    auto* onboarding = new OnboardingCreateAccountPage(account.services());
    window->scope->setContent(onboarding);
    window->scope->resize(900, 860);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->scope));
    AccountRegisterWidget* onboardingForm = onboarding->form();
    ASSERT_TRUE(onboardingForm->providers());
    EXPECT_EQ(onboardingForm->providers()->providerButtons().size(), 4);
    // The bottom edge of the tile block, in form coordinates, must be above the top of the email
    // field.
    const int tilesBottom =
        onboardingForm->providers()->mapTo(onboardingForm, QPoint(0, onboardingForm->providers()->height())).y();
    EXPECT_LT(tilesBottom, onboardingForm->emailField()->mapTo(onboardingForm, QPoint()).y());
    for (TextView* text : onboarding->findChildren<TextView*>()) {
        if (text->isVisible()) {
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
        }
    }
    window->scope->grab().save(screenshotFolder() + QStringLiteral("/onboarding_register_fr.png"));
}

TEST(OnboardingAccountSelection, TheTwoCardsToggleIndependently) {
    ScopedWindow window(true, AppLocalizations::french());
    auto* page = new OnboardingAccountSelectionPage();
    window.scope->setContent(page);
    window.scope->resize(600, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    SelectableWidget* create = page->createCard();
    SelectableWidget* existing = page->existingCard();
    EXPECT_EQ(create->title(), QStringLiteral("Create a new account"));
    const QImage before = siteLoginGrab(create);
    clickSiteWidget(create);
    EXPECT_TRUE(create->isSelected());
    EXPECT_FALSE(existing->isSelected());
    // The border turns purple.
    EXPECT_EQ(siteLoginGrab(create).pixelColor(SelectableWidget::cardWidth / 2, 3), QColor(0xFF6E62E5));
    window.scope->grab().save(screenshotFolder() + QStringLiteral("/onboarding_selection_fr.png"));
    clickSiteWidget(create);
    EXPECT_FALSE(create->isSelected());
    // A second click deselects the card and brings back the exact pixels it had before.
    EXPECT_EQ(siteLoginGrab(create), before);
}

class AccountPasswordPagesTest : public AccountLoginPageTest {
protected:
    // A copy of the base services with hooks added for reset, code exchange, password update and
    // route replacement. isSignedIn reads the same signedInUser that the exchange sets.
    AccountServicesPtr recoveryServices() {
        auto s = std::make_shared<AccountServices>(*account.services());
        s->resetPasswordForEmail = [this](QString email) -> QCoro::Task<void> {
            account.calls << QStringLiteral("reset ") + email;
            if (account.refusal) throw ServerException(*account.refusal);
            co_return;
        };
        s->onUserResetPassword = [this]() -> QCoro::Task<void> {
            account.calls << QStringLiteral("app_user_reset_password");
            co_return;
        };
        s->exchangeCodeForSession = [this](QString code) -> QCoro::Task<void> {
            account.calls << QStringLiteral("exchange ") + code;
            // Held until the test lets the backend answer.
            if (holdExchange) {
                QFuture<void> answered = exchangeAnswer.future();
                co_await answered;
            }
            // A failing exchange throws after the hold and before signing anyone in.
            if (exchangeFails) throw std::runtime_error("invalid flow state");
            account.signedInUser = QStringLiteral("user-1");
            co_return;
        };
        // isSignedIn is true once signedInUser holds a value.
        s->isSignedIn = [this] { return account.signedInUser.has_value(); };
        s->updateUserPassword = [this](QString password) -> QCoro::Task<void> {
            account.calls << QStringLiteral("update ") + password;
            co_return;
        };
        s->replaceRoute = [this](QString route) { account.calls << QStringLiteral("replace ") + route; };
        return s;
    }
    // EXPECT is used instead of ASSERT because this function returns a value, and gtest's fatal
    // asserts need a void function.
    template <class Page>
    Page* show(Page* view) {
        window = std::make_unique<ScopedWindow>(true, AppLocalizations::english());
        window->scope->setContent(view);
        window->scope->resize(700, 640);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->scope));
        return view;
    }
    bool exchangeFails = false;
    bool holdExchange = false;
    // Started by a test that holds the exchange; finishing it is the backend's answer.
    QPromise<void> exchangeAnswer;
};

TEST_F(AccountPasswordPagesTest, ResetSendsTheEmailOpensSignInAndSendsTheEventEvenAfterARefusal) {
    auto* reset = show(new AccountResetPasswordPage(recoveryServices()));
    typeInto(reset->emailField(), QStringLiteral("a@b.c"));
    clickSiteWidget(reset->recoverButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("reset a@b.c"), QStringLiteral("open /account/login"),
                                          QStringLiteral("app_user_reset_password")}));
    account.calls.clear();
    account.refusal = QStringLiteral("Unable to validate email address: invalid format");
    clickSiteWidget(reset->recoverButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(reset->notice()->text(), *account.refusal);
    // After a refusal the notice shows the message, and the login route is not opened, but the
    // reset event is still sent.
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("reset a@b.c"), QStringLiteral("app_user_reset_password")}));
}

// The password pages' titles are display titles: Bebas Neue 36, bold, drawn whole.
TEST_F(AccountPasswordPagesTest, TheTitlesAreWrittenInTheDisplayFace) {
    // Returns the first TextView whose text matches exactly, or nullptr if there is none.
    auto titleOf = [](QWidget* page, const QString& text) -> TextView* {
        for (TextView* view : page->findChildren<TextView*>())
            if (view->text() == text) return view;
        return nullptr;
    };
    auto* reset = show(new AccountResetPasswordPage(recoveryServices()));
    TextView* resetTitle = titleOf(reset, QStringLiteral("Hello Again!"));
    ASSERT_NE(resetTitle, nullptr);
    EXPECT_EQ(resetTitle->style().family, QStringLiteral("Bebas Neue"));
    EXPECT_EQ(resetTitle->style().size, 36);
    EXPECT_EQ(resetTitle->style().weight, 700);
    const QFontMetrics metrics(resetTitle->style().font());
    // The width must cover the text's full horizontal advance in the title font, so the title is
    // not clipped.
    EXPECT_GE(resetTitle->width(), metrics.horizontalAdvance(resetTitle->text()));
    auto* update = show(new AccountUpdatePasswordPage(QString(), recoveryServices()));
    TextView* updateTitle = titleOf(update, QStringLiteral("Update password"));
    ASSERT_NE(updateTitle, nullptr);
    EXPECT_EQ(updateTitle->style().family, QStringLiteral("Bebas Neue"));
    EXPECT_EQ(updateTitle->style().size, 36);
}

TEST_F(AccountPasswordPagesTest, NoCodeOrAFailedExchangeLandsOnHome) {
    struct Case {
        const char* name;
        std::optional<QString> code;
        bool fails;
        QStringList calls;
    };
    const Case cases[] = {
        {"no code", std::nullopt, false, {QStringLiteral("replace /")}},
        {"failed exchange", QStringLiteral("c1"), true, {QStringLiteral("exchange c1"), QStringLiteral("replace /")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.calls.clear();
        exchangeFails = c.fails;
        auto* update = show(new AccountUpdatePasswordPage(c.code, recoveryServices()));
        // The exchange runs asynchronously, so the test waits until the last recorded call is a
        // route replacement.
        QTRY_VERIFY(!account.calls.isEmpty() && account.calls.last().startsWith(QStringLiteral("replace")));
        EXPECT_EQ(account.calls, c.calls);
        EXPECT_FALSE(update->isReady());
        // In both cases the page never becomes ready and keeps its fields hidden.
        EXPECT_FALSE(update->firstField()->isVisible());
    }
}

TEST_F(AccountPasswordPagesTest, TheCodeIsExchangedBeforeTheFieldsShowAndOnlyMatchingEntriesAreSent) {
    holdExchange = true;
    // The exchange stays pending until finish is called below, so the test can inspect the page
    // mid-exchange.
    exchangeAnswer.start();
    auto* update = show(new AccountUpdatePasswordPage(QStringLiteral("c1"), recoveryServices()));
    QTRY_COMPARE(account.calls, QStringList({QStringLiteral("exchange c1")}));
    // While the exchange is pending, the password fields stay hidden.
    EXPECT_FALSE(update->firstField()->isVisible());
    exchangeAnswer.finish();
    QTRY_VERIFY(update->isReady());
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("exchange c1")}));
    EXPECT_TRUE(update->firstField()->isVisible());
    account.calls.clear();
    typeInto(update->firstField(), QStringLiteral("NewPass"));
    // The two entries differ only in letter case, and that is enough for a mismatch: the notice
    // shows and no update is sent.
    typeInto(update->secondField(), QStringLiteral("newpass"));
    clickSiteWidget(update->changeButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(update->notice()->text(), QStringLiteral("Both password have to match"));
    EXPECT_TRUE(account.calls.isEmpty());
    // The inner edit is cleared first because typeInto appends to what is already there.
    update->secondField()->findChild<QLineEdit*>()->clear();
    typeInto(update->secondField(), QStringLiteral("NewPass"));
    clickSiteWidget(update->changeButton());
    QCoreApplication::processEvents();
    // A matching pair sends the update and then opens the login page.
    EXPECT_EQ(account.calls, QStringList({QStringLiteral("update NewPass"), QStringLiteral("open /account/login")}));
    QTest::mouseMove(update->firstField());
    QTest::qWait(300);
    window->scope->grab().save(screenshotFolder() + QStringLiteral("/account_update_password_en.png"));
}

namespace {

// The visible pieces of a form: none may cover another (a container and what it holds aside).
void expectNothingOverlaps(QWidget* page, const std::string& where) {
    // Only these kinds of widget count as pieces, and only visible ones are compared.
    QList<QWidget*> pieces;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool piece = qobject_cast<SigninButton*>(w) || qobject_cast<TextView*>(w) ||
                           qobject_cast<ExtendedTextField*>(w) || qobject_cast<ClickableItem*>(w) ||
                           qobject_cast<AccountLink*>(w) || qobject_cast<Divider*>(w) || qobject_cast<SiteAppIcon*>(w);
        if (piece && w->isVisible()) pieces << w;
    }
    for (int i = 0; i < pieces.size(); ++i) {
        // Each unordered pair is checked once, in page coordinates.
        for (int j = i + 1; j < pieces.size(); ++j) {
            QWidget* a = pieces[i];
            QWidget* b = pieces[j];
            // A widget and one it contains always overlap, so such pairs are skipped.
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect ra(a->mapTo(page, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(page, QPoint(0, 0)), b->size());
            EXPECT_FALSE(ra.intersects(rb)) << where << ": " << a->metaObject()->className() << " "
                                            << b->metaObject()->className();
        }
    }
}

}  // namespace

// An error line shown under a form makes room for itself: the panel grows, and a page too short
// for the form scrolls, rather than drawing the separator through the provider tiles or a title
// over the icon.
TEST_F(AccountPasswordPagesTest, AnErrorLineNeverMakesTheFormOverlap) {
    const QString refusal = QStringLiteral("Invalid login credentials: the e-mail address or the password is wrong");
    struct Look {
        bool dark;
        const AppLocalizations* texts;
        int height;
    };
    const AppLocalizations* en = &AppLocalizations::english();
    const AppLocalizations* fr = &AppLocalizations::french();
    const AppLocalizations* es = &AppLocalizations::spanish();
    // Each look sets a theme, a language and a window height, either 660 or 480. For each look,
    // the login, register and reset pages are checked before and after a refusal.
    for (const Look& shown : {Look{true, en, 660}, Look{false, en, 660}, Look{true, fr, 660}, Look{false, fr, 480},
                              Look{true, es, 480}, Look{false, es, 660}}) {
        const bool dark = shown.dark;
        const AppLocalizations* texts = shown.texts;
        {
            const std::string look = std::string(dark ? "dark " : "light ") + texts->languageCode().toStdString() +
                                     " " + std::to_string(shown.height);
            // Each call replaces the window, which destroys the previous page. The page is
            // checked, the refusal is set and triggered, the loop is pumped and waited on, the
            // page is checked again, and a screenshot named by page, theme, language and height is
            // saved. The refusal is cleared at the end so the next page starts clean.
            auto shownAt = [&](SitePage* page, const char* name, std::function<void()> refuse) {
                window = std::make_unique<ScopedWindow>(dark, *texts);
                window->scope->setContent(page);
                window->scope->resize(1280, shown.height);
                window->show();
                // An ASSERT inside this lambda ends only the lambda, not the whole test.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window->scope));
                QTest::qWait(20);
                expectNothingOverlaps(page, std::string(name) + " " + look);
                account.refusal = refusal;
                refuse();
                for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
                QTest::qWait(20);
                expectNothingOverlaps(page, std::string(name) + " with its error, " + look);
                window->scope->grab().save(screenshotFolder() + QStringLiteral("/account_error_%1_%2_%3_%4.png")
                                                                     .arg(QLatin1String(name), dark ? "dark" : "light",
                                                                          texts->languageCode())
                                                                     .arg(shown.height));
                account.refusal.reset();
            };
            auto* loginPage = new AccountLoginPage(std::nullopt, account.services());
            shownAt(loginPage, "login", [&] {
                clickSiteWidget(loginPage->loginWidget()->signInButton());
                QTest::qWait(0);
                // The notice must already be visible when the refusal is triggered. The overlap
                // check after it then covers the form grown by the error line.
                ASSERT_TRUE(loginPage->loginWidget()->notice()->isVisible());
            });
            auto registerServices = recoveryServices();
            // The register page uses the recovery services with a sign-up that throws whenever a
            // refusal is set.
            const_cast<AccountServices*>(registerServices.get())->signUp = [this](QString, QString) -> QCoro::Task<void> {
                if (account.refusal) throw ServerException(*account.refusal);
                co_return;
            };
            auto* registerPage = new AccountRegisterPage(registerServices);
            shownAt(registerPage, "register", [&] {
                // The terms are switched on first so that create reaches signUp.
                clickSiteWidget(registerPage->form()->termsSwitch());
                clickSiteWidget(registerPage->form()->createButton());
                QTest::qWait(0);
                ASSERT_TRUE(registerPage->form()->notice()->isVisible());
            });
            auto* resetPage = new AccountResetPasswordPage(recoveryServices());
            shownAt(resetPage, "reset", [&] {
                clickSiteWidget(resetPage->recoverButton());
                QTest::qWait(0);
                ASSERT_TRUE(resetPage->notice()->isVisible());
            });
        }
    }
}
