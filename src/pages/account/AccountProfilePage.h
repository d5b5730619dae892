#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "pages/account/AccountServices.h"
#include "pages/account/SitePage.h"

namespace zt {

class Avatar;
class ClickableItem;
class CurrencyMenu;
class DisableWidget;
class ProfileTextButton;
class TextView;

// The signed-in user's profile: who is signed in and how, the display name, e-mail, password and
// picture to change, and the user's currency. Each change rebuilds the page; backend messages,
// names and addresses show as plain text.
class AccountProfilePage : public SitePage {
    Q_OBJECT
public:
    static constexpr const char* imageFilter = "Images (*.jpg *.jpeg *.gif *.png)";

    explicit AccountProfilePage(AccountServicesPtr services = nullptr, QWidget* parent = nullptr);

    QCoro::Task<void> onEditDisplayName();
    QCoro::Task<void> onEditEmail();
    QCoro::Task<void> onEditPassword();
    QCoro::Task<void> onDeleteImage();
    // Asks for a picture file; the file chosen is not used.
    void onUploadImage();

    // The views of the current build.
    DisableWidget* banner() const { return banner_; }
    Avatar* avatar() const { return avatar_; }
    TextView* displayNameView() const { return displayName_; }
    ClickableItem* editNameButton() const { return editName_; }
    ClickableItem* deleteImageButton() const { return deleteImage_; }
    ClickableItem* uploadImageButton() const { return uploadImage_; }
    ProfileTextButton* emailButton() const { return email_; }
    ProfileTextButton* passwordButton() const { return password_; }
    // The time of the last sign-in, after "Last sign in at : ".
    TextView* lastSignInView() const { return lastSignIn_; }
    ClickableItem* currencyDropdown() const { return currency_; }
    // The open currency list; none while closed.
    CurrencyMenu* currencyMenu() const;
    // The brief notice of a refused change (plain text); hidden when none.
    TextView* notice() const { return notice_; }
    int buildCount() const { return builds_; }

private:
    struct Edit;
    QCoro::Task<void> runEdit(const Edit& edit);
    void rebuild();
    QWidget* buildBanner();
    QWidget* buildIdentityRow();
    QWidget* buildCurrencyPanel();
    void openCurrencyMenu();
    void showNotice(const QString& message);

    AccountServicesPtr services_;
    QWidget* slot_;
    QWidget* built_ = nullptr;
    TextView* notice_;
    DisableWidget* banner_ = nullptr;
    Avatar* avatar_ = nullptr;
    TextView* displayName_ = nullptr;
    ClickableItem* editName_ = nullptr;
    ClickableItem* deleteImage_ = nullptr;
    ClickableItem* uploadImage_ = nullptr;
    ProfileTextButton* email_ = nullptr;
    ProfileTextButton* password_ = nullptr;
    TextView* lastSignIn_ = nullptr;
    ClickableItem* currency_ = nullptr;
    QPointer<CurrencyMenu> menu_;
    int builds_ = 0;
};

}  // namespace zt
