/*
 * A back button for the navigation bar: a rounded pill with an arrow icon and, when showsLabel()
 * holds, the localized name of a route. Its width is a fixed width driven by a variant animation:
 * entering or leaving with the pointer animates from the current width toward targetWidth(), and
 * appearanceChanged jumps straight to it. Painting uses the accent panel while the button is
 * current or hovered, and level 3 otherwise. A left-button release inside the button runs the
 * press callback.
 */
#include "pages/navigation/NavigationButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/Icons.h"

namespace zt {

namespace {

constexpr IconData navigationBackIcon{0xE5C4};  // arrow back
constexpr double navigationIconSize = 16;
// The button is never narrower than 40, so an icon alone still has a usable target.
constexpr int navigationMinWidth = 40;
constexpr int navigationHeight = 30;
constexpr double navigationIconGap = 6;

// A label shows only on the accent look (current or pointed at): it is measured in that look's font.
QFont navigationLabelFont(const QWidget* widget) {
    return ApplicationTheme::panelOf(widget, PanelThemeLevel::accent).normal.font();
}

}  // namespace

NavigationButton::NavigationButton(std::function<void()> onPressed, std::optional<QString> routeName, bool isCurrent,
                                   QWidget* parent)
    : ThemedWidget(parent), onPressed_(std::move(onPressed)), routeName_(std::move(routeName)), current_(isCurrent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The easing and duration apply to every width change made through animateTo.
    animation_.setDuration(animationMs);
    animation_.setEasingCurve(QEasingCurve::InOutCubic);
    // Each step sets the fixed width, so the surrounding layout reflows during the whole
    // animation.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        width_ = value.toInt();
        setFixedWidth(width_);
        updateGeometry();
    });
    // The first width is set directly, with no animation.
    width_ = targetWidth();
    setFixedSize(width_, navigationHeight);
}

// Only exact route names match, so "/account/login/" with a trailing slash falls back; unknown
// routes and no route both give the literal "***".
LocalizedText NavigationButton::routeTranslation(const std::optional<QString>& routeName) {
    if (!routeName) return LocalizedText(QStringLiteral("***"));
    const QString& name = *routeName;
    if (name == QLatin1String("/")) return TextId::routeHome;
    if (name == QLatin1String("/account/login")) return TextId::routeAccount;
    if (name == QLatin1String("/account/reset_password")) return TextId::routeResetPassword;
    if (name == QLatin1String("/account/register")) return TextId::routeRegister;
    if (name == QLatin1String("/account/profile")) return TextId::profile;
    return LocalizedText(QStringLiteral("***"));
}

QString NavigationButton::label() const { return routeTranslation(routeName_).resolve(this); }


// With a padding of 8, the icon alone needs 32 and is raised to the minimum of 40; with a
// 50.3-pixel label, 32 + 6 + 50.3 + 1 = 89.3, ceiled to 90.
int NavigationButton::targetWidth() const {
    double width = padding * 2 + navigationIconSize;
    // One pixel of slack: the painted text lies on fractional positions.
    if (showsLabel())
        width += navigationIconGap + QFontMetricsF(navigationLabelFont(this).resolve(font())).horizontalAdvance(label()) + 1;
    return std::max(navigationMinWidth, static_cast<int>(std::ceil(width)));
}

QRectF NavigationButton::labelRect() const {
    if (!showsLabel()) return {};
    const double left = padding + navigationIconSize + navigationIconGap;
    // The label runs from after the icon to one padding before the right edge; the width is
    // clamped at 0 while the button is still narrower than its label needs.
    return QRectF(left, 0, std::max(0.0, width() - left - padding), height());
}

QSize NavigationButton::sizeHint() const { return {width_, navigationHeight}; }

// Stops any running animation and jumps to the current target width.
void NavigationButton::finishAnimation() {
    animation_.stop();
    width_ = targetWidth();
    setFixedWidth(width_);
    updateGeometry();
}

// Starting from width_, not from the old end value, lets a reversed hover continue from where the
// width stands.
void NavigationButton::animateTo(int width) {
    animation_.stop();
    animation_.setStartValue(width_);
    animation_.setEndValue(width);
    animation_.start();
}

void NavigationButton::appearanceChanged() {
    ThemedWidget::appearanceChanged();
    // A theme or language change can change the label's font or text, so the width is recomputed
    // at once instead of animated.
    finishAnimation();
}

void NavigationButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool accent = current_ || hovering_;
    const PanelThemeData& panel = ApplicationTheme::panelOf(this, accent ? PanelThemeLevel::accent : PanelThemeLevel::level3);
    QPainterPath path;
    const double radius = ApplicationTheme::of(this).radius;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, panel.qbackground());
    const QColor color = panel.normal.qcolor();
    // With no label the icon is centred: at a width of 40 it starts at (40 - 16) / 2 = 12.
    const double iconLeft = showsLabel() ? padding : (width() - navigationIconSize) / 2;
    paintIcon(painter, navigationBackIcon, QRectF(iconLeft, (height() - navigationIconSize) / 2, navigationIconSize,
                                                  navigationIconSize),
              navigationIconSize, color);
    if (!showsLabel()) return;
    painter.setFont(panel.normal.font());
    painter.setPen(color);
    const QRectF text = labelRect();
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(label(), Qt::ElideRight, static_cast<int>(std::ceil(text.width()))));
}

void NavigationButton::enterEvent(QEnterEvent*) {
    hovering_ = true;
    // The hover state changes before the target is computed, so the new target reflects it.
    animateTo(targetWidth());
    update();
}

void NavigationButton::leaveEvent(QEvent*) {
    hovering_ = false;
    animateTo(targetWidth());
    update();
}

void NavigationButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the button, with a handler set, counts as a press.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !onPressed_) return;
    const auto pressed = onPressed_;  // the press may remove this button
    pressed();
}

}  // namespace zt
