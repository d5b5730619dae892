/*
 * Checks the account and onboarding pages that derive from SitePage, in English and French. The
 * first test builds each page with its default services, attaches a 30-pixel navigation bar and
 * checks that the bar sits at the top with the body directly below it, that accessibleName carries
 * the localized title, and that neither a "Back" item nor a visible title text appears. The second
 * test gives the pages a shared AccountServices with stubbed hooks, shows each in a 1000×820
 * window in both themes and languages, checks through expectSiteTextsWhole that no text or button
 * is cut, and saves a screenshot.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include "pages/account/AccountLink.h"
#include "pages/account/AccountLoginPage.h"
#include "pages/account/AccountProfilePage.h"
#include "pages/account/AccountRegisterPage.h"
#include "pages/account/AccountResetPasswordPage.h"
#include "pages/account/AccountUpdatePasswordPage.h"
#include "pages/onboarding/OnboardingAccountSelectionPage.h"
#include "pages/onboarding/OnboardingCreateAccountPage.h"
#include "core/drawing/ColorContrast.h"
#include "presentation/PresentationFakes.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

using namespace zt;
using namespace zt::test;

// The breadcrumb above the body is the page's only way back: no "Back" button and no heading
// stand between them; the title names the page for assistive tools, in the active language.
TEST(SitePages, TheBreadcrumbAloneStandsAboveTheBody) {
    // One row per page: a factory and the title it must expose to assistive tools.
    struct Page {
        const char* name;
        std::function<SitePage*()> make;
        TextId title;
    };
    const Page pages[] = {
        {"login", [] { return new AccountLoginPage(QVariantMap{{"x", 1}}); }, TextId::signInTitle},
        {"reset_password", [] { return new AccountResetPasswordPage(); }, TextId::resetPasswordTitle},
        {"update_password", [] { return new AccountUpdatePasswordPage(QStringLiteral("abc")); }, TextId::updatePasswordTitle},
        {"register", [] { return new AccountRegisterPage(); }, TextId::registerTitle},
        {"profile", [] { return new AccountProfilePage(); }, TextId::profile},
        {"account_selection", [] { return new OnboardingAccountSelectionPage(); }, TextId::accountSelectionTitle},
        {"create_account", [] { return new OnboardingCreateAccountPage(); }, TextId::createAccountTitle},
    };
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
        for (const Page& page : pages) {
            SCOPED_TRACE(std::string(page.name) + " " + texts->languageCode().toStdString());
            ScopedWindow window(true, *texts);
            SitePage* view = page.make();
            // A fixed 30-pixel bar makes the body's expected offset exactly 30.
            auto* bar = new QWidget();
            bar->setFixedHeight(30);
            view->setNavigationBar(bar);
            window.scope->setContent(view);
            window.scope->resize(520, 360);
            window.show();
            // Positions are only final once the window is exposed.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
            EXPECT_EQ(view->accessibleName(), texts->text(page.title));
            EXPECT_EQ(bar->mapTo(view, QPoint(0, 0)).y(), 0);
            // The body starts right under the bar, so nothing can stand between them.
            EXPECT_EQ(view->body()->mapTo(view, QPoint(0, 0)).y(), bar->height());
            // No clickable item may carry the localized "Back" text.
            for (ClickableItem* item : view->findChildren<ClickableItem*>())
                EXPECT_NE(item->text(), texts->back());
            // The title may exist only as the accessible name, never as visible text.
            for (TextView* text : view->findChildren<TextView*>())
                EXPECT_FALSE(text->isVisible() && text->text() == texts->text(page.title)) << text->text().toStdString();
        }
    }
    // The code is stored as given, and a login page built with nullopt has no arguments.
    EXPECT_EQ(AccountUpdatePasswordPage(QStringLiteral("abc")).code(), QStringLiteral("abc"));
    EXPECT_FALSE(AccountLoginPage(std::nullopt).arguments());
}

namespace {

// Whether the view shows its text whole: a wrapped text has the height of its lines, any other
// text or button the width (and height) it asks for.
void expectSiteTextsWhole(QWidget* page) {
    for (TextView* text : page->findChildren<TextView*>()) {
        // Hidden and empty texts take no space, so they are skipped.
        if (!text->isVisible() || text->text().isEmpty()) continue;
        // A wrapping text is checked against the height its own width needs, e.g. two wrapped
        // lines need two lines of height; a single-line text must be as wide as it asks.
        if (text->hasHeightForWidth()) {
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
        } else {
            EXPECT_GE(text->width(), text->sizeHint().width()) << text->text().toStdString();
        }
        // Every shown text gets at least its minimum height.
        EXPECT_GE(text->height(), text->minimumSizeHint().height()) << text->text().toStdString();
    }
    for (ClickableItem* item : page->findChildren<ClickableItem*>()) {
        if (!item->isVisible()) continue;
        EXPECT_GE(item->width(), item->sizeHint().width()) << item->text().toStdString();
        EXPECT_GE(item->height(), item->sizeHint().height()) << item->text().toStdString();
    }
    for (AccountLink* link : page->findChildren<AccountLink*>()) {
        if (link->isVisible()) {
            EXPECT_GE(link->width(), link->sizeHint().width()) << link->text().toStdString();
        }
    }
}

}  // namespace

// Every page at a common window size, in dark and light, in English and French.
TEST(SitePages, ScreenshotsOfEveryPageShowEveryTextWhole) {
    auto services = std::make_shared<AccountServices>();
    // Finishes at once, so the update-password page can become ready.
    services->exchangeCodeForSession = [](QString) -> QCoro::Task<void> { co_return; };
    services->isSignedIn = [] { return true; };
    // The account-selection page takes no services.
    const std::pair<const char*, std::function<SitePage*()>> pages[] = {
        {"login", [services] { return new AccountLoginPage(std::nullopt, services); }},
        {"register", [services] { return new AccountRegisterPage(services); }},
        {"reset_password", [services] { return new AccountResetPasswordPage(services); }},
        {"update_password", [services] { return new AccountUpdatePasswordPage(QStringLiteral("c1"), services); }},
        {"profile", [services] { return new AccountProfilePage(services); }},
        {"account_selection", [] { return new OnboardingAccountSelectionPage(); }},
        {"create_account", [services] { return new OnboardingCreateAccountPage(services); }},
    };
    for (const bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            for (const auto& [name, make] : pages) {
                SCOPED_TRACE(std::string(name) + (dark ? " dark " : " light ") + texts->languageCode().toStdString());
                ScopedWindow window(dark, *texts);
                SitePage* page = make();
                window.scope->setContent(page);
                window.scope->resize(1000, 820);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
                // The update-password page is measured only once ready; QTRY_VERIFY polls until it
                // is or the default timeout ends.
                if (auto* update = qobject_cast<AccountUpdatePasswordPage*>(page)) QTRY_VERIFY(update->isReady());
                QTest::qWait(20);
                expectSiteTextsWhole(page);
                window.scope->grab().save(screenshotFolder() + QStringLiteral("/site_%1_%2_%3.png")
                                                                   .arg(QLatin1String(name), dark ? "dark" : "light",
                                                                        texts->languageCode()));
            }
        }
    }
}
