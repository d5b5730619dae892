#pragma once

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

#include "pages/account/AccountServices.h"
#include "presentation/theming/ThemedWidget.h"

class QVBoxLayout;

namespace zt {

class AccountLink;
class ClickableItem;
class ExtendedTextField;
class SigninButton;
class TextView;

// The sign-in form: four provider tiles and, with the form flag, the e-mail and password fields,
// "Reset password", "Sign In" and "Sign up with Email". The connected steps run only after a real
// sign-in: a password sign-in that leaves a user signed in, or a provider's connected event.
class AccountLoginWidget : public ThemedWidget {
    Q_OBJECT
public:
    AccountLoginWidget(AccountServicesPtr services, std::function<void()> onConnected, bool showForm,
                       QWidget* parent = nullptr);

    QCoro::Task<void> onConnectWithPassword();
    QCoro::Task<void> onConnectWithGoogle() { return connectWithSocial(AuthenticationProvider::google); }
    QCoro::Task<void> onConnectWithFacebook() { return connectWithSocial(AuthenticationProvider::facebook); }
    QCoro::Task<void> onConnectWithDiscord() { return connectWithSocial(AuthenticationProvider::discord); }
    QCoro::Task<void> onConnectWithLinkedIn() { return connectWithSocial(AuthenticationProvider::linkedin); }

    const QString& email() const { return email_; }
    const QString& password() const { return password_; }
    QList<SigninButton*> providerButtons() const { return providers_; }
    ExtendedTextField* emailField() const { return emailField_; }
    ExtendedTextField* passwordField() const { return passwordField_; }
    ClickableItem* signInButton() const { return signIn_; }
    AccountLink* resetPasswordLink() const { return resetLink_; }
    AccountLink* registerLink() const { return registerLink_; }
    // The brief notice of a refused sign-in (plain text); hidden when none.
    TextView* notice() const { return notice_; }

private:
    QCoro::Task<void> connectWithSocial(AuthenticationProvider provider);
    void showNotice(const QString& message);
    void buildForm(QVBoxLayout* layout);
    static QCoro::Task<void> runConnectedSteps(AccountServicesPtr services, QPointer<AccountLoginWidget> self,
                                               QString method);

    AccountServicesPtr services_;
    std::function<void()> onConnected_;
    QString email_;
    QString password_;
    QList<SigninButton*> providers_;
    ExtendedTextField* emailField_ = nullptr;
    ExtendedTextField* passwordField_ = nullptr;
    ClickableItem* signIn_ = nullptr;
    AccountLink* resetLink_ = nullptr;
    AccountLink* registerLink_ = nullptr;
    TextView* notice_ = nullptr;
    StreamSubscription socialConnected_;
};

// The provider's method text of the login event: "password", "google", "facebook", ...
QString accountLoginMethod(std::optional<AuthenticationProvider> provider);

}  // namespace zt
