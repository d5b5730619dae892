/*
 * Builds the new-password page and runs its two steps. The constructor creates the form hidden and
 * schedules initialize on the event loop. initialize exchanges the link's code for a session and
 * shows the form only when someone is then signed in; otherwise it replaces the route with "/".
 * onUpdatePassword, launched by the change button, checks that both fields match and sends the
 * password. It shows any server refusal in the notice and opens the sign-in route on success.
 */
#include "pages/account/AccountUpdatePasswordPage.h"

#include <QPointer>
#include <QTimer>

#include "core/async/Launch.h"
#include "core/result/ServerException.h"
#include "pages/account/AccountFormParts.h"
#include "pages/account/AccountTexts.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

namespace zt {

namespace {

// Both password fields use this icon.
constexpr IconData updatePasswordEyeIcon{0xE8F4};

}  // namespace

AccountUpdatePasswordPage::AccountUpdatePasswordPage(std::optional<QString> code, AccountServicesPtr services,
                                                     QWidget* parent)
    : SitePage(LocalizedText(TextId::updatePasswordTitle), parent), code_(std::move(code)),
      services_(services ? std::move(services) : std::make_shared<AccountServices>()) {
    QList<QWidget*> views = AccountFormParts::header(AccountTexts::updatePassword, std::nullopt,
                                                     AccountFormParts::SubtitleStyle::large,
                                                     AccountFormParts::TitleStyle::display);
    first_ = AccountFormParts::field(AccountTexts::enterNewPassword, updatePasswordEyeIcon, true,
                                     [this](const QString& text) { firstPassword_ = text; });
    second_ = AccountFormParts::field(AccountTexts::confirmPassword, updatePasswordEyeIcon, true,
                                      [this](const QString& text) { secondPassword_ = text; });
    QPointer<AccountUpdatePasswordPage> self(this);
    change_ = AccountFormParts::accentButton(AccountTexts::changePassword, [self] {
        if (self) launch(self->services_, self->onUpdatePassword(), QStringLiteral("Password update"));
    });
    notice_ = AccountFormParts::notice();
    views << first_ << second_ << change_ << notice_;
    form_ = AccountFormParts::panel(views);
    // The form stays hidden until initialize has a session, so no password can be typed before
    // then.
    form_->hide();
    setPageContent(form_);
    // The zero-delay timer defers initialize until the constructor has returned and control is
    // back in the event loop. The guarded pointer drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) launch(self->services_, self->initialize(), QStringLiteral("Password update"));
    });
}

QCoro::Task<void> AccountUpdatePasswordPage::initialize() {
    QPointer<AccountUpdatePasswordPage> self(this);
    AccountServicesPtr services = services_;
    const std::optional<QString> code = code_;
    auto leave = [services] {
        if (services->replaceRoute) services->replaceRoute(QStringLiteral("/"));
    };
    // Without a code or an exchange call nothing can produce a session, so the page gives way at
    // once.
    if (!code || !services->exchangeCodeForSession) {
        leave();
        co_return;
    }
    // No sign-out first: it would discard the code verifier the exchange needs.
    bool exchanged = true;
    // Any std::exception counts as a failed exchange here, while the other handlers catch only
    // ServerException.
    try {
        co_await services->exchangeCodeForSession(*code);
    } catch (const std::exception&) {
        exchanged = false;
    }
    // The page also leaves when isSignedIn is missing, since the session then cannot be confirmed.
    if (!exchanged || !services->isSignedIn || !services->isSignedIn()) {
        leave();
        co_return;
    }
    // The route was not left, but the page may have been destroyed during the await, and showing
    // the form needs it.
    if (!self) co_return;
    self->ready_ = true;
    self->form_->show();
}

QCoro::Task<void> AccountUpdatePasswordPage::onUpdatePassword() {
    QPointer<AccountUpdatePasswordPage> self(this);
    AccountServicesPtr services = services_;
    // The check runs before any request. Two empty fields count as equal and pass it.
    if (firstPassword_ != secondPassword_) {
        AccountFormParts::showNotice(notice_, LocalizedText(AccountTexts::passwordsMustMatch).resolve(this));
        co_return;
    }
    std::optional<QString> refusal;
    try {
        if (services->updateUserPassword) co_await services->updateUserPassword(firstPassword_);
    } catch (const ServerException& error) {
        refusal = error.toString();
    }
    if (refusal) {
        if (self) AccountFormParts::showNotice(self->notice_, *refusal);
        co_return;
    }
    // A missing updateUserPassword falls through to here and still opens the sign-in route.
    if (services->openRoute) services->openRoute(QStringLiteral("/account/login"));
}

}  // namespace zt
