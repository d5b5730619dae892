/*
 * A popup menu with a column of entries; each entry has text, an optional colour box, icon and
 * trailing icon, or is a divider line. The constructor widens the menu to its widest entry and
 * fixes its size, including room for a shadow. itemRect stacks the rows from the top, and sizing,
 * hit testing and painting all use it. Mouse moves track the hovered row. A left release either
 * runs the entry's trailing action or chooses the entry; either way the popup closes first, after
 * copying the entry.
 */
#include "presentation/widgets/clickable_item/DropdownMenu.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/WindowBlending.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace zt {

namespace {
constexpr double verticalPadding = 1;
constexpr double shadowSize = 4;
constexpr double trailingIconSize = 16;
constexpr double dividerHeight = 7;
constexpr double colorBoxSize = 12;
constexpr double iconSize = 16;
constexpr double partGap = 5;

// The width an entry needs in the font: its paddings, colour box, icon, text and trailing icon.
double entryWidth(const DropdownMenuItem& item, const QString& text, const QFont& font, const QMarginsF& padding) {
    if (item.divider) return 0;
    double width = padding.left() + padding.right() + QFontMetricsF(font).horizontalAdvance(text);
    if (item.colorBox) width += colorBoxSize + partGap;
    if (!item.icon.isNull()) width += iconSize + partGap;
    if (!item.trailingIcon.isNull()) width += trailingIconSize + partGap;
    return std::ceil(width);
}
}  // namespace

DropdownMenuPopup::DropdownMenuPopup(QWidget* owner, std::vector<DropdownMenuItem> items,
                                     DropdownMenuSettings settings)
    : ThemedWidget(owner, Qt::Popup | Qt::FramelessWindowHint), items_(std::move(items)), settings_(settings) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Deleted when closed, so each openDropdown builds a fresh popup. A translucent background
    // leaves room for the shadow, and mouse tracking feeds the hover row.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    // The set width is a least one: an entry that needs more, as in a longer language, widens
    // the menu rather than be cut.
    const QFont font = ApplicationTheme::panelOf(this, PanelThemeLevel::level3).normal.font();
    for (int i = 0; i < count(); ++i)
        settings_.width = std::max(settings_.width, entryWidth(items_[size_t(i)], itemText(i), font, settings_.itemPadding));
    // The soft shadow's room at the right and bottom; none where the window system cannot blend
    // it (it would show as a black band).
    const double shadow = WindowBlending::available() ? shadowSize : 0;
    // itemRect(count()).top() is the top padding plus every row, so one more verticalPadding adds
    // matching room at the bottom. With rows of 22, 7 and 22: 1 + 51 + 1 + 4 of shadow = 57.
    setFixedSize(static_cast<int>(std::ceil(settings_.width + shadow)),
                 static_cast<int>(std::ceil(verticalPadding + itemRect(count()).top() + shadow)));
}

QRectF DropdownMenuPopup::itemRect(int index) const {
    // A divider is a thin row; every other entry takes the item height.
    const auto heightOf = [this](int i) {
        // An index at or past count() takes the item height, so itemRect(count()) is a row past
        // the end whose top marks where the entries end.
        return i < count() && items_[static_cast<size_t>(i)].divider ? dividerHeight : settings_.itemHeight;
    };
    double top = verticalPadding;
    for (int i = 0; i < index; ++i) top += heightOf(i);
    return {0, top, settings_.width, heightOf(index)};
}

QString DropdownMenuPopup::itemText(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].text.resolve(this) : QString();
}

int DropdownMenuPopup::indexAt(const QPointF& pos) const {
    // Points in the padding or shadow return -1. A divider's index can be returned; choose then
    // ignores it.
    for (int i = 0; i < count(); ++i)
        if (itemRect(i).contains(pos)) return i;
    return -1;
}

QRectF DropdownMenuPopup::trailingRect(int index) const {
    if (index < 0 || index >= count() || items_[static_cast<size_t>(index)].trailingIcon.isNull()) return {};
    const QRectF r = itemRect(index).marginsRemoved(settings_.itemPadding);
    // The trailing icon sits at the right end of the padded row.
    return {r.right() - trailingIconSize, r.top(), trailingIconSize, r.height()};
}

void DropdownMenuPopup::tapTrailing(int index) {
    if (trailingRect(index).isEmpty()) return;
    // The entry is copied before close(), and the trailing action runs without emitting chosen.
    const DropdownMenuItem item = items_[static_cast<size_t>(index)];
    close();
    try {
        if (item.onTrailingTap) item.onTrailingTap();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Dropdown menu entry"));
    }
}

void DropdownMenuPopup::choose(int index) {
    if (index < 0 || index >= count()) return;
    const DropdownMenuItem item = items_[static_cast<size_t>(index)];
    // Dividers and disabled entries do nothing and leave the menu open.
    if (item.divider || !item.enabled) return;
    close();
    try {
        if (item.onTap) item.onTap();
        // onTap runs before chosen, so an exception from onTap is logged and chosen is not
        // emitted.
        emit chosen(item.value);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Dropdown menu entry"));
    }
}

void DropdownMenuPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    // The room beyond the menu's width is the shadow's.
    const int shadow = width() - static_cast<int>(std::ceil(settings_.width));
    const QRectF menu(0, 0, settings_.width, height() - shadow);
    // Without blending the corners are filled too: transparent pixels would show black.
    if (shadow == 0) painter.fillRect(rect(), level3.qbackground());
    // A soft shadow for the raised menu.
    for (int i = 1; i <= shadow; ++i) {
        painter.setPen(Qt::NoPen);
        // Layers i = 1..4 are stacked at alphas 40, 20, 13 and 10 (integer division), each shifted
        // further right and down.
        painter.setBrush(QColor(0, 0, 0, 40 / i));
        painter.drawRoundedRect(menu.translated(i * 0.5, i), 3, 3);
    }
    paintPanelBox(painter, menu, level3, ApplicationTheme::of(this));
    const QColor overlay = settings_.overlayColor.value_or(level2.qbackground());
    for (int i = 0; i < count(); ++i) {
        const QRectF r = itemRect(i);
        const DropdownMenuItem& item = items_[static_cast<size_t>(i)];
        QRectF content = r.marginsRemoved(settings_.itemPadding);
        if (item.divider) {
            painter.setPen(QPen(level3.normal.qcolor(), 1));
            painter.setOpacity(0.4);
            painter.drawLine(QPointF(content.left(), r.center().y()), QPointF(content.right(), r.center().y()));
            painter.setOpacity(1);
            continue;
        }
        // Disabled entries get no hover highlight and are drawn at 40% opacity.
        if (i == hovered_ && item.enabled) painter.fillRect(r, overlay);
        painter.setOpacity(item.enabled ? 1 : 0.4);
        // The trailing icon is placed first and narrows the content from the right. The colour box
        // and icon then move its left edge, so the text gets what remains.
        if (!item.trailingIcon.isNull()) {
            paintIcon(painter, item.trailingIcon, trailingRect(i), trailingIconSize, level3.normal.qcolor());
            content.setRight(content.right() - trailingIconSize - partGap);
        }
        const QColor foreground = item.textColor.value_or(level3.normal.qcolor());
        if (item.colorBox) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*item.colorBox);
            painter.drawRoundedRect(QRectF(content.left(), content.center().y() - colorBoxSize / 2, colorBoxSize, colorBoxSize),
                                    2, 2);
            content.setLeft(content.left() + colorBoxSize + partGap);
        }
        if (!item.icon.isNull()) {
            paintIcon(painter, item.icon, QRectF(content.left(), content.top(), iconSize, content.height()), iconSize,
                      foreground);
            content.setLeft(content.left() + iconSize + partGap);
        }
        painter.setFont(level3.normal.font());
        painter.setPen(foreground);
        painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, item.text.resolve(this));
        painter.setOpacity(1);
    }
}

void DropdownMenuPopup::mouseMoveEvent(QMouseEvent* event) {
    const int index = indexAt(event->position());
    // Repaints only when the hovered row changes, not on every move.
    if (index != hovered_) {
        hovered_ = index;
        update();
    }
}

void DropdownMenuPopup::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

void DropdownMenuPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = indexAt(event->position());
    if (index < 0) return;
    // The trailing icon's area is tested first, so a tap there does not choose the entry.
    if (trailingRect(index).contains(event->position()))
        tapTrailing(index);
    else
        choose(index);
}

}  // namespace zt
