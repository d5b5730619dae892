/*
 * Declares the terms switch and the registration form widget. The accessors return the child
 * widgets that the constructor creates and places in its layout.
 */
#pragma once

#include <QAbstractButton>
#include <functional>
#include <qcoro/qcorotask.h>

#include "pages/account/AccountServices.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

class AccountLoginWidget;
class ClickableItem;
class DisableWidget;
class ExtendedTextField;
class TextView;

// A small on/off switch for accepting the terms.
class AccountTermsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AccountTermsSwitch(QWidget* parent = nullptr);
    // The constructor applies this size through setFixedSize, so the switch never resizes.
    QSize sizeHint() const override { return {26, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The registration form: e-mail, password, the terms switch gating "Create Account"; with the
// provider flag, the provider tiles and "OR" above the fields.
class AccountRegisterWidget : public ThemedWidget {
    Q_OBJECT
public:
    // The constructor applies these values through setMinimumWidth and setMaximumSize.
    static constexpr int minimumFormWidth = 200;
    static constexpr int maximumFormWidth = 600;
    static constexpr int maximumFormHeight = 600;

    AccountRegisterWidget(AccountServicesPtr services, bool showProviders, std::function<void()> onSubmitted,
                          QWidget* parent = nullptr);

    // Public so it can be awaited directly; the create button launches it.
    QCoro::Task<void> onSubmit();

    bool termsAccepted() const;
    ExtendedTextField* emailField() const { return emailField_; }
    ExtendedTextField* passwordField() const { return passwordField_; }
    AccountTermsSwitch* termsSwitch() const { return terms_; }
    ClickableItem* createButton() const { return create_; }
    DisableWidget* createGate() const { return gate_; }
    // Null unless the form was built with showProviders.
    AccountLoginWidget* providers() const { return providers_; }
    TextView* notice() const { return notice_; }

private:
    // Never null: the constructor substitutes empty services when none are given.
    AccountServicesPtr services_;
    std::function<void()> onSubmitted_;
    // Updated on each field edit through the credential-field callbacks. onSubmit sends these two
    // values.
    QString email_;
    QString password_;
    AccountLoginWidget* providers_ = nullptr;
    ExtendedTextField* emailField_ = nullptr;
    ExtendedTextField* passwordField_ = nullptr;
    AccountTermsSwitch* terms_ = nullptr;
    ClickableItem* create_ = nullptr;
    DisableWidget* gate_ = nullptr;
    TextView* notice_ = nullptr;
};

}  // namespace zt
