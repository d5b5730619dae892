/*
 * Paints the profile page's small parts and defines its two custom widgets. The free functions
 * draw a currency view (picture, symbol, code) and a provider mark, and are used both by the
 * page's drop-down and by CurrencyMenu rows. ProfileTextButton sizes itself from the theme font
 * and reports taps released inside it. CurrencyMenu is a popup list of a fixed number of visible
 * rows; first_ is the top row in view and hovered_ the highlighted one, and mouse, wheel and keys
 * move them, while choose closes the menu and passes the currency to the owner's callback.
 */
#include "pages/account/AccountProfileParts.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>
#include <algorithm>

#include "core/log/LogService.h"
#include "models/assets/AbstractAsset.h"
#include "pages/account/SigninButton.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "services/brokers/icons/TradingIconsService.h"

namespace zt {

namespace {

constexpr IconData profileMailGlyph{0xE158};
constexpr IconData profileAppleGlyph{0xEA80};
constexpr double profileButtonGap = 6;
constexpr double profileButtonIconSize = 16;

}  // namespace

namespace AccountProfileParts {

QImage currencyPicture(const QString& code) {
    static const QRegularExpression threeLetters(QStringLiteral("^[A-Za-z]{3}$"));
    QImage picture;
    // The code names a file: only a plain three-letter code is looked up.
    if (threeLetters.match(code).hasMatch())
        picture = TradingIconsService::builtInImage(QLatin1String(TradingIconsService::currencyImageFolder) +
                                                    code.toLower() + QStringLiteral(".png"));
    if (picture.isNull()) picture = TradingIconsService::builtInImage(QLatin1String(TradingIconsService::genericImage));
    // When even the generic picture is missing, a null image is returned and the caller skips
    // drawing it.
    if (picture.isNull()) return picture;
    return picture.scaled(currencyPictureSize, currencyPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void paintCurrency(QPainter& painter, const QRectF& box, const CurrencyAsset& currency, const QFont& font,
                   const QColor& color) {
    // The picture is vertically centred at the left edge: in a 24-high row it starts 4 below the
    // top.
    const QRectF picture(box.left(), box.center().y() - currencyPictureSize / 2.0, currencyPictureSize,
                         currencyPictureSize);
    const QImage image = currencyPicture(currency.code);
    if (!image.isNull()) painter.drawImage(picture, image);
    painter.setFont(font);
    painter.setPen(color);
    // The text area starts 22 to the right (16 picture + 6 gap); the code is drawn right-aligned
    // in it.
    const QRectF text = box.adjusted(currencyPictureSize + 6, 0, 0, 0);
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, currency.code);
    // The font as the painter resolved it.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double codeWidth = metrics.horizontalAdvance(currency.code);
    // The symbol gets what is left of the text area: 6 less than the space the code does not use.
    // For a 100-wide box and a 28-wide code, that leaves 78 − 28 − 6 = 44.
    const QRectF symbol = text.adjusted(0, 0, -codeWidth - 6, 0);
    painter.drawText(symbol, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(currency.symbol, Qt::ElideRight, std::max(0.0, symbol.width())));
}

void paintProviderMark(QPainter& painter, AuthenticationProvider provider, const QRectF& box) {
    if (SigninButton::hasLogo(provider)) {
        paintSigninLogo(painter, provider, box);
        return;
    }
    painter.setPen(Qt::NoPen);
    // Providers without a logo get a rounded tile with a white glyph at 70% of its height:
    // profileAppleGlyph for apple, profileMailGlyph for every other provider.
    painter.setBrush(provider == AuthenticationProvider::apple ? QColor(0xFF000000) : QColor(0xFF5F6368));
    painter.drawRoundedRect(box, 5, 5);
    paintIcon(painter, provider == AuthenticationProvider::apple ? profileAppleGlyph : profileMailGlyph, box,
              box.height() * 0.7, Qt::white);
}

}  // namespace AccountProfileParts

// ---- text button

ProfileTextButton::ProfileTextButton(LocalizedText text, IconData icon, std::function<void()> onTap, QWidget* parent)
    : ThemedWidget(parent), text_(std::move(text)), icon_(icon), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A fixed size policy makes layouts use sizeHint exactly, so the text is never cut.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProfileTextButton::sizeHint() const {
    const TextStyle style = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level1).normal;
    const QFontMetricsF metrics(style.font().resolve(font()));
    // Left pad 4 + text + gap 6 + icon 16 + right pad 4; a text 80 wide gives 110.
    const double width = 8 + metrics.horizontalAdvance(text()) + profileButtonGap + profileButtonIconSize;
    // The height is the font height, but at least the 16 of the icon, plus 8; both values are
    // rounded up.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(std::max(metrics.height(), 16.0) + 8))};
}

void ProfileTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level1);
    if (hovered_) {
        // The hover tint is the accent panel's background at 15% opacity.
        QColor tint = toQColor(ApplicationTheme::panelOf(this, PanelThemeLevel::accent).backgroundColor);
        tint.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const QColor color = panel.normal.qcolor();
    // The icon sits 4 from the right edge; the text fills the rest, ending one gap before the
    // icon.
    const QRectF icon(width() - 4 - profileButtonIconSize, 0, profileButtonIconSize, height());
    painter.setFont(panel.normal.font());
    painter.setPen(color);
    painter.drawText(QRectF(4, 0, icon.left() - profileButtonGap - 4, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    paintIcon(painter, icon_, icon, profileButtonIconSize, color);
}

void ProfileTextButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void ProfileTextButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void ProfileTextButton::mouseReleaseEvent(QMouseEvent* event) {
    // The tap fires only for a left-button release inside the button, so pressing and dragging off
    // it cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void ProfileTextButton::appearanceChanged() {
    // The size hint depends on the theme font and the resolved text, so layouts are told to ask
    // again.
    updateGeometry();
    update();
}

// ---- currency menu

CurrencyMenu::CurrencyMenu(QWidget* owner, std::vector<CurrencyAssetPtr> currencies,
                           std::function<void(const CurrencyAssetPtr&)> onChosen)
    : ThemedWidget(owner, Qt::Popup | Qt::FramelessWindowHint), currencies_(std::move(currencies)),
      onChosen_(std::move(onChosen)) {
    // Deleted when closed, so the page's QPointer to it goes null and a new menu is built each
    // time.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // 124 wide; the height fits the shown rows plus a 2-pixel border top and bottom: 30 currencies
    // give 12 rows and 292, and an empty list still gets one row's height, 28.
    setFixedSize(AccountProfileParts::currencyViewWidth + 24, std::max(1, shownRows()) * rowHeight + 4);
}

int CurrencyMenu::shownRows() const { return std::min(count(), visibleRows); }

QRect CurrencyMenu::rowRect(int index) const {
    // Rows scrolled out of view have no rectangle, so hit tests and painting skip them.
    if (index < first_ || index >= first_ + shownRows() || index >= count()) return {};
    return {0, 2 + (index - first_) * rowHeight, width(), rowHeight};
}

void CurrencyMenu::scrollTo(int index) {
    // With 30 currencies and 12 shown, the top row can be 0 to 18; scrolling to row 20 from the
    // top makes 9 the first row.
    const int last = std::max(0, count() - shownRows());
    if (index < first_) first_ = index;
    else if (index >= first_ + shownRows()) first_ = index - shownRows() + 1;
    // The clamp also covers negative indexes, such as -1 when nothing is hovered.
    first_ = std::clamp(first_, 0, last);
    update();
}

int CurrencyMenu::indexAt(const QPoint& pos) const {
    for (int i = first_; i < first_ + shownRows(); ++i)
        if (rowRect(i).contains(pos)) return i;
    return -1;
}

void CurrencyMenu::choose(int index) {
    if (index < 0 || index >= count()) return;
    const CurrencyAssetPtr chosen = currencies_[static_cast<size_t>(index)];
    // The callback is copied before close because it may rebuild the page that owns this menu.
    const auto onChosen = onChosen_;
    close();
    try {
        if (onChosen) onChosen(chosen);
    } catch (const std::exception& error) {
        // Only std::exception is caught; it is logged so it does not leave the event handler.
        LogService::error(error, QStringLiteral("Currency choice"));
    }
}

void CurrencyMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    painter.fillRect(rect(), level3.qbackground());
    paintPanelBox(painter, QRectF(rect()), level3, ApplicationTheme::of(this));
    const QColor hover = ApplicationTheme::panelOf(this, PanelThemeLevel::level2).qbackground();
    for (int i = first_; i < first_ + shownRows(); ++i) {
        const QRect row = rowRect(i);
        if (i == hovered_) painter.fillRect(row, hover);
        AccountProfileParts::paintCurrency(painter, QRectF(row).adjusted(10, 0, -14, 0), *currencies_[size_t(i)],
                                           level3.normal.font(), level3.normal.qcolor());
    }
    if (count() > shownRows()) {
        // Where the rows in view lie in the whole list.
        const double track = height() - 4;
        // The thumb is scaled to the visible fraction, at least 12 high: 30 rows in a 288 track
        // give 288 × 12 / 30 = 115.2.
        const double thumb = std::max(12.0, track * shownRows() / count());
        // The thumb's top moves from 2 at the first row to track − thumb + 2 at the last scroll
        // position, 174.8 in that example.
        const double top = 2 + (track - thumb) * first_ / std::max(1, count() - shownRows());
        QColor bar = level3.normal.qcolor();
        bar.setAlphaF(0.35);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bar);
        painter.drawRoundedRect(QRectF(width() - 6, top, 3, thumb), 1.5, 1.5);
    }
}

void CurrencyMenu::mouseMoveEvent(QMouseEvent* event) {
    const int index = indexAt(event->position().toPoint());
    // Repaints only when the pointer moves onto a different row.
    if (index == hovered_) return;
    hovered_ = index;
    update();
}

void CurrencyMenu::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the popup closes it; one inside it but on no row reaches choose with -1
    // and does nothing.
    if (!rect().contains(event->position().toPoint())) {
        close();
        return;
    }
    choose(indexAt(event->position().toPoint()));
}

void CurrencyMenu::wheelEvent(QWheelEvent* event) {
    // A standard 120 wheel notch scrolls 3 rows; deltas under 40 are ignored, and a positive delta
    // moves toward the top.
    const int steps = event->angleDelta().y() / 40;
    if (steps == 0) return;
    first_ = std::clamp(first_ - steps, 0, std::max(0, count() - shownRows()));
    // The rows moved under the pointer, so the highlight is found again.
    hovered_ = indexAt(event->position().toPoint());
    update();
}

void CurrencyMenu::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Down: hovered_ = std::min(count() - 1, hovered_ + 1); break;
        // Up from no highlight (-1) lands on the first row.
        case Qt::Key_Up: hovered_ = std::max(0, hovered_ - 1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: choose(hovered_); return;
        case Qt::Key_Escape: close(); return;
        default: ThemedWidget::keyPressEvent(event); return;
    }
    // Keeps the highlighted row in view after arrow keys.
    scrollTo(hovered_);
}

}  // namespace zt
