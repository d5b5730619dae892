#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "models/user/UserAccount.h"
#include "services/backend/AuthEvent.h"

class QWidget;

namespace zt {

class AvatarSourcePort;
class CurrencyAsset;
class UserContext;

// What the account pages call outside themselves. Every call may be missing (a page then does
// nothing for it); refusals of the backend arrive as ServerException.
struct AccountServices {
    // Whether an account service is configured; without one the pages only say so.
    bool accountService = true;
    // Saves the current account, signs in, loads the signed-in account.
    std::function<QCoro::Task<void>(QString email, QString password)> connectWithPassword;
    // Starts the provider's sign-in in the browser; returns once the browser is open.
    std::function<QCoro::Task<void>(AuthenticationProvider provider)> connectWithSocial;
    // The session of a provider sign-in arrives later, as a connected event here.
    BroadcastStream<AuthEvent>* authEvents = nullptr;
    // The signed-in user's id; none while signed out.
    std::function<std::optional<QString>()> userId;
    std::function<void(QString userId)> setAnalyticsUserId;
    // Sends the login event with how the user signed in.
    std::function<QCoro::Task<void>(QString method)> onUserLogin;
    // Creates an account at the backend.
    std::function<QCoro::Task<void>(QString email, QString password)> signUp;
    // Sends the registration event.
    std::function<QCoro::Task<void>()> onUserRegistration;
    // The password recovery: the reset e-mail, the link's code turned into a session, the new
    // password, and the reset-password event.
    std::function<QCoro::Task<void>(QString email)> resetPasswordForEmail;
    std::function<QCoro::Task<void>(QString code)> exchangeCodeForSession;
    std::function<bool()> isSignedIn;
    std::function<QCoro::Task<void>(QString password)> updateUserPassword;
    std::function<QCoro::Task<void>()> onUserResetPassword;
    // Replaces the current page with the route.
    std::function<void(QString route)> replaceRoute;
    // Pops the root navigation back to its first route, closing the account pages.
    std::function<void()> closeAccountPages;
    // Tells the application its state changed.
    std::function<void()> notify;
    // Opens a route of the application's route table.
    std::function<void(QString route)> openRoute;
    // Whether the route table holds this route.
    std::function<bool(QString route)> isKnownRoute;

    // The profile: the signed-in account and its changes, its picture, and the user's currency.
    std::function<std::optional<UserAccount>()> userAccount;
    std::function<QCoro::Task<void>(QString name)> updateUserDisplayName;
    std::function<QCoro::Task<void>(QString email)> updateUserEmail;
    std::function<QCoro::Task<void>()> deleteAvatar;
    AvatarSourcePort* avatars = nullptr;
    std::function<UserContext*()> userContext;
    std::function<std::vector<std::shared_ptr<const CurrencyAsset>>()> currencies;
    std::function<std::shared_ptr<const CurrencyAsset>(QString code)> findCurrency;
    // Asks for a file matching the name filter; none when cancelled. None set: the platform's
    // file-open dialog.
    std::function<std::optional<QString>(QWidget* parent, QString filter)> chooseFile;
};

using AccountServicesPtr = std::shared_ptr<const AccountServices>;

}  // namespace zt
