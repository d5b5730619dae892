/*
 * Paints the order ticket's small controls by hand with QPainter and turns a left-button release
 * inside each one into a signal, leaving the reaction to whoever connects to it. Fonts and colours
 * come from the theme at paint time, so a theme change needs only a repaint. CrossFadeView swaps
 * one child widget for another. It grabs the old child into a pixmap held by a mouse-transparent
 * cover, puts the new child in its layout, and animates the cover's opacity from 1 to 0 over
 * fadeMs. When the animation stops, the cover is hidden and the picture dropped.
 */
#include "pages/workspace/charting/orderrequestpanel/OrderTicketWidgets.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QLayoutItem>
#include <QPainter>
#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/theming/ThemeManager.h"

namespace zt {

namespace {

// Inner margin on every side of a TicketButton label, used both by sizeHint and to inset the text
// when painting.
constexpr double ticketButtonPadding = 15;
// Corner radius shared by the ticket's rounded backgrounds.
constexpr double ticketCorner = 3;
// Side of the unit control's icon in px, used both for layout and for painting.
constexpr double ticketUnitIconSize = 14;

// A click counts only when the left button is released with the pointer still over the widget.
// Pressing and then dragging away cancels it, and other buttons are ignored.
bool releasedInside(const QWidget* widget, QMouseEvent* event) {
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

// The text elided with a fade-like "…" when it does not fit.
QString fittedTicketText(const QFontMetricsF& metrics, const QString& text, double width) {
    return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace

TicketButton::TicketButton(QString text, QColor color, QWidget* parent)
    : ThemedWidget(parent), text_(std::move(text)), color_(std::move(color)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The default text style's font forced to 14 px, so sizeHint and paintEvent measure and draw with
// the same font.
QFont TicketButton::labelFont() const {
    QFont font = ThemeManager::defaultTextStyle().font();
    font.setPixelSize(14);
    return font;
}

// The size is text advance plus padding on both sides, by line height plus padding above and
// below, rounded up. For example, a 40.3 px label gives a width of ceil(40.3 + 30) = 71.
QSize TicketButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    return {int(std::ceil(metrics.horizontalAdvance(text_) + 2 * ticketButtonPadding)),
            int(std::ceil(metrics.height() + 2 * ticketButtonPadding))};
}

// Fills the whole rect with the button colour, then centres the white label in the rect inset 15
// px left and right. Unlike the side buttons, the label is not elided.
void TicketButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawRoundedRect(QRectF(rect()), ticketCorner, ticketCorner);
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(rect()).adjusted(ticketButtonPadding, 0, -ticketButtonPadding, 0), Qt::AlignCenter, text_);
}

void TicketButton::mouseReleaseEvent(QMouseEvent* event) {
    if (releasedInside(this, event)) emit pressed();
}

// Fixed at 180 × 60, so a long title or price is elided when painted rather than growing the
// button.
OrderSideButton::OrderSideButton(QString title, bool alignRight, QWidget* parent)
    : ThemedWidget(parent), title_(std::move(title)), alignRight_(alignRight) {
    setFixedSize(buttonWidth, buttonHeight);
    setCursor(Qt::PointingHandCursor);
}

// An unchanged text returns early, so repeated calls with the same price cost no repaint.
void OrderSideButton::setPriceText(const QString& text) {
    if (text == price_) return;
    price_ = text;
    update();
}

// The colour is stored even when chosen is false, but it is painted only while chosen.
void OrderSideButton::setChosen(bool chosen, QColor sideColor) {
    chosen_ = chosen;
    sideColor_ = std::move(sideColor);
    update();
}

// A chosen button is filled with the side colour and has white text. An unchosen one uses the
// level-3 panel background and its normal text colour at 40% opacity.
void OrderSideButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chosen_ ? sideColor_ : level3.qbackground());
    painter.drawRoundedRect(QRectF(rect()), ticketCorner, ticketCorner);
    QColor textColor = chosen_ ? QColor(Qt::white) : level3.normal.qcolor();
    if (!chosen_) textColor.setAlphaF(0.4);
    const TextStyle heading = level3.heading1;
    painter.setFont(heading.font());
    painter.setPen(textColor);
    // For the 180 × 60 button this leaves a 150 × 44 area, split into two 150 × 22 rows: the title
    // on top and the price below, each elided to the inner width.
    const QRectF inner = QRectF(rect()).adjusted(15, 8, -15, -8);
    const Qt::Alignment horizontal = alignRight_ ? Qt::AlignRight : Qt::AlignLeft;
    const QFontMetricsF metrics(heading.font());
    const QRectF top(inner.left(), inner.top(), inner.width(), inner.height() / 2);
    const QRectF bottom(inner.left(), inner.center().y(), inner.width(), inner.height() / 2);
    painter.drawText(top, horizontal | Qt::AlignVCenter, fittedTicketText(metrics, title_, inner.width()));
    painter.drawText(bottom, horizontal | Qt::AlignVCenter, fittedTicketText(metrics, price_, inner.width()));
}

void OrderSideButton::mouseReleaseEvent(QMouseEvent* event) {
    if (releasedInside(this, event)) emit pressed();
}

TicketUnitControl::TicketUnitControl(QString text, IconData icon, QWidget* parent)
    : ThemedWidget(parent), text_(std::move(text)), icon_(icon) {
    setCursor(Qt::PointingHandCursor);
}

// The width is the text advance, plus the theme gap and the 14 px icon when an icon is set, plus 2
// px. The height is the larger of the line height and the icon.
QSize TicketUnitControl::sizeHint() const {
    const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
    double width = metrics.horizontalAdvance(text_);
    if (!icon_.isNull()) width += ApplicationTheme::of(this).gap + ticketUnitIconSize;
    return {int(std::ceil(width)) + 2, int(std::ceil(std::max(metrics.height(), ticketUnitIconSize)))};
}

// Draws the text at the left in a rect 1 px wider than its advance, then the icon one theme gap
// after it, centred vertically. These are the same sums as sizeHint, so the icon stays inside the
// hinted width.
void TicketUnitControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TextStyle style = ThemeManager::defaultTextStyle();
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    const QFontMetricsF metrics(style.font());
    const double textWidth = metrics.horizontalAdvance(text_);
    painter.drawText(QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    if (!icon_.isNull()) {
        const double x = textWidth + ApplicationTheme::of(this).gap;
        paintIcon(painter, icon_, QRectF(x, (height() - ticketUnitIconSize) / 2, ticketUnitIconSize, ticketUnitIconSize),
                  ticketUnitIconSize, style.qcolor());
    }
}

void TicketUnitControl::mouseReleaseEvent(QMouseEvent* event) {
    if (releasedInside(this, event)) emit tapped();
}

// Fixed to its 20 × 25 hint. Tapping does not flip checked_: it only emits tapped, and the shown
// state stays as constructed.
TicketCheckBox::TicketCheckBox(bool checked, QWidget* parent) : ThemedWidget(parent), checked_(checked) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void TicketCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ThemeManager::defaultTextStyle().qcolor();
    // The box glyph is drawn at 18 px across the whole rect, in the default text colour.
    paintIcon(painter, checked_ ? OrderTicketIcons::boxChecked : OrderTicketIcons::boxEmpty, QRectF(rect()), 18, color);
}

void TicketCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    if (releasedInside(this, event)) emit tapped();
}

// The old child's picture over the new child, fading out.
class CrossFadeView::Cover : public QWidget {
public:
    // Ignores the mouse, so clicks during a fade reach the new child beneath. The cover stays
    // hidden until setChild has a picture to show.
    explicit Cover(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QPixmap picture;
    double opacity = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(opacity);
        painter.drawPixmap(0, 0, picture);
    }
};

// The cover is never added to the layout, so it floats over the child at the geometry setChild
// gives it. Each animation step writes the current value into the cover's opacity and repaints it.
CrossFadeView::CrossFadeView(QWidget* parent) : QWidget(parent), cover_(new Cover(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    animation_.setDuration(fadeMs);
    animation_.setStartValue(1.0);
    animation_.setEndValue(0.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        cover_->opacity = value.toDouble();
        cover_->update();
    });
    // Stopped or finished, the old picture goes: nothing of the old child shows over the new one.
    connect(&animation_, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State state) {
        if (state != QAbstractAnimation::Stopped) return;
        cover_->hide();
        cover_->picture = QPixmap();
    });
}

// Stopping first ends any running fade, which through the stateChanged handler hides the cover and
// clears its old picture. child must be non-null: it is added to the layout and shown without a
// check.
void CrossFadeView::setChild(QWidget* child, bool fade) {
    animation_.stop();
    if (child_) {
        // The old child is grabbed only when fading and the view is visible. Otherwise the picture
        // stays null and the swap happens at once with no cover.
        if (fade && isVisible()) {
            cover_->picture = child_->grab();
            cover_->opacity = 1;
        }
        layout()->removeWidget(child_);
        child_->hide();
        // The old child is hidden and removed at once, but deleted later.
        child_->deleteLater();
    }
    child_ = child;
    layout()->addWidget(child);
    child->show();
    if (fade && !cover_->picture.isNull()) {
        // Converts the pixmap size back to logical pixels. For example, a 400 × 200 grab at ratio
        // 2 gives a 200 × 100 cover.
        cover_->setGeometry(QRect(QPoint(0, 0), cover_->picture.size() / cover_->picture.devicePixelRatio()));
        cover_->show();
        // Raised because the new child was added after the cover and would otherwise sit above it.
        cover_->raise();
        animation_.start();
    }
}

// As a layout sees the child: a fixed or least height counts, not only the child's own hints.
QSize CrossFadeView::sizeHint() const { return child_ ? QWidgetItem(child_).sizeHint() : QSize(0, 0); }
// An empty view asks for no least size either.
QSize CrossFadeView::minimumSizeHint() const { return child_ ? QWidgetItem(child_).minimumSize() : QSize(0, 0); }

void CrossFadeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Raising again on every resize keeps the cover stacked above the child.
    cover_->raise();
}

}  // namespace zt
