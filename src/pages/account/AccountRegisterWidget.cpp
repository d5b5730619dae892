#include "pages/account/AccountRegisterWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/result/ServerException.h"
#include "pages/account/AccountLoginWidget.h"
#include "pages/account/AccountTexts.h"
#include "pages/account/SitePanel.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/Divider.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

namespace zt {

namespace {

constexpr IconData accountRegisterAtIcon{0xE0E6};
constexpr IconData accountRegisterEyeIcon{0xE8F4};

}  // namespace

AccountTermsSwitch::AccountTermsSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void AccountTermsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(SitePanel::seedColor) : QColor(0xFF5A5A5A));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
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
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(new SiteAppIcon(), 0, Qt::AlignHCenter);
    auto* title = new TextView(LocalizedText(AccountTexts::registerTitle), [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).heading1;
    });
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    auto* subtitle = new TextView(LocalizedText(AccountTexts::createNewAccount), [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).heading2;
    });
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    if (showProviders) {
        // Its connected callback adds nothing: the tiles run the whole sign-in themselves.
        providers_ = new AccountLoginWidget(services_, [] {}, false);
        layout->addWidget(providers_);
        auto* separator = new QHBoxLayout();
        separator->addWidget(new Divider(), 1);
        separator->addWidget(new TextView(LocalizedText(AccountTexts::orSeparator), [](const QWidget* widget) {
            const Color accent = ApplicationTheme::panelOf(widget, PanelThemeLevel::accent).backgroundColor;
            return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).normal.withColor(accent).withWeight(500);
        }));
        separator->addWidget(new Divider(), 1);
        layout->addLayout(separator);
    }

    ExtendedTextFieldOptions emailOptions;
    emailOptions.suffixIcon = accountRegisterAtIcon;
    emailOptions.iconSize = 18;
    emailOptions.onSubmitted = [this](const QString& text) { email_ = text; };
    emailField_ = new ExtendedTextField(std::nullopt, LocalizedText(AccountTexts::enterEmail), emailOptions);
    emailField_->setFixedHeight(32);
    layout->addWidget(emailField_);
    ExtendedTextFieldOptions passwordOptions;
    passwordOptions.suffixIcon = accountRegisterEyeIcon;
    passwordOptions.iconSize = 18;
    passwordOptions.obscureText = true;
    passwordOptions.onSubmitted = [this](const QString& text) { password_ = text; };
    passwordField_ = new ExtendedTextField(std::nullopt, LocalizedText(AccountTexts::enterPassword), passwordOptions);
    passwordField_->setFixedHeight(32);
    layout->addWidget(passwordField_);
    setTabOrder(emailField_, passwordField_);

    auto* termsRow = new QHBoxLayout();
    terms_ = new AccountTermsSwitch();
    termsRow->addWidget(terms_, 0, Qt::AlignTop);
    auto* termsText = new TextView(LocalizedText(AccountTexts::acceptTerms), TextView::panelNormal());
    termsText->setWordWrap(true);
    termsText->setFixedWidth(200);
    termsRow->addWidget(termsText);
    termsRow->addStretch(1);
    layout->addLayout(termsRow);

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
    layout->addWidget(gate_);
    connect(terms_, &QAbstractButton::toggled, this, [this](bool on) { gate_->setDisabled(!on); });

    notice_ = new TextView(LocalizedText(QString()), TextView::panelNormal());
    notice_->setWordWrap(true);
    notice_->hide();
    layout->addWidget(notice_);
    layout->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SitePanel(column, SitePanelStyle::auth));
}

bool AccountRegisterWidget::termsAccepted() const { return terms_->isChecked(); }

QCoro::Task<void> AccountRegisterWidget::onSubmit() {
    QPointer<AccountRegisterWidget> self(this);
    AccountServicesPtr services = services_;
    std::function<void()> onSubmitted = onSubmitted_;
    std::optional<QString> refusal;
    try {
        if (services->signUp) co_await services->signUp(email_, password_);
    } catch (const ServerException& error) {
        refusal = error.toString();
    }
    if (refusal) {
        if (self) {
            self->notice_->setText(LocalizedText(*refusal));
            self->notice_->show();
        }
    } else if (onSubmitted) {
        onSubmitted();
    }
    if (services->onUserRegistration) co_await services->onUserRegistration();
}

}  // namespace zt
