#include "pages/account/AccountLoginPage.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

#include "pages/account/AccountLoginWidget.h"
#include "pages/account/AccountTexts.h"
#include "pages/account/SitePanel.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/TextView.h"

namespace zt {

AccountLoginPage::AccountLoginPage(std::optional<QVariantMap> arguments, AccountServicesPtr services, QWidget* parent)
    : SitePage(LocalizedText(TextId::signInTitle), parent), arguments_(std::move(arguments)) {
    if (!services) services = std::make_shared<AccountServices>();
    QPointer<AccountLoginPage> self(this);
    // Only the "redirect" argument is read.
    const bool hasRedirect = arguments_ && arguments_->contains(QStringLiteral("redirect"));
    const QString redirect = hasRedirect ? arguments_->value(QStringLiteral("redirect")).toString() : QString();
    auto onConnected = [self, services, hasRedirect, redirect] {
        // Only a page still shown navigates.
        if (!self || !services->openRoute) return;
        QString route = QStringLiteral("/");
        if (hasRedirect) {
            if (services->isKnownRoute && services->isKnownRoute(redirect)) route = redirect;
            else qDebug() << "Unknown redirect route" << redirect;
        }
        services->openRoute(route);
    };

    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(new SiteAppIcon(), 0, Qt::AlignHCenter);
    auto* hello = new TextView(LocalizedText(AccountTexts::helloAgain), [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).heading1;
    });
    hello->setAlignment(Qt::AlignHCenter);
    layout->addWidget(hello);
    auto* welcome = new TextView(LocalizedText(AccountTexts::welcomeBack), [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).heading2;
    });
    welcome->setAlignment(Qt::AlignHCenter);
    welcome->setWordWrap(true);
    layout->addWidget(welcome);
    login_ = new AccountLoginWidget(services, onConnected, true);
    layout->addWidget(login_);
    layout->addStretch(1);
    setPageContent(new SiteFormLayout(new SitePanel(column, SitePanelStyle::auth)));
}

}  // namespace zt
