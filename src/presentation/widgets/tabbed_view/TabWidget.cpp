/*
 * Draws one tab as a row of parts: the drag icon, an optional leading view, the title, a fixed
 * gap, and the buttons, plus a close button when closable. sync rebuilds the parts and child
 * widgets for the tab's current status. layout re-syncs when status or preview state changed, then
 * sizes the row with flow_ inside the status's frame. applyLayout and paintEvent place and draw
 * from flow_'s results, and pointer events drive highlighting, selection and tab drags through the
 * view.
 */
#include "presentation/widgets/tabbed_view/TabWidget.h"

#include "presentation/widgets/tabbed_view/TabbedView.h"
#include "presentation/widgets/tabbed_view/TabbedViewPainting.h"
#include "presentation/widgets/tabbed_view/tabs_area/TabsArea.h"

#include <QFontMetricsF>
#include <cmath>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>

namespace zt {

// One part of the row: a fixed box, the title (which narrows), or a child view.
struct TabWidget::Part : LayoutChild {
    enum Kind { icon, leading, title, space, button } kind;
    QSizeF natural;
    QWidget* widget = nullptr;
    Part(Kind k, QSizeF n, QWidget* w = nullptr) : kind(k), natural(n), widget(w) {}
    // A part sizes itself to its natural size clamped into the constraints it is given.
    QSizeF layout(const BoxConstraints& c) override { return c.constrain(natural); }
};

TabWidget::TabWidget(TabbedView* view, TabDataPtr tab, QWidget* parent)
    : DropTabWidget(view, parent), tab_(std::move(tab)) {
    setAttribute(Qt::WA_Hover);
}

TabWidget::~TabWidget() = default;

TabStatus TabWidget::status() const {
    TabbedViewController* c = view_->controller();
    if (c && c->selectedIndex() == index()) return TabStatus::selected;
    if (view_->tabsArea()->highlightedIndex() == index()) return TabStatus::highlighted;
    return TabStatus::normal;
}

TabWidget::Frame TabWidget::frame() const {
    const TabbedViewThemeData& theme = view_->theme();
    const TabStatusThemeData& s = theme.getTabThemeFor(status());
    // Margin falls back from the status theme to the base tab theme and then to zero; padding and
    // decoration fall back from the status theme to the base tab theme.
    return {s.margin.value_or(theme.tab.margin.value_or(QMarginsF())), s.padding.value_or(theme.tab.padding),
            s.decoration.value_or(theme.tab.decoration)};
}

void TabWidget::clearParts() {
    // Old child widgets go through deleteLater, so sync may run even from inside one of their own
    // event handlers.
    for (TabButtonWidget* b : buttonWidgets_) b->deleteLater();
    buttonWidgets_.clear();
    if (leading_) leading_->deleteLater();
    leading_ = nullptr;
    parts_.clear();
}

void TabWidget::sync() {
    clearParts();
    showsPreview_ = showPreview();
    builtStatus_ = status();
    dropIndex = index();
    const TabbedViewThemeData& theme = view_->theme();
    const TabThemeData& t = theme.tab;
    const TabStatusThemeData& s = theme.getTabThemeFor(builtStatus_);
    const bool dragging = view_->draggingTabIndex().has_value();
    const bool dragged = view_->draggingTabIndex() == index();

    // The tab being dragged is drawn at 30% opacity through a graphics effect, added once and
    // removed when its drag ends.
    if (dragged) {
        if (!graphicsEffect()) {
            auto* effect = new QGraphicsOpacityEffect(this);
            effect->setOpacity(0.3);
            setGraphicsEffect(effect);
        }
    } else if (graphicsEffect()) {
        setGraphicsEffect(nullptr);
    }
    if (builtStatus_ == TabStatus::selected && !dragging)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // A previewing tab has no parts or child widgets; layout and paint then use the preview's size
    // and drawing.
    if (showsPreview_) return;

    parts_.push_back(std::make_unique<Part>(Part::icon, QSizeF(tab_->dragIconSize(), tab_->dragIconSize())));
    if (tab_->leadingContentBuilder) {
        leading_ = tab_->leadingContentBuilder(this, builtStatus_);
        if (leading_) {
            leading_->setParent(this);
            leading_->show();
            parts_.push_back(std::make_unique<Part>(Part::leading, QSizeF(leading_->sizeHint()), leading_));
        }
    }
    const QFontMetricsF metrics(t.textStyle.font());
    const bool hasButtons = tab_->closable || !tab_->buttons.empty();
    // The gap widens the title part only when there are buttons, and paintEvent takes it back off
    // the text rect. Example: advance 47.3 and gap 8 give a part 48+1+8 = 57 wide.
    const double gap = hasButtons && t.textToButtonsGap > 0 ? t.textToButtonsGap : 0;
    parts_.push_back(std::make_unique<Part>(
        Part::title, QSizeF(std::ceil(metrics.horizontalAdvance(tab_->text)) + 1 + gap, std::ceil(metrics.height()))));
    parts_.push_back(std::make_unique<Part>(Part::space, QSizeF(5, 0)));

    // The normal colour and backgrounds come from the status theme, the hover background falling
    // back to the base; other colours, icon size and padding always come from the base tab theme.
    TabButtonLook look{s.normalButtonColor.value_or(t.normalButtonColor),
                       t.hoverButtonColor,
                       t.disabledButtonColor,
                       s.normalButtonBackground,
                       s.hoverButtonBackground ? s.hoverButtonBackground : std::optional(t.hoverButtonBackground),
                       s.disabledButtonBackground,
                       t.buttonIconSize,
                       t.buttonPadding};
    // Buttons react only on the selected tab while no tab is dragged; elsewhere they draw
    // disabled.
    const bool enabled = builtStatus_ == TabStatus::selected && !dragging;
    std::vector<TabButton> buttons = tab_->buttons;
    if (tab_->closable) {
        const QPointer<TabbedView> view = view_;
        const TabData* tab = tab_.get();
        // The close action reads the tab's index at press time, so it closes the tab wherever it
        // has moved; an index of -1 means the tab left its controller.
        buttons.push_back(TabButton{Icons::close, std::nullopt, [view, tab] {
                                        if (view && tab->index >= 0) view->closeTab(tab->index);
                                    }, nullptr});
    }
    for (TabButton& b : buttons) {
        auto* w = new TabButtonWidget(std::move(b), this);
        w->setLook(look);
        w->setActive(enabled);
        w->show();
        buttonWidgets_.push_back(w);
        parts_.push_back(std::make_unique<Part>(Part::button, w->naturalSize(), w));
    }
}

QSizeF TabWidget::layout(const BoxConstraints& c) {
    if (showsPreview_ != showPreview() || builtStatus_ != status()) sync();
    if (showsPreview_) return c.constrain(previewSize());
    const Frame f = frame();
    const QMarginsF m = frameMargins(f.margin, f.decoration, f.padding);
    const double dw = m.left() + m.right(), dh = m.top() + m.bottom();
    // The frame's margins come off both bounds, clamped at zero: maxWidth 100 with 12 on each side
    // leaves 76 for the row.
    const BoxConstraints inner{std::max(0.0, c.minWidth - dw), std::max(0.0, c.maxWidth - dw),
                               std::max(0.0, c.minHeight - dh), std::max(0.0, c.maxHeight - dh)};
    std::vector<LayoutChild*> children;
    children.reserve(parts_.size());
    for (auto& p : parts_) children.push_back(p.get());
    const QSizeF row = flow_.perform(children, inner);
    return c.constrain(row.grownBy(m));
}

void TabWidget::applyLayout() {
    const Frame f = frame();
    const QPointF origin = QRectF(rect()).marginsRemoved(frameMargins(f.margin, f.decoration, f.padding)).topLeft();
    const auto& data = flow_.parentData();
    for (size_t i = 0; i < parts_.size() && i < data.size(); ++i) {
        QWidget* w = parts_[i]->widget;
        if (!w) continue;
        // Child views hidden by flow_ or by the preview are hidden, and each is placed from the
        // inner rect's top-left.
        w->setVisible(data[i].visible && !showsPreview_);
        w->setGeometry(QRectF(origin + data[i].offset, data[i].size).toRect());
    }
}

QRectF TabWidget::titleRect() const {
    const auto& data = flow_.parentData();
    for (size_t i = 0; i < parts_.size() && i < data.size(); ++i) {
        if (parts_[i]->kind != Part::title || !data[i].visible) continue;
        const Frame f = frame();
        const QPointF origin =
            QRectF(rect()).marginsRemoved(frameMargins(f.margin, f.decoration, f.padding)).topLeft();
        return QRectF(origin + data[i].offset, data[i].size);
    }
    return {};
}

double TabWidget::naturalWidth() const {
    // Sums the parts' natural widths and the frame's horizontal margins, ignoring any narrowing by
    // flow_; zero while previewing or before the first sync.
    if (showsPreview_ || parts_.empty()) return 0;
    const Frame f = frame();
    const QMarginsF m = frameMargins(f.margin, f.decoration, f.padding);
    double width = m.left() + m.right();
    for (const auto& part : parts_) width += part->natural.width();
    return width;
}

// The tab being dragged refuses its own drag.
bool TabWidget::acceptsDrops() const { return view_->draggingTabIndex() != index(); }

void TabWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (showsPreview_) {
        paintPreview(painter);
        return;
    }
    const TabbedViewThemeData& theme = view_->theme();
    const TabStatusThemeData& s = theme.getTabThemeFor(builtStatus_);
    const Frame f = frame();
    const QRectF outer = QRectF(rect()).marginsRemoved(f.margin);
    paintBoxDecoration(painter, outer, f.decoration);
    const QRectF inner = outer.marginsRemoved(f.decoration.border.widths() + f.padding);
    painter.setClipRect(inner);
    const QColor color = toQColor(s.fontColor.value_or(theme.tab.textStyle.color));
    const auto& data = flow_.parentData();
    const bool hasButtons = tab_->closable || !tab_->buttons.empty();
    const double gap = hasButtons && theme.tab.textToButtonsGap > 0 ? theme.tab.textToButtonsGap : 0;
    for (size_t i = 0; i < parts_.size() && i < data.size(); ++i) {
        if (!data[i].visible) continue;
        const QRectF r(inner.topLeft() + data[i].offset, data[i].size);
        if (parts_[i]->kind == Part::icon) {
            // The icon is drawn no larger than its part's width, so a narrowed part shrinks it.
            paintIcon(painter, tab_->dragIcon, r, std::min(r.width(), tab_->dragIconSize()), color);
        } else if (parts_[i]->kind == Part::title) {
            const QRectF text = r.adjusted(0, 0, -gap, 0);
            painter.setFont(theme.tab.textStyle.font());
            painter.setPen(color);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(tab_->text, Qt::ElideRight, int(text.width())));
        }
    }
}

void TabWidget::enterEvent(QEnterEvent*) { view_->tabsArea()->setHighlightedIndex(index()); }

void TabWidget::leaveEvent(QEvent*) {
    // Only clears the highlight this tab still holds, so a neighbour's enter that came first is
    // not undone.
    if (view_->tabsArea()->highlightedIndex() == index()) view_->tabsArea()->setHighlightedIndex(std::nullopt);
}

void TabWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) gesture_.press(event->position().toPoint());
    event->accept();
}

void TabWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint origin = gesture_.origin();
    // moveStartsDrag ends the gesture, so a press starts at most one drag.
    if (gesture_.moveStartsDrag(event->position().toPoint()))
        view_->startTabDrag(this, event->globalPosition().toPoint(), origin);
}

void TabWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A click selects only when the press did not turn into a drag and the release falls inside
    // the tab.
    const bool click = gesture_.pressed() && rect().contains(event->position().toPoint());
    gesture_.reset();
    if (click) view_->selectTab(index());
}

}  // namespace zt
