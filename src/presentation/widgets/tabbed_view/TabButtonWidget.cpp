/*
 * Draws an icon button of a tab or of the corner and runs its action on a left click. setLook
 * supplies colours, backgrounds, icon size and padding. setActive, together with the presence of
 * an action, decides isActive. isActive picks disabled, hover or normal drawing, the pointing
 * cursor, and whether presses count.
 */
#include "presentation/widgets/tabbed_view/TabButtonWidget.h"

#include "core/log/LogService.h"
#include "presentation/widgets/tabbed_view/TabbedViewPainting.h"

#include <QMouseEvent>
#include <QPainter>

namespace zt {

TabButtonWidget::TabButtonWidget(TabButton button, QWidget* parent) : QWidget(parent), button_(std::move(button)) {
    setAttribute(Qt::WA_Hover);
    setActive(true);
}

void TabButtonWidget::setLook(const TabButtonLook& look) {
    look_ = look;
    update();
}

void TabButtonWidget::setActive(bool active) {
    active_ = active;
    if (isActive())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

QSizeF TabButtonWidget::naturalSize() const {
    // The button's own icon size overrides the look's; 14 with padding 3 on each side gives 20 by
    // 20.
    const double size = button_.iconSize.value_or(look_.iconSize);
    return QSizeF(size, size).grownBy(look_.padding);
}

void TabButtonWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool hover = isActive() && hovered_;
    const std::optional<BoxDecoration>& background =
        !isActive() ? look_.disabledBackground : hover ? look_.hoverBackground : look_.normalBackground;
    if (background) paintBoxDecoration(painter, rect(), *background);
    const Color color = !isActive() ? look_.disabledColor : hover ? look_.hoverColor : look_.normalColor;
    const double size = button_.iconSize.value_or(look_.iconSize);
    paintIcon(painter, button_.icon, QRectF(rect()).marginsRemoved(look_.padding), size, toQColor(color));
}

void TabButtonWidget::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void TabButtonWidget::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void TabButtonWidget::mousePressEvent(QMouseEvent* event) {
    pressed_ = isActive() && event->button() == Qt::LeftButton;
    event->accept();
}

void TabButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press and a release both while active, with the release inside the
    // button; moving off before releasing drops it.
    const bool click = pressed_ && isActive() && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (!click) return;
    // An exception from the action is logged and not passed on to Qt's event loop.
    try {
        button_.onPressed();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Tab button"));
    }
}

}  // namespace zt
