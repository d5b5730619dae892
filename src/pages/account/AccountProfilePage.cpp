/*
 * Builds the profile page: a fixed column holds a slot, a notice and a stretch, and only the
 * slot's content is rebuilt from the account services after each change. The content is an
 * identity panel and a currency panel; its tap handlers hold the page through QPointer, so a
 * handler that fires after the page is gone does nothing. The text edits all go through runEdit: a
 * dialog, then the service call, then a notice and a rebuild. Choosing a currency in the drop-down
 * writes it to the user context and rebuilds as well.
 */
#include "pages/account/AccountProfilePage.h"

#include <QFileDialog>
#include <algorithm>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/formatters/Formatter.h"
#include "core/result/ServerException.h"
#include "models/assets/AbstractAsset.h"
#include "models/user_context/UserContext.h"
#include "pages/account/AccountFormParts.h"
#include "pages/account/AccountProfileParts.h"
#include "pages/account/AccountTexts.h"
#include "pages/account/SitePanel.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/Avatar.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"

namespace zt {

namespace {

constexpr IconData profileDeleteOutlineIcon{0xE92E};
constexpr IconData profileUploadIcon{0xF09B};
constexpr IconData profileEditIcon{0xE3C9};
constexpr IconData profileEditOutlineIcon{0xF035};
constexpr IconData profileEmailIcon{0xE0BE};
constexpr IconData profilePasswordIcon{0xF042};
constexpr int profileAvatarSize = 64;
constexpr int profileProviderMarkSize = 18;
constexpr int profileArrowWidth = 20;

// Wraps a plain callback as a small icon-only item; the tap position is dropped, and an empty
// callback makes the tap do nothing.
ClickableItem* profileIconButton(IconData icon, std::function<void()> onTap) {
    ClickableItemOptions options;
    options.leftIcon = icon;
    options.iconSize = 18;
    options.height = 26;
    options.paddingh = 4;
    options.onTap = [onTap = std::move(onTap)](QPointF) {
        if (onTap) onTap();
    };
    return new ClickableItem(options);
}

// The provider's mark beside the last sign-in time.
class ProfileProviderMark : public QWidget {
public:
    // Fixed at 18 by 18 so the sign-in row keeps its height whichever provider is painted.
    explicit ProfileProviderMark(AuthenticationProvider provider) : provider_(provider) {
        setFixedSize(profileProviderMarkSize, profileProviderMarkSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AccountProfileParts::paintProviderMark(painter, provider_, QRectF(rect()));
    }

private:
    AuthenticationProvider provider_;
};

// Stacks the views flush left with no margins; the trailing stretch keeps them at the top when the
// row is taller than the column.
QWidget* profileColumn(const QList<QWidget*>& views, int spacing = 4) {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* view : views) layout->addWidget(view, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return column;
}

}  // namespace

// One of the three edit actions: its dialog and the call it leads to.
struct AccountProfilePage::Edit {
    // Points at one of the static texts; runEdit builds a LocalizedText from it when the dialog
    // opens.
    const ThreeLanguageText* title;
    QString initialText;
    const ThreeLanguageText* label;
    // Set only for the password edit, where it is passed to the dialog as its hidden flag.
    bool hidden;
    // May be empty when the services lack that update; runEdit then stops after the dialog.
    std::function<QCoro::Task<void>(QString)> call;
};

AccountProfilePage::AccountProfilePage(AccountServicesPtr services, QWidget* parent)
    : SitePage(LocalizedText(TextId::profile), parent),
      services_(services ? std::move(services) : std::make_shared<AccountServices>()) {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    // The slot is the only part that rebuild replaces; the notice below it survives rebuilds, so a
    // refusal stays visible after the page redraws.
    slot_ = new QWidget();
    auto* slotLayout = new QVBoxLayout(slot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slot_);
    notice_ = AccountFormParts::notice();
    layout->addWidget(notice_);
    layout->addStretch(1);
    setPageContent(new PanelTheme(PanelThemeLevel::level1, new SitePageBackground(column)));
    rebuild();
}

void AccountProfilePage::rebuild() {
    // Counts builds, including the first one made by the constructor.
    ++builds_;
    // An open currency menu belongs to the old build's drop-down, so it is closed first.
    if (menu_) menu_->close();
    if (built_) {
        slot_->layout()->removeWidget(built_);
        built_->hide();
        // Deletion is deferred because rebuild can run from a callback that started inside the old
        // build, such as a currency choice.
        built_->deleteLater();
    }
    // The flag passed with the banner is true when no isSignedIn callback is set or when it
    // returns false.
    banner_ = new DisableWidget(!(services_->isSignedIn && services_->isSignedIn()), buildBanner());
    built_ = banner_;
    slot_->layout()->addWidget(built_);
}

QWidget* AccountProfilePage::buildBanner() {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new SitePanel(buildIdentityRow(), SitePanelStyle::site));
    layout->addWidget(new SitePanel(buildCurrencyPanel(), SitePanelStyle::site));
    return column;
}

QWidget* AccountProfilePage::buildIdentityRow() {
    const std::optional<UserAccount> account =
        services_->userAccount ? services_->userAccount() : std::optional<UserAccount>();
    QPointer<AccountProfilePage> self(this);
    // Turns a member coroutine into a tap handler; each tap starts a new coroutine on the page and
    // hands it to launch with the services and the "Profile" label.
    auto start = [self](QCoro::Task<void> (AccountProfilePage::*action)()) {
        return [self, action] {
            if (self) launch(self->services_, ((*self).*action)(), QStringLiteral("Profile"));
        };
    };
    // Shared by the avatar and the upload button, so both open the same file chooser.
    auto upload = [self] {
        if (self) self->onUploadImage();
    };

    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    avatar_ = new Avatar(services_->avatars, profileAvatarSize, 2, upload);
    deleteImage_ = profileIconButton(profileDeleteOutlineIcon, start(&AccountProfilePage::onDeleteImage));
    uploadImage_ = profileIconButton(profileUploadIcon, upload);
    auto* imageButtons = new QWidget();
    auto* imageLayout = new QHBoxLayout(imageButtons);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->setSpacing(2);
    imageLayout->addWidget(deleteImage_);
    imageLayout->addWidget(uploadImage_);
    layout->addWidget(profileColumn({avatar_, imageButtons}), 0, Qt::AlignTop);

    // Without an account the name comes from a UserAccount built on an empty BackendUser, so the
    // row still shows that user's display name.
    const QString name = account ? account->displayName() : UserAccount(BackendUser{}).displayName();
    displayName_ = new TextView(LocalizedText(name), [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).heading2;
    });
    editName_ = profileIconButton(profileEditIcon, start(&AccountProfilePage::onEditDisplayName));
    auto* nameRow = new QWidget();
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(4);
    nameLayout->addWidget(displayName_);
    nameLayout->addWidget(editName_, 0, Qt::AlignVCenter);
    layout->addWidget(nameRow, 0, Qt::AlignTop);

    email_ = new ProfileTextButton(LocalizedText(AccountTexts::changeEmail), profileEmailIcon,
                                   start(&AccountProfilePage::onEditEmail));
    password_ = new ProfileTextButton(LocalizedText(AccountTexts::changeYourPassword), profilePasswordIcon,
                                      start(&AccountProfilePage::onEditPassword));
    layout->addWidget(profileColumn({email_, password_}, 2), 0, Qt::AlignTop);
    layout->addStretch(1);

    // The provider first: finding it also finds the time of that sign-in.
    std::optional<UserAccount> identity = account;
    const std::optional<AuthenticationProvider> provider = identity ? identity->authProvider() : std::nullopt;
    // The time stays empty when there is no account or its identity time is invalid; the label
    // before it is shown either way.
    const QString time = identity && identity->identityUpdatedAt().isValid()
                             ? Formatter::formatDateTime(identity->identityUpdatedAt())
                             : QString();
    auto* signInRow = new QWidget();
    auto* signInLayout = new QHBoxLayout(signInRow);
    signInLayout->setContentsMargins(0, 0, 0, 0);
    signInLayout->setSpacing(0);
    signInLayout->addWidget(new TextView(LocalizedText(AccountTexts::lastSignInAt), TextView::panelNormal()));
    lastSignIn_ = new TextView(LocalizedText(time), TextView::panelNormal());
    signInLayout->addWidget(lastSignIn_);
    signInLayout->addSpacing(6);
    // The mark is added only when the account reports a provider.
    if (provider) signInLayout->addWidget(new ProfileProviderMark(*provider));
    layout->addWidget(signInRow, 0, Qt::AlignTop);
    return row;
}

QWidget* AccountProfilePage::buildCurrencyPanel() {
    auto* panel = new QWidget();
    LayoutGrid::Options grid;
    grid.columns = 5;
    grid.columnSize = 60;
    grid.rowGap = 0;
    grid.rowSize = 30;
    LayoutGrid* layout = UIHelper::buildLayoutGrid(1, grid, panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label and the drop-down share one grid row of five 60-wide columns.
    layout->addPlacement({new TextView(LocalizedText(AccountTexts::currency), TextView::panelNormal()), 2, 0, 0});

    UserContext* context = services_->userContext ? services_->userContext() : nullptr;
    const CurrencyAssetPtr current =
        context && services_->findCurrency ? services_->findCurrency(context->currency) : nullptr;
    QPointer<AccountProfilePage> self(this);
    ClickableItemOptions options;
    options.height = 26;
    options.paddingh = 6;
    // The currency view and the drop-down's arrow, in the colour the item gives; a stored code
    // the loaded currencies lack shows as it is.
    const QString storedCode = context ? context->currency : QString();
    // The content is 100 + 20 = 120 wide and 16 high: the currency view followed by the arrow
    // strip.
    options.contentBuilder = ContentPainter{
        QSizeF(AccountProfileParts::currencyViewWidth + profileArrowWidth, AccountProfileParts::currencyPictureSize),
        [current, storedCode, self](QPainter& painter, const QRectF& box, const QColor& color) {
            // The panel font is used while the page lives; after that, the painter's own font.
            const QFont font =
                self ? ApplicationTheme::panelOf(self, PanelThemeLevel::level1).normal.font() : painter.font();
            const QRectF view(box.left(), box.top(), AccountProfileParts::currencyViewWidth, box.height());
            // current is null when there is no user context, no findCurrency, or the stored code
            // is not found.
            if (current) {
                AccountProfileParts::paintCurrency(painter, view, *current, font, color);
            } else {
                painter.setFont(font);
                painter.setPen(color);
                painter.drawText(view, Qt::AlignLeft | Qt::AlignVCenter, storedCode);
            }
            paintIcon(painter, Icons::keyboardArrowDown, QRectF(view.right(), box.top(), profileArrowWidth, box.height()),
                      16, color);
        }};
    // The page is weakly held here too, so a tap after the page is gone opens no menu.
    options.onTap = [self](QPointF) {
        if (self) self->openCurrencyMenu();
    };
    currency_ = new ClickableItem(options);
    layout->addPlacement({currency_, 3, 0, 2});
    return panel;
}

CurrencyMenu* AccountProfilePage::currencyMenu() const { return menu_.data(); }

void AccountProfilePage::openCurrencyMenu() {
    std::vector<CurrencyAssetPtr> choices;
    // Only non-null forex assets are offered; with no currencies callback the menu opens empty.
    if (services_->currencies)
        for (const CurrencyAssetPtr& currency : services_->currencies())
            if (currency && currency->type() == AssetType::forex) choices.push_back(currency);
    // Only one menu is open at a time.
    if (menu_) menu_->close();
    const UserContext* context = services_->userContext ? services_->userContext() : nullptr;
    const auto current = std::find_if(choices.begin(), choices.end(), [context](const CurrencyAssetPtr& currency) {
        return context && currency->code == context->currency;
    });
    // The row to scroll to is the stored currency's position, or 0 when it is not among the
    // choices; for choices EUR, USD, JPY with "USD" stored, the index is 1.
    const int currentIndex = current == choices.end() ? 0 : static_cast<int>(current - choices.begin());
    QPointer<AccountProfilePage> self(this);
    menu_ = new CurrencyMenu(currency_, std::move(choices), [self](const CurrencyAssetPtr& chosen) {
        if (!self || !chosen || !self->services_->userContext) return;
        UserContext* context = self->services_->userContext();
        if (!context) return;
        // Saved with the rest of the workspace.
        context->currency = chosen->code;
        self->rebuild();
    });
    menu_->scrollTo(currentIndex);
    // Placed just below the drop-down, its left edge aligned with the drop-down's, in global
    // coordinates because the menu is a popup window.
    menu_->move(currency_->mapToGlobal(QPoint(0, currency_->height())));
    menu_->show();
    menu_->setFocus();
}

void AccountProfilePage::showNotice(const QString& message) { AccountFormParts::showNotice(notice_, message); }

QCoro::Task<void> AccountProfilePage::runEdit(const Edit& edit) {
    QPointer<AccountProfilePage> self(this);
    // The dialog is hosted on this page's top-level window.
    const auto host = std::make_shared<WindowDialogHost>(window());
    const LocalizedText title(*edit.title);
    const LocalizedText label(*edit.label);
    const LocalizedText confirm(TextId::edit);
    const LocalizedText cancel(TextId::cancel);
    // Copied into the coroutine frame so the call does not depend on the caller's Edit across the
    // suspensions below.
    const std::function<QCoro::Task<void>(QString)> call = edit.call;
    const std::optional<QString> text = co_await showTextFieldDialog(*host, title, edit.initialText, label,
                                                                     profileEditOutlineIcon, confirm, cancel,
                                                                     edit.hidden);
    // A cancelled dialog or a missing service call ends here with no notice change and no rebuild.
    if (!text || !call) co_return;
    std::optional<QString> refusal;
    // Only ServerException is caught and turned into a notice; any other exception leaves the
    // coroutine.
    try {
        co_await call(*text);
    } catch (const ServerException& error) {
        refusal = error.toString();
    }
    // The page may be destroyed while the dialog or the call was pending, so self is checked
    // before touching it.
    if (!self) co_return;
    if (refusal) self->showNotice(*refusal);
    else self->notice_->hide();
    self->rebuild();
}

QCoro::Task<void> AccountProfilePage::onEditDisplayName() {
    const std::optional<UserAccount> account = services_->userAccount ? services_->userAccount() : std::nullopt;
    // Prefilled with the same name the identity row shows, including the fallback when there is no
    // account.
    const QString name = account ? account->displayName() : UserAccount(BackendUser{}).displayName();
    const Edit edit{&AccountTexts::changeDisplayName, name, &AccountTexts::enterDisplayName, false,
                    services_->updateUserDisplayName};
    co_await runEdit(edit);
}

QCoro::Task<void> AccountProfilePage::onEditEmail() {
    const std::optional<UserAccount> account = services_->userAccount ? services_->userAccount() : std::nullopt;
    const Edit edit{&AccountTexts::changeEmail, account ? account->user().email : QString(),
                    &AccountTexts::enterYourEmail, false, services_->updateUserEmail};
    co_await runEdit(edit);
}

QCoro::Task<void> AccountProfilePage::onEditPassword() {
    // The password dialog starts empty and hides what is typed.
    const Edit edit{&AccountTexts::changeYourPassword, QString(), &AccountTexts::enterNewPassword, true,
                    services_->updateUserPassword};
    co_await runEdit(edit);
}

QCoro::Task<void> AccountProfilePage::onDeleteImage() {
    // Copied first so the awaited call does not go through services_ while it is pending.
    const std::function<QCoro::Task<void>()> deleteAvatar = services_->deleteAvatar;
    if (deleteAvatar) co_await deleteAvatar();
}

void AccountProfilePage::onUploadImage() {
    const QString filter = QString::fromLatin1(imageFilter);
    // The chooseFile callback replaces the native dialog when set; both get the image filter.
    if (services_->chooseFile) services_->chooseFile(window(), filter);
    else QFileDialog::getOpenFileName(window(), QString(), QString(), filter);
}

}  // namespace zt
