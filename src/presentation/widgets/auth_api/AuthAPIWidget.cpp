/*
 * Builds the API-key dialog's content from top to bottom in the constructor. It fills the key
 * fields from the vault after the first show and again on each Live / Sandbox switch through
 * secureLoadKeys, which counts pending loads in loading_ and drops a result whose environment no
 * longer matches. Connect copies the fields into the shared BrokerApiKey and closes the dialog
 * with the remember choice as its result value. show turns that value into its bool and clears the
 * key when the dialog ends without one. AuthAPIDialogPrompt forwards to show, and it turns a
 * failed save into a logged error and a brief notice.
 */
#include "presentation/widgets/auth_api/AuthAPIWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "presentation/ports/AppControllerPort.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/Divider.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include "services/brokers/auth_api/BrokerApiKeyVault.h"

namespace zt {

namespace {

constexpr IconData keyIcon{0xE0DA};       // vpn_key
constexpr IconData securityIcon{0xE32A};  // security
constexpr IconData messageIcon{0xE0D8};   // textsms
// Height of each field's box and of the Connect button.
constexpr int fieldHeight = 32;
// Spacing of both the content column and the header row.
constexpr int gap = 8;
// The switch labels and the link text are plain strings, so they are shown the same in every
// language.
const QString liveText = QStringLiteral("Live");
const QString sandboxText = QStringLiteral("Sandbox");
const QString termsOfUseText = QStringLiteral("terms of use");

// One half of the Live / Sandbox switch: the current environment in the accent colour with a
// white label, the other on the third panel level with its label dimmed to 40 %.
class EnvironmentButton final : public QAbstractButton {
public:
    // The fixed 180 × 30 size and zero row spacing let the two halves meet in the middle of the
    // switch row. The alignment places the label inside 12 px side insets.
    EnvironmentButton(const QString& label, Qt::Alignment alignment) : alignment_(alignment) {
        setText(label);
        setFixedSize(180, 30);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // The button keeps no checked state of its own: refreshSwitch drives it from the widget's
    // isSandbox_, and this only stores the flag and repaints.
    void setCurrent(bool current) {
        current_ = current;
        update();
    }
    bool isCurrent() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
        const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(current_ ? accent.qbackground() : level3.qbackground());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        QColor label = current_ ? QColor(Qt::white) : level3.normal.qcolor();
        if (!current_) label.setAlphaF(0.4F);
        painter.setPen(label);
        painter.setFont(level3.normal.font());
        // The horizontal alignment given at construction is combined with vertical centring and
        // cast to int for drawText.
        painter.drawText(rect().adjusted(12, 0, -12, 0), static_cast<int>(alignment_ | Qt::AlignVCenter), text());
    }

private:
    Qt::Alignment alignment_;
    bool current_ = false;
};

// A word-wrapped text view in the panel's normal style; it is reparented to whichever widget's
// layout it is added to.
TextView* wrapped(LocalizedText text) {
    auto* view = new TextView(std::move(text), TextView::panelNormal());
    view->setWordWrap(true);
    return view;
}

// The warning line and the consent: rich texts that follow the scope's language.
class RichLine final : public ThemedWidget {
public:
    // html is called with this widget on every appearance change and every show, so the rich text
    // is rebuilt against the scope it resolves at that moment.
    explicit RichLine(std::function<QString(const QWidget*)> html) : html_(std::move(html)) {
        label_ = new QLabel(this);
        label_->setWordWrap(true);
        label_->setTextFormat(Qt::RichText);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label_);
    }
    QLabel* label() const { return label_; }

protected:
    // The font and WindowText colour are set from the panel's normal style before the text is
    // rebuilt, so both follow the current theme.
    void appearanceChanged() override {
        const PanelThemeData& panel = ApplicationTheme::panelOf(this);
        label_->setFont(panel.normal.font());
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, panel.normal.qcolor());
        label_->setPalette(palette);
        label_->setText(html_(this));
        ThemedWidget::appearanceChanged();
    }
    // Each show re-runs appearanceChanged, so the text matches the scope the widget is shown in.
    void showEvent(QShowEvent* event) override {
        appearanceChanged();
        ThemedWidget::showEvent(event);
    }

private:
    std::function<QString(const QWidget*)> html_;
    QLabel* label_;
};

// Resolves the text for the context widget and escapes it, so its characters cannot be read as
// markup inside the rich labels.
QString escaped(TextId id, const QWidget* context) { return LocalizedText(id).resolve(context).toHtmlEscaped(); }

}  // namespace

AuthAPIWidget::AuthAPIWidget(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey, Dependencies dependencies,
                             QWidget* parent)
    : ThemedWidget(parent), request_(std::move(request)), apiKey_(std::move(apiKey)), deps_(std::move(dependencies)) {
    // A null key is replaced, so onConnected can always write through apiKey_.
    if (!apiKey_) apiKey_ = std::make_shared<BrokerApiKey>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    layout->addWidget(buildHeader());
    layout->addWidget(wrapped(TextId::apiKeyInstructions));
    // The account line exists only for a valid register URL; otherwise accountLine_ stays null.
    if (request_.registerUrl.isValid()) {
        // The line ends with its colon: the broker's site follows it as a link.
        const QUrl site = request_.registerUrl;
        // The link targets the fully encoded URL and shows only its host; both are escaped before
        // they go into the attribute and the text.
        auto* account = new RichLine([site](const QWidget* w) {
            return escaped(TextId::apiKeyAccountLine, w) +
                   QStringLiteral(" <a href=\"%1\" style=\"color:#2196F3; text-decoration:underline;\">%2</a>")
                       .arg(site.toString(QUrl::FullyEncoded).toHtmlEscaped(), site.host().toHtmlEscaped());
        });
        accountLine_ = account->label();
        accountLine_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // Any activated link opens the captured URL; the href that the signal passes is not read.
        QObject::connect(accountLine_, &QLabel::linkActivated, this, [this, site] { openUrl(site); });
        layout->addWidget(account);
    }
    // The lead is trimmed and set in bold, followed by the warning text.
    layout->addWidget(new RichLine([](const QWidget* w) {
        return QStringLiteral("<b>%1</b> %2").arg(escaped(TextId::apiKeyWarningLead, w).trimmed(),
                                                   escaped(TextId::apiKeyWarning, w));
    }));
    layout->addWidget(new Divider());
    // Without the switch, liveButton_ and sandboxButton_ stay null, which refreshSwitch checks
    // before using them.
    if (request_.showSandboxSwitch) layout->addWidget(buildSwitch());
    // Fields are added in the order key, secret, passphrase, each as a label view over a
    // fixed-height box. Only the key is shown in clear text.
    keyField_ = addField(layout, TextId::apiKeyLabel, keyIcon.codePoint, false);
    secretField_ = addField(layout, TextId::apiSecretLabel, securityIcon.codePoint, true);
    if (request_.showPassphrase) passphraseField_ = addField(layout, TextId::apiPassphraseLabel, messageIcon.codePoint, true);
    layout->addStretch(1);

    ClickableItemOptions connect;
    connect.text = LocalizedText(TextId::apiKeyConnect);
    connect.type = ClickableItemType::button;
    connect.height = fieldHeight;
    connect.expand = true;
    // Both colours are read once, from the accent panel in scope at construction.
    connect.backgroundColor = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).backgroundColor;
    connect.textStyle = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).normal;
    // The tap position is ignored; any tap on the button connects.
    connect.onTap = [this](QPointF) { onConnected(); };
    connectButton_ = new ClickableItem(connect);
    layout->addWidget(connectButton_);

    rememberBox_ = new QCheckBox();
    // The click flips rememberApiKey_ and sets the box from it, which keeps the box in step with
    // the flag that secureLoadKeys may also set.
    QObject::connect(rememberBox_, &QCheckBox::clicked, this, [this] {
        rememberApiKey_ = !rememberApiKey_;
        rememberBox_->setChecked(rememberApiKey_);
    });
    layout->addWidget(rememberBox_, 0, Qt::AlignLeft);

    // The terms are on the vendor's site: without it the consent has no link to them.
    auto* consent = new RichLine([hasSite = deps_.siteUrl.has_value()](const QWidget* w) -> QString {
        if (!hasSite) return escaped(TextId::apiKeyConsent, w);
        return escaped(TextId::apiKeyConsent, w) +
               QStringLiteral(" <a href=\"terms\" style=\"color:#2196F3; text-decoration:underline;\">"
                              "<small>%1</small></a>")
                   .arg(termsOfUseText);
    });
    consent_ = consent->label();
    consent_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(consent_, &QLabel::linkActivated, this, [this] { openTermsOfUse(); });
    layout->addWidget(consent);

    // Tab moves key → secret, then → passphrase when that field exists.
    setTabOrder(keyField_->lineEdit(), secretField_->lineEdit());
    if (passphraseField_) setTabOrder(secretField_->lineEdit(), passphraseField_->lineEdit());
    // Gives the remember box its label before the first show.
    appearanceChanged();
}

QWidget* AuthAPIWidget::buildHeader() {
    auto* header = new QWidget();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    // The logo appears only when the request carries an image, scaled to fit 32 × 32 with its
    // aspect ratio kept.
    if (!request_.brokerIcon.isNull()) {
        logo_ = new QLabel();
        logo_->setPixmap(QPixmap::fromImage(request_.brokerIcon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        row->addWidget(logo_);
    }
    // The broker's name takes the remaining width (stretch 1), in the level-1 heading style
    // resolved for the view.
    row->addWidget(new TextView(request_.brokerName, [](const QWidget* w) {
        return ApplicationTheme::panelOf(w, PanelThemeLevel::level1).heading1;
    }), 1);
    return header;
}

QWidget* AuthAPIWidget::buildSwitch() {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* live = new EnvironmentButton(liveText, Qt::AlignLeft);
    auto* sandbox = new EnvironmentButton(sandboxText, Qt::AlignRight);
    // Both halves toggle rather than select, so clicking the current half also flips the
    // environment and reloads the fields.
    for (EnvironmentButton* button : {live, sandbox})
        QObject::connect(button, &QAbstractButton::clicked, this, [this] { switchSandboxLive(); });
    row->addStretch(1);
    row->addWidget(live);
    row->addWidget(sandbox);
    row->addStretch(1);
    liveButton_ = live;
    sandboxButton_ = sandbox;
    // Paints the initial state; Live is current because isSandbox_ starts false.
    refreshSwitch();
    return box;
}

ExtendedTextField* AuthAPIWidget::addField(QVBoxLayout* layout, TextId label, char32_t icon, bool obscure) {
    layout->addWidget(new TextView(LocalizedText(label), TextView::panelNormal()));
    ExtendedTextFieldOptions options;
    options.suffixIcon = IconData{icon};
    options.iconSize = 16;
    options.obscureText = obscure;
    // Autofocus goes only to the key field.
    options.autofocus = label == TextId::apiKeyLabel;
    auto* field = new ExtendedTextField(QString(), LocalizedText(label), options);
    auto* box = new QWidget();
    // The box has a fixed height, and the field sits vertically centred inside it.
    box->setFixedHeight(fieldHeight);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(field, 0, Qt::AlignVCenter);
    layout->addWidget(box);
    return field;
}

void AuthAPIWidget::refreshSwitch() {
    if (!liveButton_) return;
    // The static_cast relies on buildSwitch storing EnvironmentButtons in both pointers.
    static_cast<EnvironmentButton*>(liveButton_)->setCurrent(!isSandbox_);
    static_cast<EnvironmentButton*>(sandboxButton_)->setCurrent(isSandbox_);
}

void AuthAPIWidget::appearanceChanged() {
    rememberBox_->setText(LocalizedText(TextId::apiKeyRememberMe).resolve(this));
    ThemedWidget::appearanceChanged();
}

void AuthAPIWidget::showEvent(QShowEvent* event) {
    // The box's label in the language of the scope the dialog opened in.
    rememberBox_->setText(LocalizedText(TextId::apiKeyRememberMe).resolve(this));
    ThemedWidget::showEvent(event);
    // The vault is read only on the first show; later shows only re-set the label.
    if (loadedOnce_) return;
    loadedOnce_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { launch(this, secureLoadKeys(), QStringLiteral("API keys")); });
}

QCoro::Task<void> AuthAPIWidget::secureLoadKeys() {
    // The QPointer tells whether the widget was destroyed while the vault call was pending; no
    // member is touched after the await until this is checked.
    QPointer<AuthAPIWidget> self(this);
    // Incremented before the await and decremented only after it returns to a live widget, so
    // isLoading stays true while any load is pending.
    ++loading_;
    // The fields are cleared first, so values from the previous environment are not shown while
    // loading.
    for (ExtendedTextField* field : {keyField_, secretField_, passphraseField_})
        if (field) field->setText(QString());
    // The environment is captured before the await. Example: a Live load is pending and the user
    // switches to Sandbox, so sandbox is false and isSandbox_ is true. This result is dropped, and
    // the newer load fills the fields.
    const bool sandbox = isSandbox_;
    BrokerApiKeyVault keys(deps_.vault);
    const BrokerApiKeyVault::Stored stored = co_await keys.load(request_.brokerName, sandbox);
    if (!self) co_return;
    --loading_;
    if (sandbox != isSandbox_) co_return;  // the environment changed meanwhile
    // remember is optional: with no stored choice, the flag and the box keep their current state.
    if (stored.remember) {
        rememberApiKey_ = *stored.remember;
        rememberBox_->setChecked(rememberApiKey_);
    }
    keyField_->setText(stored.key);
    secretField_->setText(stored.secret);
    if (passphraseField_) passphraseField_->setText(stored.passphrase);
}

void AuthAPIWidget::switchSandboxLive() {
    // Each switch starts a new load without stopping the earlier one; the environment check in
    // secureLoadKeys discards the stale result.
    isSandbox_ = !isSandbox_;
    refreshSwitch();
    launch(this, secureLoadKeys(), QStringLiteral("API keys"));
}

void AuthAPIWidget::onConnected() {
    // The fields as they read now: a value typed without Enter counts too.
    apiKey_->key = keyField_->text();
    apiKey_->secret = secretField_->text();
    // Without a passphrase field the passphrase is set empty, so no earlier value is kept.
    apiKey_->passphrase = passphraseField_ ? passphraseField_->text() : QString();
    apiKey_->isSandbox = isSandbox_;
    // The remember flag becomes the dialog's result value, which show reads as a bool. With no
    // enclosing dialog nothing closes, but the key is still written and the controller still
    // notified.
    if (ExtendedDialog* dialog = ExtendedDialog::of(this)) dialog->closeWith(rememberApiKey_);
    if (deps_.controller) deps_.controller->notify();
}

void AuthAPIWidget::openTermsOfUse() {
    if (deps_.siteUrl) openUrl(deps_.siteUrl->resolved(QUrl(QLatin1String(termsOfUsePath))));
}

void AuthAPIWidget::openUrl(const QUrl& url) {
    // The opener's bool result is ignored.
    if (deps_.urlOpener)
        deps_.urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

QCoro::Task<bool> AuthAPIWidget::show(DialogHostPort& host, AuthAPIRequest request,
                                      std::shared_ptr<BrokerApiKey> apiKey, Dependencies dependencies) {
    // A null key is replaced here too, so the content and the close callback share one object.
    if (!apiKey) apiKey = std::make_shared<BrokerApiKey>();
    auto* content = new AuthAPIWidget(std::move(request), apiKey, std::move(dependencies));
    ExtendedDialogOptions options;
    options.width = dialogWidth;
    options.height = dialogHeight;
    options.wrapContent = false;
    options.barrierDismissible = false;
    // The close callback clears the key's values and answers true.
    options.onCloseAsync = [apiKey]() -> QCoro::Task<bool> {
        apiKey->clear();
        co_return true;
    };
    // An empty result means the dialog ended without a value from onConnected; the key is then
    // cleared and false returned.
    const std::optional<QVariant> remember = co_await showExtendedDialog(host, content, std::move(options));
    if (!remember) {
        apiKey->clear();
        co_return false;
    }
    co_return remember->toBool();
}

QCoro::Task<bool> AuthAPIDialogPrompt::show(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey) {
    // deps_ is copied into each call, so the dialog gets the prompt's vault, site, opener,
    // controller and clock.
    co_return co_await AuthAPIWidget::show(host_, std::move(request), std::move(apiKey), deps_);
}

QCoro::Task<void> AuthAPIDialogPrompt::secureSaveKeys(AuthAPIRequest request, BrokerApiKey apiKey, bool remember) {
    BrokerApiKeyVault keys(deps_.vault);
    // Only a failed save goes on to the notice; a successful save returns at once.
    bool stored = true;
    try {
        // The task is created and awaited in separate steps, both inside the try, so an exception
        // from starting the save or from awaiting it is caught.
        auto saving = keys.save(request.brokerName, std::move(apiKey), remember);
        co_await std::move(saving);
    } catch (const std::exception& error) {
        // The store's own text (a D-Bus error, say) holds no secret: it goes to the log only.
        LogService::error(error, QStringLiteral("Storing the API key of ") + request.brokerName);
        stored = false;
    }
    if (stored) co_return;
    QWidget* window = host_.rootWindow();
    // With no root window, the failure is recorded only in the log.
    if (!window) co_return;
    // An injected clock is used when given; otherwise the system clock times the notice.
    const std::shared_ptr<Clock> clock = deps_.clock ? deps_.clock : Clock::system();
    BriefNotice::show(window, LocalizedText(AuthAPIWidget::keyNotStoredText).resolve(window), BriefNotice::errorColor,
                      *clock);
}

}  // namespace zt
