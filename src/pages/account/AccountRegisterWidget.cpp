/*
 * Builds the registration form and runs its submission. The constructor stacks the header, the
 * optional provider tiles with a separator, the credential fields, the terms row, the create
 * button and a notice into one panel column. Field edits copy their text into email_ and
 * password_. The terms switch toggles a DisableWidget around the button. A tap launches onSubmit
 * with the shared services. onSubmit signs up, then either shows a server refusal in the notice or
 * calls the submitted callback. It then sends the registration event.
 */
#include "pages/account/AccountRegisterWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/result/ServerException.h"
#include "pages/account/AccountFormParts.h"
#include "pages/account/AccountLoginWidget.h"
#include "pages/account/AccountTexts.h"
#include "pages/account/SitePanel.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

namespace zt {

namespace {


}  // namespace

// setFixedSize takes the class's own sizeHint override, so the switch is always 26 by 14 pixels.
AccountTermsSwitch::AccountTermsSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void AccountTermsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(SitePanel::seedColor) : QColor(0xFF5A5A5A));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob leaves 2 pixels on each side. On the 14-pixel-high widget the track is 13 high, so
    // d is 9. The knob sits at left + 2 when off and at right - 2 - d when on.
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

AccountRegisterWidget::AccountRegisterWidget(AccountServicesPtr services, bool showProviders,
                                             std::function<void()> onSubmitted, QWidget* parent)
    : ThemedWidget(parent), services_(services ? std::move(services) : std::make_shared<AccountServices>()),
      onSubmitted_(std::move(onSubmitted)) {
    setMinimumWidth(minimumFormWidth);
    setMaximumSize(maximumFormWidth, maximumFormHeight);
    QList<QWidget*> views = AccountFormParts::header(AccountTexts::registerTitle,
                                                     LocalizedText(AccountTexts::createNewAccount),
                                                     AccountFormParts::SubtitleStyle::heading2);
    if (showProviders) {
        // Its connected callback adds nothing: the tiles run the whole sign-in themselves.
        providers_ = new AccountLoginWidget(services_, [] {}, false);
        views << providers_ << AccountFormParts::orSeparator();
    }
    // The lambdas keep the latest text of each field, and onSubmit reads these copies rather than
    // the widgets.
    const AccountFormParts::CredentialFields fields = AccountFormParts::credentialFields(
        18, false, [this](const QString& text) { email_ = text; }, [this](const QString& text) { password_ = text; });
    emailField_ = fields.email;
    passwordField_ = fields.password;
    views << emailField_ << passwordField_;

    auto* terms = new QWidget();
    auto* termsRow = new QHBoxLayout(terms);
    termsRow->setContentsMargins(0, 0, 0, 0);
    terms_ = new AccountTermsSwitch();
    termsRow->addWidget(terms_, 0, Qt::AlignTop);
    auto* termsText = new TextView(LocalizedText(AccountTexts::acceptTerms), TextView::panelNormal());
    termsText->setWordWrap(true);
    termsText->setFixedWidth(200);
    termsRow->addWidget(termsText);
    termsRow->addStretch(1);
    views << terms;

    // The tap lambda holds only this guarded pointer, so a tap arriving after the widget is
    // destroyed does nothing.
    QPointer<AccountRegisterWidget> self(this);
    ClickableItemOptions create;
    create.text = LocalizedText(AccountTexts::createAccount);
    create.height = 36;
    create.backgroundColor = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).backgroundColor;
    create.onTap = [self](QPointF) {
        if (self) launch(self->services_, self->onSubmit(), QStringLiteral("Registration"));
    };
    create_ = new ClickableItem(create);
    create_->setFocusPolicy(Qt::StrongFocus);
    create_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gate_ = new DisableWidget(true, create_);
    views << gate_;
    // The gate follows the switch. Checking it enables the gate, and unchecking it disables the
    // gate again.
    connect(terms_, &QAbstractButton::toggled, this, [this](bool on) { gate_->setDisabled(!on); });

    notice_ = AccountFormParts::notice();
    views << notice_;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SitePanel(AccountFormParts::column(views), SitePanelStyle::auth));
}

bool AccountRegisterWidget::termsAccepted() const { return terms_->isChecked(); }

// The services and the callback are copied first because the widget may be destroyed while signUp
// is awaited. Only notice_ needs the widget afterwards, and it is reached through the checked
// self.
QCoro::Task<void> AccountRegisterWidget::onSubmit() {
    QPointer<AccountRegisterWidget> self(this);
    AccountServicesPtr services = services_;
    std::function<void()> onSubmitted = onSubmitted_;
    std::optional<QString> refusal;
    try {
        // A missing signUp counts as success, so the callback still runs. Only ServerException is
        // caught; any other exception leaves the coroutine.
        if (services->signUp) co_await services->signUp(email_, password_);
    } catch (const ServerException& error) {
        refusal = error.toString();
    }
    if (refusal) {
        if (self) {
            AccountFormParts::showNotice(self->notice_, *refusal);
        }
    } else if (onSubmitted) {
        onSubmitted();
    }
    // This is reached after both a refusal and a success.
    if (services->onUserRegistration) co_await services->onUserRegistration();
}

}  // namespace zt
