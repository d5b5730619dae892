/*
 * Builds the account dropdown that opens under the avatar. openMenu closes any menu already open,
 * reads the sign-in state, and builds either one disabled notice, when there is no account
 * service, or Profile, a divider and a connect or disconnect entry. showMenu places the
 * DropdownMenuPopup 2 pixels below the avatar. Entry taps hold a QPointer to this menu and do
 * nothing once it is gone; the account entry launches a coroutine that runs the onDisconnect
 * dependency and, for connect, then pushes loginRoute.
 */
#include "pages/home/AppMenu.h"

#include <QHBoxLayout>

#include "core/async/Launch.h"
#include "pages/account/AccountServiceTexts.h"
#include "presentation/widgets/Avatar.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"

namespace zt {

namespace {
constexpr IconData login{0xEA77};
constexpr IconData logout{0xE9BA};
constexpr IconData person{0xE7FD};
const QColor accountRed(0xF4, 0x43, 0x36);
constexpr double menuWidth = 160;
// Wide enough for the notice in each language.
constexpr double noServiceMenuWidth = 300;
}  // namespace

AppMenu::AppMenu(Dependencies dependencies, QWidget* parent) : ThemedWidget(parent), deps_(std::move(dependencies)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    avatar_ = new Avatar(deps_.avatars, 26, 1, [this] { openMenu(); });
    layout->addWidget(avatar_, 0, Qt::AlignVCenter);
    setFixedHeight(boxHeight);
}

DropdownMenuPopup* AppMenu::openMenu() {
    if (menu_) menu_->close();
    // A missing isSignedIn function counts as signed out.
    const bool signedIn = deps_.isSignedIn && deps_.isSignedIn();
    QPointer<AppMenu> self(this);
    std::vector<DropdownMenuItem> items;
    if (!deps_.accountService) {
        DropdownMenuItem notice;
        notice.text = LocalizedText(AccountServiceTexts::notConfigured);
        notice.icon = person;
        notice.enabled = false;
        items.push_back(notice);
        return showMenu(std::move(items), noServiceMenuWidth);
    }
    DropdownMenuItem profile;
    profile.text = LocalizedText(TextId::profile);
    profile.icon = person;
    profile.onTap = [self] {
        if (self && self->deps_.pushRoute) self->deps_.pushRoute(QLatin1String(loginRoute));
    };
    items.push_back(profile);
    DropdownMenuItem divider;
    divider.divider = true;
    items.push_back(divider);
    DropdownMenuItem account;
    account.text = LocalizedText(signedIn ? TextId::disconnectAccount : TextId::connectAccount);
    account.icon = signedIn ? logout : login;
    account.textColor = accountRed;
    // signedIn is captured when the menu opens, so the tap acts on that state even if it has
    // changed since.
    account.onTap = [self, signedIn] {
        if (!self) return;
        launch(self, signedIn ? self->onDisconnect() : self->onConnect(), QStringLiteral("Account menu"));
    };
    items.push_back(account);
    return showMenu(std::move(items), menuWidth);
}

DropdownMenuPopup* AppMenu::showMenu(std::vector<DropdownMenuItem> items, double width) {
    DropdownMenuSettings settings;
    settings.width = width;
    settings.itemPadding = QMarginsF(8, 0, 8, 0);
    menu_ = new DropdownMenuPopup(this, std::move(items), settings);
    // Mapped to global coordinates because the popup is placed on screen, not inside this widget.
    menu_->move(avatar_->mapToGlobal(QPoint(0, avatar_->height() + 2)));
    menu_->show();
    return menu_;
}

QCoro::Task<void> AppMenu::onDisconnect() {
    if (deps_.onDisconnect) co_await deps_.onDisconnect();
}

QCoro::Task<void> AppMenu::onConnect() {
    // Signed out, the same sequence runs first: it saves and reloads the workspace.
    auto pushRoute = deps_.pushRoute;
    if (deps_.onDisconnect) co_await deps_.onDisconnect();
    if (pushRoute) pushRoute(QLatin1String(loginRoute));
}

}  // namespace zt
