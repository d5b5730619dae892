/*
 * Builds and shows context menus. A MenuLauncher wraps a child widget and watches its mouse
 * events, and opens a ContextMenuPopup at the pointer on a secondary-button release or once a left
 * press has been held for the long-press interval. Each time a menu opens, the launcher clears its
 * own MenuBuilder and asks the entries builder for a fresh list, so the entries can depend on
 * openPosition. The popup makes one HoverListTile per entry, all sharing the launcher's accent and
 * level1 panel looks. A tile's tap closes the popup and then runs that entry's callback, and the
 * launcher closes its previous menu before showing the next.
 */
#include "presentation/widgets/menu/MenuBuilder.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/WindowBlending.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QVBoxLayout>
#include <cmath>

namespace zt {

HoverListTile::HoverListTile(CustomContextMenuItem item, const PanelThemeData* accent, const PanelThemeData* level1,
                             QWidget* parent)
    : ThemedWidget(parent), item_(std::move(item)), accent_(accent), level1_(level1) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

QSize HoverListTile::sizeHint() const {
    // Dividers keep a nominal 100 px width, since the popup fixes its own width, and take the
    // divider style's space, rounded up.
    if (item_.divider) return {100, static_cast<int>(std::ceil(DividerStyle::of(*level1_).space))};
    const QFontMetricsF metrics(level1_->normal.font());
    // Left padding 8, icon 16, gap 8, label, right padding 8: a label advancing 100.5 px gives
    // 140.5, rounded up to 141; paintEvent uses the same insets.
    const double w = 8 + 16 + 8 + metrics.horizontalAdvance(label()) + 8;
    const double h = 4 + std::max(16.0, metrics.height()) + 4;
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

void HoverListTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (item_.divider) {
        paintDivider(painter, QRectF(rect()), DividerStyle::of(*level1_));
        return;
    }
    const TextStyle& style = hovered_ ? accent_->normal : level1_->normal;
    if (hovered_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent_->qbackground());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const QRectF content = QRectF(rect()).adjusted(8, 4, -8, -4);
    paintIcon(painter, item_.icon, QRectF(content.left(), content.top(), 16, content.height()), 16, style.qcolor());
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    // The label starts 24 px into the content: the 16 px icon plus the 8 px gap.
    painter.drawText(content.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label());
}

void HoverListTile::enterEvent(QEnterEvent* event) {
    hovered_ = !item_.divider;
    update();
    ThemedWidget::enterEvent(event);
}

void HoverListTile::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    ThemedWidget::leaveEvent(event);
}

// Accepting the press makes this tile the receiver of the matching release, where the tap is
// decided.
void HoverListTile::mousePressEvent(QMouseEvent* event) { event->accept(); }

void HoverListTile::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (item_.divider || !item_.enabled || event->button() != Qt::LeftButton) return;
    // A press released after the pointer has left the tile is not a tap.
    if (rect().contains(event->position().toPoint())) emit tapped();
}

ContextMenuPopup::ContextMenuPopup(QWidget* context, const std::vector<CustomContextMenuItem>& entries)
    : ThemedWidget(context, Qt::Popup | Qt::FramelessWindowHint), blends_(WindowBlending::available()) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Each shown popup is deleted after it closes, which is why the launcher holds it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The looks of the context: level1 for the menu and its tiles, accent under the pointer.
    const PanelThemeData* accent = &ApplicationTheme::panelOf(context, PanelThemeLevel::accent);
    level1_ = &ApplicationTheme::panelOf(context, PanelThemeLevel::level1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    for (const auto& entry : entries) {
        auto* tile = new HoverListTile(entry, accent, level1_, this);
        tiles_.push_back(tile);
        column->addWidget(tile);
        // The callback is copied into the slot because entries is only borrowed for the
        // constructor.
        const auto callback = entry.onSelected;
        connect(tile, &HoverListTile::tapped, this, [this, callback] {
            // The popup closes before the callback runs; its deletion is deferred, so the slot
            // still finishes. An exception from the callback is logged instead of reaching the
            // event loop.
            close();
            try {
                if (callback) callback();
            } catch (const std::exception& error) {
                LogService::error(error, QStringLiteral("Context menu item"));
            }
        });
    }
    setFixedWidth(350);
    // Settles the height to fit the tiles now, so openAt can read the final size when it keeps the
    // menu on screen.
    adjustSize();
}

void ContextMenuPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without blending the rounded corners' outside would show black.
    if (!blends_) painter.fillRect(rect(), level1_->qbackground());
    paintPanelBox(painter, QRectF(rect()), *level1_, ApplicationTheme::of(this));
}

void ContextMenuPopup::hideEvent(QHideEvent* event) {
    ThemedWidget::hideEvent(event);
    // Emitted on every hide: a choice, a tap outside the popup, or a newer menu replacing it.
    emit closed();
}

void MenuBuilder::addMenuItem(IconData icon, LocalizedText label, std::function<void()> onSelected) {
    entries.push_back({std::move(label), icon, std::move(onSelected), true, false});
}

QWidget* MenuBuilder::launchOnRightClickOrLongPress(QWidget* child, EntriesBuilder builder, QWidget* parent) {
    return new MenuLauncher(child, std::move(builder), parent);
}

MenuLauncher::MenuLauncher(QWidget* child, MenuBuilder::EntriesBuilder builder, QWidget* parent)
    : QWidget(parent), entriesBuilder_(std::move(builder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) {
        layout->addWidget(child);
        child->installEventFilter(this);
    }
    installEventFilter(this);
    longPress_.setSingleShot(true);
    // The delay defaults to the platform's press-and-hold interval; setLongPressMs overrides it.
    longPress_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    // A long press opens where the press began, not where the pointer is when the timer fires.
    connect(&longPress_, &QTimer::timeout, this, [this] { openAt(pressGlobal_); });
}

ContextMenuPopup* MenuLauncher::openAt(const QPoint& globalPos) {
    try {
        openPosition_ = globalPos;
        builder_.entries.clear();
        // The builder fills builder_.entries through addMenuItem and returns the list to show;
        // without an entries builder the just-cleared list is used, so the menu has no entries.
        std::vector<CustomContextMenuItem> entries = entriesBuilder_ ? entriesBuilder_(this, builder_) : builder_.entries;
        // menu_ is a QPointer, so it is already null once an earlier menu has closed and been
        // deleted.
        if (menu_) menu_->close();
        menu_ = new ContextMenuPopup(this, entries);
        QPoint pos = globalPos;
        if (QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            // Only the right and bottom edges are pulled in: with an area right of 1919 and a 350
            // px menu, a click at x 1800 places the menu at 1569.
            pos.setX(std::min(pos.x(), area.right() - menu_->width()));
            pos.setY(std::min(pos.y(), area.bottom() - menu_->height()));
        }
        menu_->move(pos);
        menu_->show();
        return menu_;
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Opening a context menu"));
        return nullptr;
    }
}

bool MenuLauncher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                pressGlobal_ = mouse->globalPosition().toPoint();
                // Only the left button starts a long press; the timer fires unless the pointer
                // moves away or the button comes up first.
                longPress_.start();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Moving farther than the drag distance, in Manhattan length, cancels the long press,
            // so drags don't open the menu.
            if (longPress_.isActive() &&
                (mouse->globalPosition().toPoint() - pressGlobal_).manhattanLength() >
                    QGuiApplication::styleHints()->startDragDistance())
                longPress_.stop();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Any release ends a pending long press, so a short left tap never opens the menu.
            longPress_.stop();
            if (mouse->button() == Qt::RightButton) {
                openAt(mouse->globalPosition().toPoint());
                // The secondary release is consumed so the child doesn't also react to it.
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zt
