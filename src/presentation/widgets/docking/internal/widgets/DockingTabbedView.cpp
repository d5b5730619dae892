/*
 * Draws a strip of tabs across the top with the selected tab's content widget below it, and turns
 * presses on the strip into button actions, tab selection or a drag of the tab's item. setTabs
 * stores the tabs, the selection, the corner buttons and the callbacks, then computes each tab's
 * rectangle from the theme font, asks the callbacks for the selected tab's content, and repaints.
 * Those rectangles are the basis for painting, for hit testing in mousePressEvent and for
 * dropIndexAt. A press on a tab arms the drag gesture, a move the gesture accepts starts a drag
 * through the window's DragController, and a release disarms it.
 */
#include "presentation/widgets/docking/internal/widgets/DockingTabbedView.h"

#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "core/drawing/ColorExtensions.h"
#include "presentation/theming/ThemeManager.h"

namespace zt {

namespace {

// Space at each end of a tab, outside its icon and its button cells.
constexpr int kTabPadding = 8;
// Side of the square cell each tab or corner button takes; buttons sit side by side with no gap.
constexpr int kButtonBox = 18;
// Gap between the drag icon and the title, and between the title and the first button cell.
constexpr int kTitleGap = 5;

QFont dockingTabFont(const QWidget* view) { return ThemeManager::getTabbedViewThemeData(view).tab.textStyle.font(); }

// A theme colour, set or left to the surface beneath.
QColor dockingTabColor(const Color& color) { return toQColor(color); }
QColor dockingTabColor(const std::optional<Color>& color) { return color ? toQColor(*color) : QColor(Qt::transparent); }

}  // namespace

DockingTabbedView::DockingTabbedView(QWidget* parent) : QWidget(parent) {}

void DockingTabbedView::setTabs(std::vector<DockingTab> tabs, std::optional<int> selectedIndex,
                                std::vector<DockingTabButton> cornerButtons, DockingTabbedViewCallbacks callbacks) {
    tabs_ = std::move(tabs);
    // Selection is dropped when there are no tabs; an index outside the tabs falls back to the
    // first tab, so 5 or -1 with 3 tabs becomes 0.
    selected_ = tabs_.empty() ? std::nullopt : selectedIndex;
    if (selected_ && (*selected_ < 0 || *selected_ >= static_cast<int>(tabs_.size()))) selected_ = 0;
    corner_ = std::move(cornerButtons);
    // Callbacks must be stored before showContent, which asks callbacks_.contentBuilder for the
    // selected tab's widget.
    callbacks_ = std::move(callbacks);
    layoutTabs();
    showContent();
    update();
}

// Button cells of a tab: its own buttons, plus one for the close button when closable, which
// always comes last; 2 buttons on a closable tab give 3 cells.
int DockingTabbedView::buttonCount(int index) const {
    const DockingTab& tab = tabs_[static_cast<size_t>(index)];
    return static_cast<int>(tab.buttons.size()) + (tab.closable ? 1 : 0);
}

void DockingTabbedView::layoutTabs() {
    const QFontMetrics metrics(dockingTabFont(this));
    tabRects_.clear();
    int x = 0;
    for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
        const DockingTab& tab = tabs_[static_cast<size_t>(i)];
        const int buttons = buttonCount(i);
        // Tabs are laid left to right from x 0 with no gaps, and are never clipped to the view's
        // width. Example: padding 8, icon ceil(14) = 14, gap 5, title 40, one button (5 + 18),
        // padding 8 gives 98.
        const int width = kTabPadding + static_cast<int>(std::ceil(tab.dragIconSize)) + kTitleGap +
                          metrics.horizontalAdvance(tab.text) + (buttons ? kTitleGap + buttons * kButtonBox : 0) + kTabPadding;
        tabRects_.emplace_back(x, 0, width, kStripHeight);
        x += width;
    }
}

QRect DockingTabbedView::tabRect(int index) const {
    return index >= 0 && index < static_cast<int>(tabRects_.size()) ? tabRects_[static_cast<size_t>(index)] : QRect();
}

QRect DockingTabbedView::tabButtonRect(int index, int button) const {
    const QRect tab = tabRect(index);
    if (tab.isNull() || button < 0 || button >= buttonCount(index)) return {};
    // Buttons are right-aligned inside the tab's end padding. For a tab at x 0 of width 98 with
    // one cell: 98 - 8 - 18 = 72, so the cell spans 72 to 89, and it sits (28 - 18) / 2 = 5 from
    // the top.
    const int right = tab.right() + 1 - kTabPadding - (buttonCount(index) - button) * kButtonBox;
    return QRect(right, (kStripHeight - kButtonBox) / 2, kButtonBox, kButtonBox);
}

QRect DockingTabbedView::cornerButtonRect(int button) const {
    const int count = static_cast<int>(corner_.size());
    if (button < 0 || button >= count) return {};
    // Corner buttons end 4 px from the view's right edge and read width() each call. Example:
    // width 300 with 2 buttons puts button 0 at 300 - 4 - 36 = 260.
    return QRect(width() - 4 - (count - button) * kButtonBox, (kStripHeight - kButtonBox) / 2, kButtonBox, kButtonBox);
}

std::optional<int> DockingTabbedView::dropIndexAt(const QPoint& point) const {
    // Any strip point that is not on a tab, including one under the corner buttons, gives the tab
    // count, which means append; 3 tabs give 3.
    if (point.y() < 0 || point.y() >= kStripHeight || point.x() < 0 || point.x() >= width()) return std::nullopt;
    for (int i = 0; i < static_cast<int>(tabRects_.size()); ++i)
        if (tabRects_[static_cast<size_t>(i)].contains(point)) return i;
    return static_cast<int>(tabs_.size());
}

bool DockingTabbedView::dropOnStrip(const DockingItemPtr& dragged, const QPoint& point) {
    const auto index = dropIndexAt(point);
    // Without an accept callback every drop is refused.
    if (!index || !callbacks_.onBeforeDropAccept) return false;
    return callbacks_.onBeforeDropAccept(dragged, *index);
}

void DockingTabbedView::showContent() {
    QWidget* next = selected_ && callbacks_.contentBuilder ? callbacks_.contentBuilder(*selected_) : nullptr;
    // A builder that returns the widget already shown keeps it; a different one replaces it, and
    // the old one's deletion waits for the event loop.
    if (next != content_) {
        if (content_) content_->deleteLater();
        content_ = next;
    }
    if (content_) {
        content_->setParent(this);
        // Content fills the area under the strip; its height is clamped at 0 when the view is
        // shorter than the strip.
        content_->setGeometry(0, kStripHeight, width(), std::max(0, height() - kStripHeight));
        content_->show();
    }
}

void DockingTabbedView::resizeEvent(QResizeEvent*) {
    // Only the content needs moving: tab rectangles do not depend on the width, and corner
    // rectangles are computed when they are used.
    if (content_) content_->setGeometry(0, kStripHeight, width(), std::max(0, height() - kStripHeight));
}

void DockingTabbedView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Only the left button acts. Corner buttons are tested first, so they win over a tab that runs
    // underneath them.
    if (event->button() != Qt::LeftButton) return;
    for (int b = 0; b < static_cast<int>(corner_.size()); ++b)
        if (cornerButtonRect(b).contains(point)) {
            if (corner_[static_cast<size_t>(b)].onPressed) corner_[static_cast<size_t>(b)].onPressed();
            return;
        }
    for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
        if (!tabRect(i).contains(point)) continue;
        const DockingTab& tab = tabs_[static_cast<size_t>(i)];
        // A press on a button cell never selects the tab. The close cell asks the interceptor
        // first, and a false answer cancels the close.
        for (int b = 0; b < buttonCount(i); ++b) {
            if (!tabButtonRect(i, b).contains(point)) continue;
            if (b < static_cast<int>(tab.buttons.size())) {
                // A tab's buttons work on the selected tab only.
                if (selected_ == i && tab.buttons[static_cast<size_t>(b)].onPressed) tab.buttons[static_cast<size_t>(b)].onPressed();
            } else if (!callbacks_.tabCloseInterceptor || callbacks_.tabCloseInterceptor(i)) {
                if (callbacks_.onTabClose) callbacks_.onTabClose(i);
            }
            return;
        }
        // A press on the tab body selects it at once, notifies, rebuilds the content, and arms the
        // gesture in case the pointer moves on into a drag.
        gesture_.press(point);
        pressedTab_ = i;
        selected_ = i;
        if (callbacks_.onTabSelection) callbacks_.onTabSelection(i);
        showContent();
        update();
        return;
    }
}

void DockingTabbedView::mouseMoveEvent(QMouseEvent* event) {
    // Acts only after a press on a tab. pressedTab_ is cleared before the drag starts, so one
    // press starts at most one drag.
    if (pressedTab_ < 0 || !gesture_.moveStartsDrag(event->position().toPoint())) return;
    const int index = pressedTab_;
    pressedTab_ = -1;
    startDrag(index, event->globalPosition().toPoint());
}

void DockingTabbedView::mouseReleaseEvent(QMouseEvent*) {
    gesture_.reset();
    pressedTab_ = -1;
}

void DockingTabbedView::startDrag(int index, const QPoint& globalPos) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    DragController::Options options;
    // The drag image is the tab's own area grabbed from this widget.
    options.pixmap = grab(tabRect(index));
    options.hotSpot = kDragHotSpot;
    options.payload = tabs_[static_cast<size_t>(index)].item;
    // The view may be gone when the drag ends; the callbacks hold what they need.
    auto ended = callbacks_.onDragEnded;
    options.onCompleted = [ended] {
        if (ended) ended(true);
    };
    options.onCancelled = [ended] {
        if (ended) ended(false);
    };
    auto started = callbacks_.onDragStarted;
    // The started callback runs only if the drag controller accepted the start.
    if (DragController::of(this)->start(this, globalPos, std::move(options)) && started) started();
}

void DockingTabbedView::paintEvent(QPaintEvent*) {
    const TabbedViewThemeData theme = ThemeManager::getTabbedViewThemeData(this);
    QPainter painter(this);
    // The strip takes the tabs-area colour, transparent when unset; the content background is
    // painted below it.
    painter.fillRect(QRect(0, 0, width(), kStripHeight), dockingTabColor(theme.tabsArea.color));
    painter.fillRect(QRect(0, kStripHeight, width(), height() - kStripHeight), toQColor(theme.contentArea.decoration.color));
    painter.setFont(dockingTabFont(this));
    const QColor normalText = theme.tab.textStyle.qcolor();
    for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
        const DockingTab& tab = tabs_[static_cast<size_t>(i)];
        const QRect rect = tabRect(i);
        // The selected tab's status supplies its fill and text colour, falling back to the tab's
        // decoration and to the text style.
        const TabStatusThemeData& status = selected_ == i ? theme.tab.selectedStatus : theme.normalStatus;
        const QColor text = status.fontColor ? toQColor(*status.fontColor) : normalText;
        // Tab fill is inset 1 px at each side and 2 px at the top.
        painter.fillRect(rect.adjusted(1, 2, -1, 0), toQColor(status.decoration ? status.decoration->color : theme.tab.decoration.color));
        const QRectF icon(rect.left() + kTabPadding, 0, tab.dragIconSize, kStripHeight);
        paintIcon(painter, tab.dragIcon, icon, tab.dragIconSize, text);
        const int textLeft = static_cast<int>(icon.right()) + kTitleGap;
        // The title spans from after the drag icon to a gap before the first button cell, or to
        // the end padding when the tab has no buttons.
        const int textRight = buttonCount(i) ? tabButtonRect(i, 0).left() - kTitleGap : rect.right() - kTabPadding;
        painter.setPen(text);
        painter.drawText(QRect(textLeft, 0, textRight - textLeft + 1, kStripHeight), Qt::AlignVCenter | Qt::AlignLeft, tab.text);
        for (int b = 0; b < buttonCount(i); ++b) {
            const bool own = b < static_cast<int>(tab.buttons.size());
            const IconData glyph = own ? tab.buttons[static_cast<size_t>(b)].icon : Icons::close;
            const double size = own ? tab.buttons[static_cast<size_t>(b)].iconSize.value_or(14) : 14;
            // Matches the press rule: an own button is drawn enabled only on the selected tab and
            // only with an action; the close button is always enabled.
            const bool enabled = !own || (selected_ == i && tab.buttons[static_cast<size_t>(b)].onPressed);
            paintIcon(painter, glyph, tabButtonRect(i, b), size, enabled ? toQColor(theme.tab.normalButtonColor) : toQColor(theme.tab.disabledButtonColor));
        }
    }
    // Corner buttons are drawn disabled when they have no action, with a default icon size of 14.
    for (int b = 0; b < static_cast<int>(corner_.size()); ++b)
        paintIcon(painter, corner_[static_cast<size_t>(b)].icon, cornerButtonRect(b), corner_[static_cast<size_t>(b)].iconSize.value_or(14),
                  toQColor(corner_[static_cast<size_t>(b)].onPressed ? theme.tabsArea.normalButtonColor : theme.tabsArea.disabledButtonColor));
}

}  // namespace zt
