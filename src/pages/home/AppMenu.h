#pragma once

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"

namespace zt {

class Avatar;
class AvatarSourcePort;

// The account menu at the left of the toolbar: the user's avatar opens the entries "Profile"
// and, signed in, "Disconnect", signed out, "Connect...". The sign-in state is read each time
// the menu opens. Without an account service the menu holds one line that says so.
class AppMenu : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* loginRoute = "/account/login";
    static constexpr int boxHeight = 30;

    struct Dependencies {
        AvatarSourcePort* avatars = nullptr;
        std::function<bool()> isSignedIn;
        // Saves, disconnects the broker, signs out, reloads the account and rebuilds.
        std::function<QCoro::Task<void>()> onDisconnect;
        std::function<void(const QString& route)> pushRoute;
        bool accountService = true;
    };

    explicit AppMenu(Dependencies dependencies, QWidget* parent = nullptr);

    Avatar* avatar() const { return avatar_; }
    // Opens the menu under the avatar, as a tap on it does.
    DropdownMenuPopup* openMenu();
    DropdownMenuPopup* menu() const { return menu_; }

    QSize sizeHint() const override { return {30, boxHeight}; }

private:
    DropdownMenuPopup* showMenu(std::vector<DropdownMenuItem> items, double width);
    QCoro::Task<void> onDisconnect();
    QCoro::Task<void> onConnect();

    Dependencies deps_;
    Avatar* avatar_;
    QPointer<DropdownMenuPopup> menu_;
};

}  // namespace zt
