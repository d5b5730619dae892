/*
 * Draws the provider sign-in tiles and handles their clicks. signinButtonText maps each provider
 * to its second-line text, and through hasLogo it also defines which providers get a tile.
 * paintSigninLogo draws a letter mark for the same five providers. paintEvent fills a rounded tile
 * in the theme's level2 colour and tints it with the accent colour while hovered or pressed. It
 * then draws the mark and two lines of text. The hover and mouse events keep hovered_ and
 * pressed_, and a release inside the tile after a press calls onTap_.
 */
#include "pages/account/SigninButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "pages/account/AccountTexts.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"

namespace zt {

namespace {

// Returns null for any provider without a tile; hasLogo and providerText both rely on this.
const ThreeLanguageText* signinButtonText(AuthenticationProvider provider) {
    switch (provider) {
        case AuthenticationProvider::google: return &AccountTexts::withGoogle;
        case AuthenticationProvider::discord: return &AccountTexts::withDiscord;
        case AuthenticationProvider::twitter: return &AccountTexts::withX;
        case AuthenticationProvider::linkedin: return &AccountTexts::withLinkedIn;
        case AuthenticationProvider::facebook: return &AccountTexts::withFacebook;
        default: return nullptr;
    }
}

}  // namespace

// Our own provider marks: the provider's initial on its brand colour.
void paintSigninLogo(QPainter& painter, AuthenticationProvider provider, const QRectF& box) {
    QColor colour;
    QString letter;
    switch (provider) {
        case AuthenticationProvider::google: colour = QColor(0xFFEA4335); letter = QStringLiteral("G"); break;
        case AuthenticationProvider::discord: colour = QColor(0xFF5865F2); letter = QStringLiteral("D"); break;
        case AuthenticationProvider::twitter: colour = QColor(0xFF000000); letter = QStringLiteral("X"); break;
        case AuthenticationProvider::linkedin: colour = QColor(0xFF0A66C2); letter = QStringLiteral("in"); break;
        case AuthenticationProvider::facebook: colour = QColor(0xFF1877F2); letter = QStringLiteral("f"); break;
        // An unlisted provider leaves the painter untouched and draws nothing.
        default: return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(box, 5, 5);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, letter);
}

SigninButton::SigninButton(std::function<void()> onTap, AuthenticationProvider provider, QWidget* parent)
    : ThemedWidget(parent), onTap_(std::move(onTap)), provider_(provider) {
    // tileSize fixes both sides, and the paint code places the mark and the text at fixed offsets
    // inside it.
    setFixedSize(tileSize, tileSize);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QString SigninButton::providerText() const {
    const ThreeLanguageText* text = signinButtonText(provider_);
    // Empty for a provider without a tile, so its second line is drawn blank.
    return text ? LocalizedText(*text).resolve(this) : QString();
}

bool SigninButton::hasLogo(AuthenticationProvider provider) { return signinButtonText(provider) != nullptr; }

void SigninButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = toQColor(ApplicationTheme::panelOf(this, PanelThemeLevel::accent).backgroundColor);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, toQColor(ApplicationTheme::panelOf(this, PanelThemeLevel::level2).backgroundColor));
    if (hovered_ || pressed_) {
        QColor tint = accent;
        // A press tints twice as strongly as a hover: 0.2 against 0.1 alpha.
        tint.setAlphaF(pressed_ ? 0.2 : 0.1);
        painter.fillPath(path, tint);
    }
    QColor border = accent;
    border.setAlphaF(0.4);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(path);

    constexpr int inset = 10;
    // The mark is a 24-pixel square at the inset, 12 pixels from the top. It ends at 36, so the
    // text starting at 48 sits below it.
    paintSigninLogo(painter, provider_, QRectF(inset, 12, 24, 24));
    const QString signIn = LocalizedText(AccountTexts::signIn).resolve(this);
    const QString provider = providerText();
    // Size 11, smaller only where a language's text would not fit the tile.
    QFont font = painter.font();
    font.setBold(false);
    const int available = width() - 2 * inset;
    // Tries 11 down to 8 pixels and keeps the first size at which both lines fit the width minus
    // both insets. For example, a 96-pixel tile leaves 76 pixels. If no size fits, the loop ends
    // at 8 anyway.
    for (int size = 11; size >= 8; --size) {
        font.setPixelSize(size);
        const QFontMetrics fit(font);
        if (fit.horizontalAdvance(signIn) <= available && fit.horizontalAdvance(provider) <= available) break;
    }
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textTop = 48;
    painter.setPen(QColor(0xFF9E9E9E));
    painter.drawText(QRect(inset, textTop, available, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, signIn);
    painter.setPen(Qt::white);
    // The second line sits one line height plus 2 pixels below the first.
    painter.drawText(QRect(inset, textTop + metrics.height() + 2, available, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, provider);
}

void SigninButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SigninButton::leaveEvent(QEvent*) {
    // Leaving also cancels a press, so a release after the pointer has left never taps.
    hovered_ = pressed_ = false;
    update();
}

void SigninButton::mousePressEvent(QMouseEvent* event) {
    // Only the left button arms a tap; other buttons are ignored.
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void SigninButton::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs a press that started here and a release inside the tile. onTap_ runs last, after
    // the state is reset and a repaint is queued.
    const bool tapped = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    if (tapped && onTap_) onTap_();
}

}  // namespace zt
