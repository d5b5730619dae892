/*
 * Builds the sign-in page: the header, then a login widget with the e-mail form, inside the
 * account panel. The callback given to the widget picks the route to open once a sign-in succeeds.
 */
#include "pages/account/AccountLoginPage.h"

#include <QDebug>
#include <QPointer>

#include "pages/account/AccountFormParts.h"
#include "pages/account/AccountLoginWidget.h"
#include "pages/account/AccountTexts.h"

namespace zt {

AccountLoginPage::AccountLoginPage(std::optional<QVariantMap> arguments, AccountServicesPtr services, QWidget* parent)
    : SitePage(LocalizedText(TextId::signInTitle), parent), arguments_(std::move(arguments)) {
    // Default services have no callbacks, so the connected callback returns before opening any
    // route.
    if (!services) services = std::make_shared<AccountServices>();
    // The callback may run after the page is destroyed; the guarded pointer turns null then.
    QPointer<AccountLoginPage> self(this);
    // Only the "redirect" argument is read.
    const bool hasRedirect = arguments_ && arguments_->contains(QStringLiteral("redirect"));
    // The redirect is read once, here, and captured by value.
    const QString redirect = hasRedirect ? arguments_->value(QStringLiteral("redirect")).toString() : QString();
    auto onConnected = [self, services, hasRedirect, redirect] {
        // Only a page still shown navigates.
        if (!self || !services->openRoute) return;
        QString route = QStringLiteral("/");
        if (hasRedirect) {
            // An unknown redirect, or no route check at all, falls back to "/" and is logged:
            // "redirect" = "/x" that is not known opens "/".
            if (services->isKnownRoute && services->isKnownRoute(redirect)) route = redirect;
            else qDebug() << "Unknown redirect route" << redirect;
        }
        services->openRoute(route);
    };

    QList<QWidget*> views = AccountFormParts::header(AccountTexts::helloAgain, LocalizedText(AccountTexts::welcomeBack),
                                                     AccountFormParts::SubtitleStyle::heading2);
    // true builds the e-mail and password form below the provider buttons.
    login_ = new AccountLoginWidget(services, onConnected, true);
    views << login_;
    setPageContent(AccountFormParts::panel(views));
}

}  // namespace zt
