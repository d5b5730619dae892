#pragma once

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "l10n/AppLocalizations.h"
#include "l10n/ThreeLanguageText.h"
#include "core/system/Clock.h"
#include "presentation/theming/ThemedWidget.h"
#include "services/brokers/auth_api/BrokerApiKey.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace zt {

class AppControllerPort;
class ClickableItem;
class DialogHostPort;
class ExtendedTextField;
class LocalVaultService;

// The API-key dialog's content: the broker's header, instructions, the optional Live / Sandbox
// switch, the key, secret and (optional) passphrase fields, Connect, "Remember me" and the
// consent with its terms-of-use link. Keys remembered for the broker and environment fill the
// fields when it opens and when the environment changes.
class AuthAPIWidget : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double dialogWidth = 500;
    static constexpr double dialogHeight = 480;
    static constexpr const char* termsOfUsePath = "/terms-of-use/";
    // Told in one line when the secure store cannot keep a key the user asked to remember.
    static constexpr ThreeLanguageText keyNotStoredText{
        "Could not store the key: the system keyring is unavailable",
        "Impossible d’enregistrer la clé : le trousseau du système est indisponible",
        "No se pudo guardar la clave: el llavero del sistema no está disponible"};

    struct Dependencies {
        LocalVaultService& vault;
        // The product's site, whose terms-of-use page the link opens; none: the link opens nothing.
        std::optional<QUrl> siteUrl;
        // Opens the link; none: the system browser.
        std::function<bool(const QUrl&)> urlOpener;
        // Told after Connect, so the workspace rebuilds; may be none.
        AppControllerPort* controller = nullptr;
        // Times the notice of a key that could not be stored; none: the system clock.
        std::shared_ptr<Clock> clock;
    };

    AuthAPIWidget(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey, Dependencies dependencies,
                  QWidget* parent = nullptr);

    // Shows the dialog modally over the host's window (500 × 480; a click outside does not
    // close it). Answers the remember choice of its Connect, false when it was closed.
    static QCoro::Task<bool> show(DialogHostPort& host, AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey,
                                  Dependencies dependencies);

    bool rememberApiKey() const { return rememberApiKey_; }
    bool isSandbox() const { return isSandbox_; }
    ExtendedTextField* keyField() const { return keyField_; }
    ExtendedTextField* secretField() const { return secretField_; }
    ExtendedTextField* passphraseField() const { return passphraseField_; }
    ClickableItem* connectButton() const { return connectButton_; }
    QWidget* liveButton() const { return liveButton_; }
    QWidget* sandboxButton() const { return sandboxButton_; }
    QCheckBox* rememberBox() const { return rememberBox_; }
    QLabel* consentLabel() const { return consent_; }
    // The broker's logo in the header; none when the request carries no logo.
    QLabel* logoLabel() const { return logo_; }
    // "… register here:" and the link to the broker's site; none when the request names no site.
    QLabel* accountLine() const { return accountLine_; }
    // Completes when the last load of remembered keys has filled the fields.
    bool isLoading() const { return loading_ > 0; }

    // The Live / Sandbox buttons change to the other environment and reload the fields.
    void switchSandboxLive();
    // Copies the fields into the API key, closes the dialog and records the remember choice.
    void onConnected();

protected:
    void showEvent(QShowEvent* event) override;
    void appearanceChanged() override;

private:
    QWidget* buildHeader();
    QWidget* buildSwitch();
    ExtendedTextField* addField(QVBoxLayout* layout, TextId label, char32_t icon, bool obscure);
    QCoro::Task<void> secureLoadKeys();
    void refreshSwitch();
    void openTermsOfUse();
    void openUrl(const QUrl& url);

    AuthAPIRequest request_;
    std::shared_ptr<BrokerApiKey> apiKey_;
    Dependencies deps_;
    bool rememberApiKey_ = false;
    bool isSandbox_ = false;
    bool loadedOnce_ = false;
    int loading_ = 0;
    ExtendedTextField* keyField_ = nullptr;
    ExtendedTextField* secretField_ = nullptr;
    ExtendedTextField* passphraseField_ = nullptr;
    ClickableItem* connectButton_ = nullptr;
    QWidget* liveButton_ = nullptr;
    QWidget* sandboxButton_ = nullptr;
    QCheckBox* rememberBox_ = nullptr;
    QLabel* consent_ = nullptr;
    QLabel* accountLine_ = nullptr;
    QLabel* logo_ = nullptr;
};

// The dialog as the connectors reach it.
class AuthAPIDialogPrompt final : public AuthApiPrompt {
public:
    AuthAPIDialogPrompt(DialogHostPort& host, AuthAPIWidget::Dependencies dependencies)
        : host_(host), deps_(std::move(dependencies)) {}

    QCoro::Task<bool> show(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey) override;
    // Never fails the connection: a secure store that cannot keep the key (no keyring, a locked
    // or refused one) is logged and told to the user in one line over the host's window
    // ("Could not store the key: the system keyring is unavailable"), never in the store's words.
    QCoro::Task<void> secureSaveKeys(AuthAPIRequest request, BrokerApiKey apiKey, bool remember) override;

private:
    DialogHostPort& host_;
    AuthAPIWidget::Dependencies deps_;
};

}  // namespace zt
