/*
 * Drives AccountProfilePage through the AccountServices hooks that RecordingProfile fills with
 * lambdas over its own fields, so a test sets the signed-in flag, the account metadata, a refusal
 * text or the chosen file, then opens the page. Every account change goes through
 * RecordingProfile::change, which logs a "kind value" string in calls and throws ServerException
 * when refusal is set. Tests compare calls to see what reached the backend. The fixture's open
 * builds a fresh window and page each time, so any profile field the page reads while building
 * must be set before open. Dialogs are answered through answer, which reports whether confirm was
 * enabled before the click.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "core/formatters/Formatter.h"
#include "core/result/ServerException.h"
#include "models/assets/AbstractAsset.h"
#include "models/user_context/UserContext.h"
#include "pages/account/AccountProfilePage.h"
#include "pages/account/AccountProfileParts.h"
#include "presentation/ports/AvatarSourcePort.h"
#include "presentation/widgets/Avatar.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "services/brokers/icons/TradingIconsService.h"

using namespace zt;
using namespace zt::test;

namespace {

// The user has no picture: the storage answers with none.
class NoPictureAvatars : public AvatarSourcePort {
public:
    // Counts download requests so a test can wait until the page has asked at least once.
    int requests = 0;
    QCoro::Task<QImage> downloadAvatar(int, int) override {
        ++requests;
        // A null QImage is the "no picture" answer, which sends the page to its default avatar.
        co_return QImage();
    }
};

// Builds an asset with only code and symbol set; the symbol is read as UTF-8 so "€" keeps its
// character, while the code is plain Latin-1.
std::shared_ptr<const CurrencyAsset> profileCurrency(const char* code, const char* symbol) {
    auto currency = std::make_shared<CurrencyAsset>();
    currency->code = QString::fromLatin1(code);
    currency->symbol = QString::fromUtf8(symbol);
    return currency;
}

// The profile's peers: the signed-in account at the backend, recording each change asked of it,
// the stored user context and the loaded currencies.
struct RecordingProfile {
    QStringList calls;
    // When set, every change throws ServerException carrying this text, after the call has been
    // recorded.
    std::optional<QString> refusal;
    bool signedIn = true;
    // Two identities; the "google" one has the later timestamp, which the banner test expects as
    // the last sign-in.
    BackendUser user{QStringLiteral("user-1"), QStringLiteral("trader@example.com"), std::nullopt,
                     std::vector<UserIdentity>{
                         {QStringLiteral("email"), QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)},
                         {QStringLiteral("google"), QDateTime(QDate(2026, 5, 7), QTime(14, 3, 9), Qt::UTC)}}};
    UserContext context;
    // The order fixes the currency menu rows: row 0 USD, row 1 EUR, row 2 XPT.
    std::vector<std::shared_ptr<const CurrencyAsset>> currencies{
        profileCurrency("USD", "$"), profileCurrency("EUR", "€"), profileCurrency("XPT", "Pt")};
    NoPictureAvatars avatars;
    // Returned by chooseFile; resetting it to nullopt stands for a file dialog closed without a
    // choice.
    std::optional<QString> chosenFile = QStringLiteral("/home/trader/picture.png");
    QStringList filters;

    // The call is recorded before the refusal check, so a refused change still appears in calls.
    QCoro::Task<void> change(QString what) {
        calls << what;
        if (refusal) throw ServerException(*refusal);
        co_return;
    }

    // Each hook captures this, so the RecordingProfile must outlive the page that holds the
    // services.
    AccountServicesPtr services() {
        auto s = std::make_shared<AccountServices>();
        s->isSignedIn = [this] { return signedIn; };
        s->userAccount = [this] { return std::optional<UserAccount>(UserAccount(user)); };
        // The name is written into the metadata only after change returns; a refusal throws first
        // and leaves the metadata as it was.
        s->updateUserDisplayName = [this](QString name) -> QCoro::Task<void> {
            co_await change(QStringLiteral("name ") + name);
            // userAccount builds a new UserAccount from user on every call, so a page rebuilt
            // after this sees the new display name.
            user.userMetadata = Json{{"display_name", name.toStdString()}};
        };
        s->updateUserEmail = [this](QString email) { return change(QStringLiteral("email ") + email); };
        s->updateUserPassword = [this](QString password) { return change(QStringLiteral("password ") + password); };
        s->deleteAvatar = [this] { return change(QStringLiteral("delete avatar")); };
        s->avatars = &avatars;
        s->userContext = [this] { return &context; };
        s->currencies = [this] { return currencies; };
        // Linear search by exact code; nullptr when no currency matches, e.g. "GBP".
        s->findCurrency = [this](QString code) -> std::shared_ptr<const CurrencyAsset> {
            for (const auto& currency : currencies)
                if (currency->code == code) return currency;
            return nullptr;
        };
        // Records every filter passed, so a test can count how often the picker opened and check
        // the offered extensions.
        s->chooseFile = [this](QWidget*, QString filter) {
            filters << filter;
            return chosenFile;
        };
        return s;
    }
};

class AccountProfilePageTest : public ::testing::Test {
protected:
    // Replaces any earlier window and page; processEvents lets layout and queued work run before
    // assertions read the page.
    void open(bool dark = true, const AppLocalizations& texts = AppLocalizations::english()) {
        window = std::make_unique<DialogWindow>(dark, texts, QSize(980, 560));
        page = new AccountProfilePage(profile.services());
        window->window.scope->setContent(page);
        QApplication::processEvents();
    }
    void clickOn(QWidget* widget) {
        click(widget);
        QApplication::processEvents();
    }
    // Types the text over the dialog's own and presses the button; whether the press was taken.
    bool answer(ExtendedDialog* dialog, const QString& text, bool confirm) {
        auto* content = dialog->findChild<TextFieldDialogContent*>();
        // Selecting all first makes keyClicks replace the prefilled text instead of appending, so
        // "Anonymous" becomes "abcd" and not "Anonymousabcd".
        content->field()->lineEdit()->selectAll();
        QTest::keyClicks(content->field()->lineEdit(), text);
        // Read before the click, because a confirmed dialog closes and its content may go with it.
        const bool enabled = content->isOkEnabled();
        click(confirm ? content->confirmButton() : content->cancelButton());
        // Waits at most 300 ms; a press that is not taken leaves the dialog open and the wait
        // simply times out.
        pumpUntil([&] { return dialog->isClosed(); }, 300);
        QApplication::processEvents();
        return enabled;
    }

    // Declared before window, so it is destroyed after the window and page that point into it.
    RecordingProfile profile;
    std::unique_ptr<DialogWindow> window;
    AccountProfilePage* page = nullptr;
};

}  // namespace

TEST_F(AccountProfilePageTest, TheBannerShowsWhoIsSignedInAndHowAsPlainText) {
    const struct {
        const char* name;
        std::optional<Json> metadata;
        QString shown;
    } cases[] = {
        {"no metadata", std::nullopt, QStringLiteral("Anonymous")},
        {"no display name", Json{{"avatar_url", "x"}}, QStringLiteral("Anonymous")},
        {"markup", Json{{"display_name", "<b>Bob</b>"}}, QStringLiteral("<b>Bob</b>")},
    };
    // The page is reopened for each case because the banner reads the metadata when it is built.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        profile.user.userMetadata = c.metadata;
        open();
        EXPECT_EQ(page->displayNameView()->text(), c.shown);
        EXPECT_FALSE(page->banner()->isDisabled());
    }
    // The identity updated last gives the provider and the time.
    EXPECT_EQ(page->lastSignInView()->text(),
              Formatter::formatDateTime(QDateTime(QDate(2026, 5, 7), QTime(14, 3, 9), Qt::UTC)));
    EXPECT_EQ(page->emailButton()->text(), QStringLiteral("Change your email"));
    EXPECT_EQ(page->passwordButton()->text(), QStringLiteral("Change your password"));

    // Signed out, the same banner is built but disabled.
    profile.signedIn = false;
    open();
    EXPECT_TRUE(page->banner()->isDisabled());
}

TEST_F(AccountProfilePageTest, TheDialogsConfirmFromFourCharactersAndACancelSendsNothing) {
    struct Case {
        const char* name;
        std::function<QWidget*(AccountProfilePage*)> control;
        QString title;
        QString initialText;
        bool hidden;
        QString call;
    };
    const Case cases[] = {
        {"display name", [](AccountProfilePage* p) -> QWidget* { return p->editNameButton(); },
         QStringLiteral("Change your display name"), QStringLiteral("Anonymous"), false, QStringLiteral("name ")},
        {"email", [](AccountProfilePage* p) -> QWidget* { return p->emailButton(); },
         QStringLiteral("Change your email"), QStringLiteral("trader@example.com"), false, QStringLiteral("email ")},
        {"password", [](AccountProfilePage* p) -> QWidget* { return p->passwordButton(); },
         QStringLiteral("Change your password"), QString(), true, QStringLiteral("password ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile.calls.clear();
        // Clears the name left by the previous case, so the name dialog starts from "Anonymous".
        profile.user.userMetadata.reset();
        open();
        // Baseline for counting rebuilds: each confirmed change adds exactly one.
        const int builds = page->buildCount();

        // Cancelled: nothing reaches the backend and the page stays as it is.
        clickOn(c.control(page));
        ExtendedDialog* dialog = window->openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(showsText(dialog, c.title));
        auto* content = dialog->findChild<TextFieldDialogContent*>();
        EXPECT_EQ(content->field()->text(), c.initialText);
        // Only the password case hides its input; the name and email fields echo normally.
        EXPECT_EQ(content->field()->lineEdit()->echoMode() != QLineEdit::Normal, c.hidden);
        answer(dialog, QStringLiteral("abcd"), false);
        EXPECT_TRUE(profile.calls.isEmpty());
        EXPECT_EQ(page->buildCount(), builds);

        // Three characters cannot be confirmed; four can, and the page is rebuilt after the call.
        clickOn(c.control(page));
        dialog = window->openDialog();
        ASSERT_TRUE(dialog);
        // With three characters confirm is disabled, so the click is ignored, the dialog stays
        // open and nothing is sent; the same dialog is then reused, its "abc" replaced by "abcd".
        EXPECT_FALSE(answer(dialog, QStringLiteral("abc"), true));
        EXPECT_FALSE(dialog->isClosed());
        EXPECT_TRUE(profile.calls.isEmpty());
        EXPECT_TRUE(answer(dialog, QStringLiteral("abcd"), true));
        // The rebuild happens after the asynchronous call finishes, hence the polling instead of a
        // direct check.
        ASSERT_TRUE(pumpUntil([&] { return page->buildCount() == builds + 1; }));
        EXPECT_EQ(profile.calls, QStringList{c.call + QStringLiteral("abcd")});
    }
    // The rebuilt banner shows the refreshed account.
    open();
    clickOn(page->editNameButton());
    answer(window->openDialog(), QStringLiteral("Trader Joe"), true);
    // Passes only because the display-name hook stores the new name and the rebuilt page reads the
    // account again.
    ASSERT_TRUE(pumpUntil([&] { return page->displayNameView()->text() == QStringLiteral("Trader Joe"); }));
}

TEST_F(AccountProfilePageTest, ARefusalShowsTheBackendMessageAsPlainText) {
    open();
    // Set after open, so only the following change throws; the markup and quotes must appear
    // literally in the notice.
    profile.refusal = QStringLiteral("<i>Email address \"x\" is invalid</i>");
    clickOn(page->emailButton());
    answer(window->openDialog(), QStringLiteral("x@y.z"), true);
    ASSERT_TRUE(pumpUntil([&] { return page->notice()->isVisible(); }));
    EXPECT_EQ(page->notice()->text(), *profile.refusal);
    EXPECT_EQ(profile.calls, QStringList{QStringLiteral("email x@y.z")});
}

TEST_F(AccountProfilePageTest, ACurrencyChoiceSetsTheUserContextAndTheFaceAtOnce) {
    open();
    ClickableItem* before = page->currencyDropdown();
    // The USD rendering, kept to prove the face changes after EUR is chosen.
    const QImage usdFace = before->grab().toImage();
    clickOn(before);
    CurrencyMenu* menu = page->currencyMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->currency(1)->code, QStringLiteral("EUR"));
    EXPECT_EQ(profile.context.currency, QStringLiteral("USD"));
    // Clicks the centre of row 1, which is EUR.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(1).center());
    QApplication::processEvents();
    EXPECT_EQ(profile.context.currency, QStringLiteral("EUR"));
    // The dropdown is replaced by a new widget rather than updated in place.
    ASSERT_NE(page->currencyDropdown(), before);
    // Same size as the saved image, so the comparison differs by content and not by dimensions.
    page->currencyDropdown()->resize(usdFace.size());
    EXPECT_NE(page->currencyDropdown()->grab().toImage(), usdFace);
    // A currency choice only writes the user context; no backend hook is called.
    EXPECT_TRUE(profile.calls.isEmpty());
}

TEST_F(AccountProfilePageTest, AMissingPictureShowsTheGenericOne) {
    // The expected fallback: the built-in generic image scaled to 16×16 keeping its aspect ratio.
    const QImage generic = TradingIconsService::builtInImage(QLatin1String(TradingIconsService::genericImage))
                               .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(generic.isNull());
    // A currency without a picture, and a code that is not a plain three-letter code.
    for (const char* code : {"XPT", "../usd", "US", ""}) EXPECT_EQ(AccountProfileParts::currencyPicture(code), generic) << code;
    // A known code must give its own picture, not the fallback.
    EXPECT_NE(AccountProfileParts::currencyPicture(QStringLiteral("USD")), generic);

    // The user without a picture gets the default avatar.
    open();
    // Waits until the download was requested and the avatar stopped loading, so the check sees the
    // final state.
    ASSERT_TRUE(pumpUntil([&] { return profile.avatars.requests > 0 && !page->avatar()->isLoading(); }));
    EXPECT_FALSE(page->avatar()->hasPicture());
    // A reference Avatar with no picture under the same parent, so it picks up the same
    // surroundings and should render pixel for pixel like the page's.
    Avatar none(nullptr, 64, 2);
    none.setParent(page->avatar()->parentWidget());
    EXPECT_EQ(page->avatar()->grab().toImage(), none.grab().toImage());
}

TEST_F(AccountProfilePageTest, ChoosingAPictureFileUploadsNothingAndDeletingCallsTheService) {
    open();
    const int builds = page->buildCount();
    // The upload button, then a click on the avatar, then the upload button with no file chosen:
    // three picker openings, hence three filters.
    clickOn(page->uploadImageButton());
    clickOn(page->avatar());
    profile.chosenFile.reset();
    clickOn(page->uploadImageButton());
    ASSERT_EQ(profile.filters.size(), 3);
    for (const char* extension : {"*.jpg", "*.jpeg", "*.gif", "*.png"})
        EXPECT_TRUE(profile.filters.first().contains(QLatin1String(extension))) << extension;
    // Choosing a file uploads nothing and rebuilds nothing.
    EXPECT_TRUE(profile.calls.isEmpty());
    EXPECT_EQ(page->buildCount(), builds);

    clickOn(page->deleteImageButton());
    // Deleting calls deleteAvatar once; the page is not rebuilt afterwards.
    ASSERT_TRUE(pumpUntil([&] { return !profile.calls.isEmpty(); }));
    EXPECT_EQ(profile.calls, QStringList{QStringLiteral("delete avatar")});
    EXPECT_EQ(page->buildCount(), builds);
}

TEST_F(AccountProfilePageTest, ScreenshotsShowEveryTextWhole) {
    profile.user.userMetadata = Json{{"display_name", "Trader Joe"}};
    // Four runs: dark and light, each in English and French.
    for (const bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            SCOPED_TRACE(texts->languageCode().toStdString() + (dark ? " dark" : " light"));
            open(dark, *texts);
            // Gives deferred layout a moment to settle before sizes are read.
            QTest::qWait(20);
            for (TextView* text : page->findChildren<TextView*>()) {
                if (!text->isVisible()) continue;
                // A text narrower or lower than its size hint would be cut off.
                EXPECT_GE(text->width(), text->sizeHint().width()) << text->text().toStdString();
                EXPECT_GE(text->height(), text->sizeHint().height()) << text->text().toStdString();
            }
            for (ProfileTextButton* button : page->findChildren<ProfileTextButton*>())
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            // One screenshot per theme and language, named e.g. account_profile_dark_fr.png.
            window->window.scope->grab().save(
                screenshotFolder() +
                QStringLiteral("/account_profile_%1_%2.png").arg(dark ? "dark" : "light", texts->languageCode()));
        }
    }
    // The open currency list, for review.
    clickOn(page->currencyDropdown());
    ASSERT_TRUE(page->currencyMenu());
    page->currencyMenu()->grab().save(screenshotFolder() + QStringLiteral("/account_profile_currency_menu.png"));
}
