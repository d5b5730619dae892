/*
 * Signs a user in through provider buttons and, when asked, an e-mail and password form. Each
 * button and the sign-in press launch a coroutine through launch(); a successful sign-in runs
 * runConnectedSteps, which sets the analytics id, closes the account pages, reports the login and
 * then calls the form's callback. The fields store their committed text in email_ and password_,
 * which the password sign-in sends. A social sign-in subscribes to auth events and runs the steps
 * when the connected event arrives. Refusals show in the notice for four seconds.
 */
#include "pages/account/AccountLoginWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "pages/account/AccountFormParts.h"
#include "pages/account/AccountLink.h"
#include "pages/account/AccountTexts.h"
#include "pages/account/SigninButton.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

namespace zt {

namespace {

// How long a notice stays shown, in milliseconds.
constexpr int accountLoginNoticeMs = 4000;

}  // namespace

// The method name reported with the login; no provider means a password sign-in.
QString accountLoginMethod(std::optional<AuthenticationProvider> provider) {
    if (!provider) return QStringLiteral("password");
    switch (*provider) {
        case AuthenticationProvider::google: return QStringLiteral("google");
        case AuthenticationProvider::facebook: return QStringLiteral("facebook");
        case AuthenticationProvider::discord: return QStringLiteral("discord");
        case AuthenticationProvider::linkedin: return QStringLiteral("linkedin");
        case AuthenticationProvider::twitter: return QStringLiteral("twitter");
        case AuthenticationProvider::apple: return QStringLiteral("apple");
        case AuthenticationProvider::email: return QStringLiteral("email");
    }
    // Reached only for a value outside the listed providers.
    return {};
}

AccountLoginWidget::AccountLoginWidget(AccountServicesPtr services, std::function<void()> onConnected, bool showForm,
                                       QWidget* parent)
    : ThemedWidget(parent), services_(services ? std::move(services) : std::make_shared<AccountServices>()),
      onConnected_(std::move(onConnected)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch(1);

    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(8);
    tiles->addStretch(1);
    QPointer<AccountLoginWidget> self(this);
    using Operation = QCoro::Task<void> (AccountLoginWidget::*)();
    // Only four providers get a button here.
    const std::pair<AuthenticationProvider, Operation> providers[] = {
        {AuthenticationProvider::google, &AccountLoginWidget::onConnectWithGoogle},
        {AuthenticationProvider::facebook, &AccountLoginWidget::onConnectWithFacebook},
        {AuthenticationProvider::discord, &AccountLoginWidget::onConnectWithDiscord},
        {AuthenticationProvider::linkedin, &AccountLoginWidget::onConnectWithLinkedIn},
    };
    for (const auto& [provider, operation] : providers) {
        const Operation run = operation;
        auto* button = new SigninButton(
            [self, run] {
                // The pointer-to-member call creates the coroutine on the widget, and launch runs
                // it under the "Sign in" label.
                if (self) launch(self->services_, ((*self).*run)(), QStringLiteral("Sign in"));
            },
            provider);
        providers_.append(button);
        tiles->addWidget(button);
    }
    tiles->addStretch(1);
    layout->addLayout(tiles);
    // The form is added before the notice, so a notice appears below the form.
    if (showForm) buildForm(layout);

    notice_ = AccountFormParts::notice();
    layout->addWidget(notice_);
    layout->addStretch(1);
}

void AccountLoginWidget::buildForm(QVBoxLayout* layout) {
    layout->addWidget(AccountFormParts::orSeparator());
    const AccountFormParts::CredentialFields fields = AccountFormParts::credentialFields(
        16, true, [this](const QString& text) { email_ = text; }, [this](const QString& text) { password_ = text; });
    emailField_ = fields.email;
    passwordField_ = fields.password;
    layout->addWidget(emailField_);
    layout->addWidget(passwordField_);

    AccountServicesPtr services = services_;
    resetLink_ = new AccountLink(LocalizedText(AccountTexts::resetPassword), [services] {
        if (services->openRoute) services->openRoute(QStringLiteral("/account/reset_password"));
    });
    layout->addWidget(resetLink_, 0, Qt::AlignRight);

    QPointer<AccountLoginWidget> self(this);
    ClickableItemOptions signIn;
    signIn.text = LocalizedText(AccountTexts::signIn);
    signIn.height = 36;
    signIn.backgroundColor = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).backgroundColor;
    signIn.onTap = [self](QPointF) {
        if (self) launch(self->services_, self->onConnectWithPassword(), QStringLiteral("Sign in"));
    };
    signIn_ = new ClickableItem(signIn);
    // Taking the focus makes a field being typed in commit its text before the press acts.
    signIn_->setFocusPolicy(Qt::StrongFocus);
    // Full width, the text centred.
    signIn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(signIn_);

    registerLink_ = new AccountLink(LocalizedText(AccountTexts::signUpWithEmail), [services] {
        if (services->openRoute) services->openRoute(QStringLiteral("/account/register"));
    });
    layout->addWidget(registerLink_, 0, Qt::AlignRight);
}

void AccountLoginWidget::showNotice(const QString& message) {
    AccountFormParts::showNotice(notice_, message);
    QPointer<TextView> notice(notice_);
    // The timer is tied to the notice, and it hides the notice only if the text is still this
    // message: A shown at 0 s and B at 3 s leaves A's timer at 4 s with nothing to do, and B hides
    // at 7 s.
    QTimer::singleShot(accountLoginNoticeMs, notice_, [notice, message] {
        if (notice && notice->text() == message) notice->hide();
    });
}

QCoro::Task<void> AccountLoginWidget::onConnectWithPassword() {
    // The services are copied so the coroutine keeps them after the widget is gone; self is
    // checked after each wait.
    QPointer<AccountLoginWidget> self(this);
    AccountServicesPtr services = services_;
    if (!services->connectWithPassword) co_return;
    std::optional<QString> refusal;
    try {
        co_await services->connectWithPassword(email_, password_);
    } catch (const ServerException& error) {
        refusal = error.toString();
    }
    if (refusal) {
        if (self) self->showNotice(*refusal);
        co_return;
    }
    // A failure the service absorbed leaves no one signed in: nothing to follow up.
    if (!services->userId || !services->userId()) co_return;
    // self may be null by now; the steps still run, without the form's callback.
    co_await runConnectedSteps(services, self, accountLoginMethod(std::nullopt));
}

QCoro::Task<void> AccountLoginWidget::connectWithSocial(AuthenticationProvider provider) {
    QPointer<AccountLoginWidget> self(this);
    AccountServicesPtr services = services_;
    if (!services->connectWithSocial) co_return;
    // The steps wait for the session, which comes through the connected event.
    if (services->authEvents) {
        const QString method = accountLoginMethod(provider);
        // The listener is registered before the connect call starts, so a connected event raised
        // during that call is still seen.
        socialConnected_ = services->authEvents->listen([self, services, method](const AuthEvent& event) {
            // Any event other than connected, or one arriving after the widget is gone, is
            // ignored.
            if (event.type != AuthEventType::connected || !self) return;
            // Started from the event loop: this listener ends with the subscription it cancels.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [services, self, method] {
                    launch(services, runConnectedSteps(services, self, method), QStringLiteral("Sign in"));
                },
                Qt::QueuedConnection);
            // Cancelling after the first connected event makes the steps run once for this
            // sign-in.
            self->socialConnected_.cancel();
        });
    }
    std::optional<QString> refusal;
    try {
        co_await services->connectWithSocial(provider);
    } catch (const ServerException& error) {
        refusal = error.toString();
    }
    // On a refusal the listener is cancelled, so a later connected event does not run the steps;
    // with the widget gone nothing is shown.
    if (refusal && self) {
        self->socialConnected_.cancel();
        self->showNotice(*refusal);
    }
}

QCoro::Task<void> AccountLoginWidget::runConnectedSteps(AccountServicesPtr services,
                                                        QPointer<AccountLoginWidget> self, QString method) {
    // The form's own callback is taken now: the first steps close the pages it lives in.
    std::function<void()> onConnected = self ? self->onConnected_ : std::function<void()>();
    try {
        if (services->userId && services->setAnalyticsUserId) {
            // The analytics id is set only when a user id is present.
            if (const std::optional<QString> id = services->userId()) services->setAnalyticsUserId(*id);
        }
        if (services->closeAccountPages) services->closeAccountPages();
        if (services->onUserLogin) co_await services->onUserLogin(method);
        // The callback runs only after the login report has finished, and notify runs last.
        if (onConnected) onConnected();
        if (services->notify) services->notify();
    } catch (const std::exception& error) {
        // Any standard exception stops the remaining steps and is logged.
        LogService::error(error, QStringLiteral("Sign in: connected steps"));
    }
}

}  // namespace zt
