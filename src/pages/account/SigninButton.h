#pragma once

#include <QWidget>

class QPainter;
#include <functional>

#include "models/user/UserAccount.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

// A 100 by 100 tile offering a sign-in provider: its logo, "Sign In" and the provider's text.
// A provider without a text (email, apple) shows neither text nor logo.
class SigninButton : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int tileSize = 100;

    SigninButton(std::function<void()> onTap, AuthenticationProvider provider, QWidget* parent = nullptr);

    AuthenticationProvider provider() const { return provider_; }
    // The provider's text in the active language; empty for a provider without one.
    QString providerText() const;
    static bool hasLogo(AuthenticationProvider provider);
    QSize sizeHint() const override { return {tileSize, tileSize}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    AuthenticationProvider provider_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// Our own provider marks: the provider's initial on its brand colour; nothing for a provider
// without a logo.
void paintSigninLogo(QPainter& painter, AuthenticationProvider provider, const QRectF& box);

}  // namespace zt
