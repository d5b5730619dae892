/*
 * Lays out, paints and handles clicks for one side bar item and its small action buttons. The
 * constructor makes the add, edit and delete buttons only in the expanded bar and fixes the height
 * from sizeHint. resizeEvent runs layoutParts, which fills iconRect_, labelRect_ and arrowRect_;
 * paintEvent, shownText and labelFont then read those rectangles. The press and release handlers
 * keep pressed_ and run options_.onTap only for a left-button release inside the view. Depth picks
 * the style: 0 uses the top-level style, deeper items the child style.
 */
#include "presentation/widgets/side_bar/SideBarItemWidget.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zt {

namespace {

constexpr IconData sideBarEditIcon{0xE3C9};
constexpr IconData sideBarDeleteIcon{0xE872};
constexpr IconData sideBarArrowDown{0xE313};
constexpr IconData sideBarArrowRight{0xE315};

// Scales the existing alpha instead of replacing it, so an already translucent colour stays
// proportionally fainter; e.g. alpha 0.5 times 0.7 gives 0.35.
QColor sideBarWithAlpha(QColor color, double alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

}  // namespace

SideBarActionButton::SideBarActionButton(IconData icon, QColor color, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), color_(color) {
    setCursor(Qt::PointingHandCursor);
    // A button without an action is disabled, painted at 30 % instead of 70 %, and gets no click
    // connection.
    setEnabled(static_cast<bool>(action));
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void SideBarActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = sideBarWithAlpha(color_, isEnabled() ? 0.7 : 0.3);
    paintIcon(painter, icon_, QRectF(rect()), 16, color);
}

SideBarItemWidget::SideBarItemWidget(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const SideBarItem& item = options_.item;
    const QColor color = style().iconColor;
    if (options_.barExpanded) {
        // The collapsed bar gets no buttons, matching layoutParts, which places none there.
        if (item.canAddChildren && item.onAddChild) add_ = new SideBarActionButton(Icons::add, color, item.onAddChild, this);
        if (item.isEditable && item.onEdit) edit_ = new SideBarActionButton(sideBarEditIcon, color, item.onEdit, this);
        // Unlike add and edit, the delete button appears whenever the item is deletable, even
        // without onDelete; it is then disabled.
        if (item.isDeletable) delete_ = new SideBarActionButton(sideBarDeleteIcon, color, item.onDelete, this);
    }
    // Names each button so it can be found by name.
    for (auto* button : {add_, edit_, delete_})
        if (button) button->setObjectName(button == add_ ? "add" : button == edit_ ? "edit" : "delete");
    // Height is the style height plus twice outerTop; e.g. style height 40 with a vertical margin
    // of 4 gives 48 at depth 0, and a child of height 32 gives 36.
    setFixedHeight(sizeHint().height());
}

const SideBarItemStyle& SideBarItemWidget::style() const {
    return options_.depth == 0 ? options_.theme.itemStyle : options_.theme.childItemStyle;
}

// Children keep a fixed 2 above and below; only top-level items take the theme's vertical margin.
double SideBarItemWidget::outerTop() const { return options_.depth == 0 ? options_.theme.itemMargin.vertical : 2; }

double SideBarItemWidget::outerLeft() const {
    // E.g. a horizontal margin of 8 at depth 2 gives 8 + 32 = 40.
    return options_.theme.itemMargin.horizontal + (options_.depth > 0 ? 16.0 * options_.depth : 0.0);
}

QSize SideBarItemWidget::sizeHint() const {
    const double height = style().height + 2 * outerTop();
    // Width covers both margins, the icon and 8 more, enough for the collapsed bar; e.g. margin 8
    // and icon 24 give 48.
    return {static_cast<int>(options_.theme.itemMargin.horizontal * 2 + style().iconSize + 8), static_cast<int>(std::ceil(height))};
}

QRectF SideBarItemWidget::plateRect() const {
    const double left = outerLeft();
    // The plate keeps the right margin but drops the indentation on the left; the clamp turns a
    // view narrower than that into an empty plate.
    return QRectF(left, outerTop(), std::max(0.0, width() - left - options_.theme.itemMargin.horizontal), style().height);
}

QString SideBarItemWidget::shownText() const {
    const QString& label = options_.item.label;
    // Collapsed: an item with an icon shows no text, and an empty label gives an empty string.
    if (!options_.barExpanded) return options_.item.hasIcon() || label.isEmpty() ? QString() : label.left(1).toUpper();
    return QFontMetrics(labelFont()).elidedText(label, Qt::ElideRight, static_cast<int>(std::floor(labelRect_.width())));
}

QFont SideBarItemWidget::labelFont() const {
    // The style's font over the view's own.
    QFont textFont = (options_.selected ? style().selectedTextStyle : style().textStyle).font().resolve(font());
    // Top-level items and the collapsed bar keep the style's size.
    if (options_.depth == 0 || !options_.barExpanded) return textFont;
    const int room = static_cast<int>(std::floor(labelRect_.width()));
    const int size = textFont.pixelSize();
    // The exact width decides the ellipsis.
    const auto fits = [&](const QFont& f) { return QFontMetricsF(f).horizontalAdvance(options_.item.label) <= room; };
    // A pixel size of 0 or less means the font is sized in points, so no shrinking is tried.
    if (size <= 0 || fits(textFont)) return textFont;
    QFont smaller = textFont;
    // E.g. size 13 with childShrink 2 tries 12, then 11; the loop never goes below 1.
    for (int pixels = size - 1; pixels >= std::max(1, size - childShrink); --pixels) {
        smaller.setPixelSize(pixels);
        if (fits(smaller)) return smaller;
    }
    return textFont;  // too long even so: cut at the style's size
}

void SideBarItemWidget::resizeEvent(QResizeEvent*) { layoutParts(); }

void SideBarItemWidget::layoutParts() {
    const QRectF plate = plateRect();
    const SideBarItemStyle& s = style();
    const double inner = options_.padding.horizontal;
    const double centreY = plate.center().y();
    auto square = [&](double x, double size) { return QRectF(x, centreY - size / 2, size, size); };
    arrowRect_ = {};
    labelRect_ = {};
    if (!options_.barExpanded) {
        // Collapsed: only the icon, centred on the plate; label and arrow stay empty.
        iconRect_ = square(plate.center().x() - s.iconSize / 2, s.iconSize);
        return;
    }
    double left = plate.left() + inner;
    iconRect_ = square(left, s.iconSize);
    // The icon slot is reserved even without an icon; the gap after it only when there is one.
    left += s.iconSize + (options_.item.hasIcon() ? iconGap : 0);
    double right = plate.right() - inner;
    // Each part but the add button keeps a gap on its left.
    auto placeButton = [&](SideBarActionButton* button, double gap) {
        if (!button) return;
        const double size = 24;
        button->setGeometry(QRectF(right - size, centreY - size / 2, size, size).toRect());
        right -= size + gap;
    };
    // Parts fill from the right: delete outermost, then the group arrow, edit and add; the label
    // takes the room left between the icon and the last part placed.
    placeButton(delete_, buttonGap);
    if (options_.item.isGroup()) {
        arrowRect_ = square(right - arrowSize, arrowSize);
        right -= arrowSize + buttonGap;
    }
    placeButton(edit_, buttonGap);
    placeButton(add_, 0);
    labelRect_ = QRectF(left, plate.top(), std::max(0.0, right - left), plate.height());
}

void SideBarItemWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SideBarItemStyle& s = style();
    const QRectF plate = plateRect();
    const double radius = options_.theme.cornerRadius;
    if (options_.selected) {
        QPainterPath path;
        path.addRoundedRect(plate, radius, radius);
        painter.fillPath(path, s.selectedBackgroundColor);
    }
    if (hovered_ || pressed_) {
        QPainterPath path;
        path.addRoundedRect(plate, radius, radius);
        painter.fillPath(path, pressed_ ? s.highlightColor : s.hoverColor);
    }
    const QColor iconColor = options_.selected && s.selectedIconColor ? *s.selectedIconColor : s.iconColor;
    const TextStyle& text = options_.selected ? s.selectedTextStyle : s.textStyle;
    if (const auto icon = options_.item.iconFor(options_.selected)) {
        paintIcon(painter, *icon, iconRect_, s.iconSize, iconColor);
    } else if (!options_.barExpanded) {
        QFont font = text.font();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(s.iconSize * 0.6))));
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(iconColor);
        painter.drawText(iconRect_, Qt::AlignCenter, shownText());
    }
    if (options_.barExpanded) {
        painter.setFont(labelFont());
        painter.setPen(text.qcolor());
        painter.drawText(labelRect_, Qt::AlignVCenter | Qt::AlignLeft, shownText());
        if (options_.item.isGroup())
            paintIcon(painter, options_.itemExpanded ? sideBarArrowDown : sideBarArrowRight, arrowRect_, arrowSize,
                      iconColor);
    }
}

void SideBarItemWidget::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SideBarItemWidget::leaveEvent(QEvent*) {
    hovered_ = false;
    // Clearing pressed_ here makes a later release find it false and do nothing.
    pressed_ = false;
    update();
}

void SideBarItemWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void SideBarItemWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint()) && options_.onTap) {
        const auto tap = options_.onTap;  // the tap may rebuild the bar and delete this view
        tap();
    }
}

}  // namespace zt
