/*
 * Builds the password-recovery page: a header, one e-mail field, a recover button and a notice in
 * a panel. The field's callback stores its text in committedEmail_, which onResetPassword sends to
 * resetPasswordForEmail. A server refusal is shown in the notice. A success, or a missing call,
 * opens the sign-in route. The reset-password event follows in either case.
 */
#include "pages/account/AccountResetPasswordPage.h"

#include <QPointer>

#include "core/async/Launch.h"
#include "core/result/ServerException.h"
#include "pages/account/AccountFormParts.h"
#include "pages/account/AccountTexts.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

namespace zt {

AccountResetPasswordPage::AccountResetPasswordPage(AccountServicesPtr services, QWidget* parent)
    : SitePage(LocalizedText(TextId::resetPasswordTitle), parent),
      services_(services ? std::move(services) : std::make_shared<AccountServices>()) {
    QList<QWidget*> views = AccountFormParts::header(AccountTexts::helloAgain, LocalizedText(AccountTexts::enterEmailToReset),
                                                     AccountFormParts::SubtitleStyle::large,
                                                     AccountFormParts::TitleStyle::display);
    email_ = AccountFormParts::field(AccountTexts::enterEmail, IconData{0xE0E6}, false,
                                     [this](const QString& text) { committedEmail_ = text; });
    // The button keeps only a guarded pointer, so a tap after the page is destroyed is ignored.
    QPointer<AccountResetPasswordPage> self(this);
    recover_ = AccountFormParts::accentButton(AccountTexts::recoverPassword, [self] {
        if (self) launch(self->services_, self->onResetPassword(), QStringLiteral("Password reset"));
    });
    notice_ = AccountFormParts::notice();
    views << email_ << recover_ << notice_;
    setPageContent(AccountFormParts::panel(views));
}

QCoro::Task<void> AccountResetPasswordPage::onResetPassword() {
    // The local copies outlive the await. After it, only notice_ needs the page, and it is reached
    // through self.
    QPointer<AccountResetPasswordPage> self(this);
    AccountServicesPtr services = services_;
    std::optional<QString> refusal;
    try {
        // A missing resetPasswordForEmail counts as success. Only ServerException is turned into a
        // notice.
        if (services->resetPasswordForEmail) co_await services->resetPasswordForEmail(committedEmail_);
    } catch (const ServerException& error) {
        refusal = error.toString();
    }
    if (refusal) {
        if (self) AccountFormParts::showNotice(self->notice_, *refusal);
    } else if (services->openRoute) {
        services->openRoute(QStringLiteral("/account/login"));
    }
    if (services->onUserResetPassword) co_await services->onUserResetPassword();
}

}  // namespace zt
