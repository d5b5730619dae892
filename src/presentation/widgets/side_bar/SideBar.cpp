/*
 * Builds the side bar's widgets from a SideBarController and rebuilds all of them on every changed
 * signal, on each show, and on window resizes that change the expand state or whether the toggle
 * is needed. rebuild lays out, top to bottom: an optional header picture; a scroll area holding
 * the item column; a bottom area with the controller's bottom views; and a toggle that appears
 * only when the window is at least the breakpoint wide. In the item column, groups are shown as
 * child columns with branch lines when the bar is expanded, and as overlay wrappers when it is
 * collapsed. expanded_ selects the target width, which a QVariantAnimation reaches through
 * setBarWidth. Tap callbacks hold a QPointer to the bar and look items up by id, so they do
 * nothing once the bar is gone, and they act on the current items after a rebuild.
 */
#include "presentation/widgets/side_bar/SideBar.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/log/LogService.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/Assets.h"
#include "presentation/widgets/side_bar/HierarchyLinePainter.h"
#include "presentation/widgets/side_bar/SideBarItemWidget.h"
#include "presentation/widgets/side_bar/SideBarOverlayWrapper.h"

namespace zt {

namespace {

constexpr IconData sideBarToggleCollapsed{0xE5DF};  // arrow right
constexpr IconData sideBarToggleExpanded{0xE871};   // dashboard
constexpr double sideBarHeaderImage = 32;

// The header picture: 32 by 32, on a plate of the header colour when there is one.
class SideBarHeader : public QWidget {
public:
    SideBarHeader(const SideBarTheme& theme, const SideBarConfig& config, bool expanded, QWidget* parent)
        : QWidget(parent), theme_(theme), expanded_(expanded) {
        // SVG data is rasterised at 64 by 64, twice the drawn size, then scaled into the plate.
        // Any other data goes through QImage::loadFromData; if that fails, image_ stays null and
        // paintEvent skips the image.
        const QByteArray data = Assets::load(config.headerImage);
        if (data.trimmed().startsWith("<svg") || data.contains("<svg")) {
            QSvgRenderer renderer(data);
            image_ = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
            image_.fill(Qt::transparent);
            QPainter painter(&image_);
            renderer.render(&painter);
        } else {
            image_.loadFromData(data);
        }
        // The height is 8 above, the plate, and 12 below. That is 60 with a header colour (a plate
        // of 40) and 52 without one.
        const double plate = sideBarHeaderImage + (theme_.headerColor ? 8 : 0);
        setFixedHeight(static_cast<int>(8 + plate + 12));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 4 inset on each side gives the 40 plate the constructor reserved. Expanded bars align
        // the plate with the item padding; collapsed bars centre it.
        const double spacing = theme_.headerColor ? 4 : 0;
        const double plate = sideBarHeaderImage + 2 * spacing;
        const double x = expanded_ ? theme_.itemPadding.horizontal : (width() - plate) / 2;
        const QRectF plateRect(x, 8, plate, plate);
        if (theme_.headerColor) {
            QPainterPath path;
            path.addRoundedRect(plateRect, theme_.cornerRadius, theme_.cornerRadius);
            painter.fillPath(path, *theme_.headerColor);
        }
        if (!image_.isNull())
            painter.drawImage(plateRect.adjusted(spacing, spacing, -spacing, -spacing), image_);
    }

private:
    SideBarTheme theme_;
    bool expanded_;
    QImage image_;
};

// The column of an open group's children, drawn over their branch lines.
class SideBarChildrenColumn : public QWidget {
public:
    // The branch lines are drawn in this widget's own paintEvent, which Qt runs before its
    // children paint, so the child rows cover them.
    SideBarChildrenColumn(HierarchyLinePainter painter, QWidget* parent) : QWidget(parent), painter_(std::move(painter)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter_.paint(painter);
    }

private:
    HierarchyLinePainter painter_;
};

// The bottom views' divider: 0.2 thick.
class SideBarDivider : public QWidget {
public:
    // One pixel high, with the line drawn through its middle at y 0.5.
    SideBarDivider(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color_, 0.2));
        painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }

private:
    QColor color_;
};

}  // namespace

SideBarToggleButton::SideBarToggleButton(const SideBarTheme& theme, bool collapsed, bool barExpanded,
                                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), theme_(theme), collapsed_(collapsed), barExpanded_(barExpanded), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    // Rounded up, so a fractional item height is never clipped.
    setFixedHeight(static_cast<int>(std::ceil(theme_.itemStyle.height)));
}

QString SideBarToggleButton::shownText() const {
    // There is text only in an expanded bar, in the language that appLocalizationsOf gives this
    // widget.
    return barExpanded_ ? collapseText.in(appLocalizationsOf(this)) : QString();
}

QRectF SideBarToggleButton::textRect() const {
    if (!barExpanded_) return {};
    // The text starts after the padding, the icon and the gap, as item rows do. Its width is
    // clamped to 0 on narrow widths.
    const double left = theme_.itemPadding.horizontal + theme_.itemStyle.iconSize + SideBarItemWidget::iconGap;
    return QRectF(left, 0, std::max(0.0, width() - left - theme_.itemPadding.horizontal), height());
}

void SideBarToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SideBarItemStyle& s = theme_.itemStyle;
    if (hovered_) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), theme_.cornerRadius, theme_.cornerRadius);
        painter.fillPath(path, s.hoverColor);
    }
    const IconData icon = collapsed_ ? sideBarToggleCollapsed : sideBarToggleExpanded;
    // Expanded bars align the icon with the item padding; collapsed bars centre it.
    const double x = barExpanded_ ? theme_.itemPadding.horizontal : (width() - s.iconSize) / 2;
    paintIcon(painter, icon, QRectF(x, (height() - s.iconSize) / 2, s.iconSize, s.iconSize), s.iconSize, s.iconColor);
    if (!barExpanded_) return;
    painter.setFont(s.textStyle.font());
    painter.setPen(s.textStyle.qcolor());
    const QRectF text = textRect();
    // Text wider than the rect is cut off with an ellipsis on the right.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(painter.font()).elidedText(shownText(), Qt::ElideRight, static_cast<int>(text.width())));
}

void SideBarToggleButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SideBarToggleButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void SideBarToggleButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the button counts, so a press dragged off it does nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !onTap_) return;
    // Runs a copy, so the callable stays alive for the whole call even if the button's members
    // change during it.
    const auto tap = onTap_;
    tap();
}

SideBar::SideBar(SideBarController& controller, SideBarTheme theme, SideBarConfig config, std::shared_ptr<Clock> clock,
                 QWidget* parent)
    : QWidget(parent), controller_(controller), theme_(std::move(theme)), config_(std::move(config)),
      clock_(clock ? std::move(clock) : Clock::system()) {
    auto* layout = new QVBoxLayout(this);
    const int mh = static_cast<int>(theme_.itemMargin.horizontal);
    const int mv = static_cast<int>(theme_.itemMargin.vertical);
    // The margins frame the rounded background that paintEvent fills inside them.
    layout->setContentsMargins(mh, mv, mh, mv);
    layout->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // A transparent scroll area lets that painted background show through.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // A thin bar over the bar's own colours, rather than the platform's wide one.
    scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 2px; min-height: 16px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    animation_.setDuration(theme_.animationDurationMs);
    animation_.setEasingCurve(theme_.animationCurve);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setBarWidth(value.toDouble()); });
    // Every controller change rebuilds the whole bar.
    connect(&controller_, &SideBarController::changed, this, &SideBar::rebuild);
    // expanded_ is set and the width is applied directly first, so the rebuild below sees no
    // change of state and does not animate at start-up.
    expanded_ = shouldExpand();
    setBarWidth(targetWidth());
    rebuild();
}

SideBar::~SideBar() {
    // The bottom views belong to the controller: they leave with it, not with the bar.
    for (QWidget* widget : controller_.bottomWidgets())
        if (widget->parent() && isAncestorOf(widget)) widget->setParent(nullptr);
}

void SideBar::checkItems() const {
    if (controller_.items().empty()) throw SideBarEmptyError();
}

double SideBar::targetWidth() const { return expanded_ ? config_.expandedWidth : config_.collapsedWidth; }

void SideBar::finishAnimation() {
    // Stops any running animation and snaps to the target.
    if (animation_.state() == QAbstractAnimation::Running) animation_.stop();
    setBarWidth(targetWidth());
}

void SideBar::setBarWidth(double width) {
    barWidth_ = width;
    // The fixed width adds the margin on both sides. Example: bar 240 and margin 8 give 256.
    setFixedWidth(static_cast<int>(std::lround(width + 2 * theme_.itemMargin.horizontal)));
}

bool SideBar::shouldExpand() const {
    const QWidget* host = window();
    // The window's width decides this. When the bar is its own window, or has none, its own width
    // is used.
    const int windowWidth = host && host != this ? host->width() : width();
    // Expanding needs both a wide enough window and no user collapse.
    return windowWidth >= config_.breakpoint && !controller_.isCollapsed();
}

void SideBar::updateWidth(bool animate) {
    // Hidden bars and non-animated changes jump straight to the target.
    if (!animate || !isVisible()) {
        finishAnimation();
        return;
    }
    animation_.stop();
    // Starting from the current width lets a reversal mid-animation continue smoothly from where
    // it is.
    animation_.setStartValue(barWidth_);
    animation_.setEndValue(targetWidth());
    animation_.start();
}

void SideBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Follows resizes of the top-level window. The filter moves when the bar lands in another
    // window, and it is never installed on the bar itself.
    if (window() != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        if (watchedWindow_ && watchedWindow_ != this) watchedWindow_->installEventFilter(this);
    }
    // The item check runs only on the first show. Its error is logged and the bar is still built.
    if (!shownOnce_) {
        shownOnce_ = true;
        try {
            checkItems();
        } catch (const SideBarEmptyError& error) {
            LogService::error(error);
        }
    }
    rebuild();
}

bool SideBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
        const bool wide = watchedWindow_->width() >= config_.breakpoint;
        // Rebuilds only when the expand state would change, or when the toggle's presence no
        // longer matches the window width. Example: a user-collapsed bar whose window crosses the
        // breakpoint keeps shouldExpand false but must gain or lose its toggle.
        if (shouldExpand() != expanded_ || wide != (toggle_ != nullptr)) rebuild();
    }
    // The event is not consumed, so the window still gets its resize.
    return QWidget::eventFilter(watched, event);
}

void SideBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fills only the area inside the item margins.
    const QRectF bar = QRectF(rect()).adjusted(theme_.itemMargin.horizontal, theme_.itemMargin.vertical,
                                               -theme_.itemMargin.horizontal, -theme_.itemMargin.vertical);
    QPainterPath path;
    path.addRoundedRect(bar, theme_.cornerRadius, theme_.cornerRadius);
    painter.fillPath(path, theme_.backgroundColor);
}

void SideBar::rebuild() {
    const bool expand = shouldExpand();
    // The width animates only when the expand state flips.
    const bool widthChanges = expand != expanded_;
    expanded_ = expand;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The old views may be handling the event that caused this redraw: they go later.
    auto retire = [layout](QWidget* widget) {
        if (!widget) return;
        layout->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    };
    // The bottom views are detached first, so deleting the old bottom area does not delete them
    // along with its children. Reparenting also hides them until they are added again.
    for (QWidget* bottom : controller_.bottomWidgets()) bottom->setParent(nullptr);
    retire(header_);
    retire(bottomArea_);
    retire(toggle_);
    header_ = nullptr;
    bottomArea_ = nullptr;
    toggle_ = nullptr;
    // scroll_ is taken out and added back later, so the layout order stays header, scroll area,
    // bottom area, toggle.
    layout->removeWidget(scroll_);

    if (!config_.headerImage.isEmpty()) {
        header_ = new SideBarHeader(theme_, config_, expanded_, this);
        layout->addWidget(header_);
        header_->show();
    }
    // The old item column is taken back from the scroll area and deleted later, as retire does.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // Created without a parent; setWidget below reparents it into the scroll area.
    itemsColumn_ = new QWidget();
    itemsColumn_->setObjectName(QStringLiteral("sideBarItems"));
    auto* column = new QVBoxLayout(itemsColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildRecursiveItems(controller_.items(), 0, *column);
    // The stretch keeps the items at the top of the column.
    column->addStretch(1);
    scroll_->setWidget(itemsColumn_);
    itemsColumn_->setAutoFillBackground(false);
    itemsColumn_->show();
    // A stretch factor of 1 gives the scroll area all the leftover height.
    layout->addWidget(scroll_, 1);

    bottomArea_ = new QWidget(this);
    bottomArea_->setObjectName(QStringLiteral("sideBarBottom"));
    auto* bottom = new QVBoxLayout(bottomArea_);
    const int ph = static_cast<int>(theme_.itemPadding.horizontal);
    bottom->setContentsMargins(ph, 0, ph, 0);
    bottom->setSpacing(0);
    const QList<QWidget*> bottoms = controller_.bottomWidgets();
    // Bottom views appear only in an expanded bar: a divider, then each view with 4 of space above
    // and below. When collapsed, they stay parentless and hidden.
    if (expanded_ && !bottoms.isEmpty()) {
        bottom->addWidget(new SideBarDivider(theme_.dividerColor, bottomArea_));
        for (QWidget* view : bottoms) {
            bottom->addSpacing(4);
            bottom->addWidget(view);
            view->show();
            bottom->addSpacing(4);
        }
    }
    bottomArea_->setVisible(expanded_ && !bottoms.isEmpty());
    layout->addWidget(bottomArea_);

    const QWidget* host = window();
    const int windowWidth = host && host != this ? host->width() : width();
    // This uses the window width, not shouldExpand, so a bar the user collapsed still has its
    // toggle.
    if (windowWidth >= config_.breakpoint) {
        QPointer<SideBar> self(this);
        toggle_ = new SideBarToggleButton(theme_, controller_.isCollapsed(), expanded_, [self] {
            // toggleCollapse emits changed, which rebuilds the bar and deletes this toggle later.
            if (self) self->controller_.toggleCollapse();
        }, this);
        toggle_->setObjectName(QStringLiteral("sideBarToggle"));
        layout->addWidget(toggle_);
        toggle_->show();
    }
    updateWidth(widthChanges);
    // The new views take their places now, before they are first painted, not at their parent's
    // origin until the next layout pass.
    layout->activate();
    column->activate();
    update();
}

// Adds one row per item at this depth. An open group's children are added by
// buildItemWithHierarchyLines, one level down, not by calling this again.
void SideBar::buildRecursiveItems(const std::vector<SideBarItem>& items, int depth, QVBoxLayout& column) {
    QPointer<SideBar> self(this);
    for (const SideBarItem& item : items) {
        const bool open = controller_.isExpanded(item.id);
        const bool group = item.isGroup();
        SideBarItemWidget::Options options{
            .item = item,
            .selected = controller_.selectedId() == item.id,
            .barExpanded = expanded_,
            .itemExpanded = open,
            .depth = depth,
            .padding = expanded_ ? theme_.itemPadding : SideBarInsets{0, theme_.itemPadding.vertical},
            .theme = theme_,
            .onTap = {},
        };
        const QString id = item.id;
        if (!group) {
            // The item is looked up by id at tap time, so the tap acts on the current tree even
            // after setItems has replaced it.
            options.onTap = [self, id] {
                if (!self) return;
                if (const SideBarItem* found = self->controller_.findItemById(id)) self->onItemTap(*found);
            };
        } else if (expanded_) {
            options.onTap = [self, id] {
                if (self) self->onGroupTap(id);
            };
        }
        auto* view = new SideBarItemWidget(std::move(options));
        view->setObjectName(QStringLiteral("sideBarItem:") + id);
        if (group && !expanded_) {
            SideBarOverlayWrapper::Options wrap{.itemView = view, .group = item, .theme = theme_, .onChildTap = {},
                                                .onAdd = {}, .clock = clock_};
            // Child taps in the overlay go through the same selection path as row taps.
            wrap.onChildTap = [self](const SideBarItem& child) {
                if (self) self->onItemTap(child);
            };
            if (item.canAddChildren) {
                // Only groups that can add children get this. The group is looked up by id when
                // the action is used, and onAddChild is copied before it is called.
                wrap.onAdd = [self](const QString& groupId) {
                    if (!self) return;
                    const SideBarItem* found = self->controller_.findItemById(groupId);
                    if (!found || !found->onAddChild) return;
                    const auto add = found->onAddChild;
                    add();
                };
            }
            auto* wrapper = new SideBarOverlayWrapper(std::move(wrap));
            wrapper->setObjectName(QStringLiteral("sideBarOverlay:") + id);
            // wrapView, when set, may put the row inside another widget. Either way, the object
            // names used by the lookups below stay on the inner widgets.
            column.addWidget(item.wrapView ? item.wrapView(wrapper) : wrapper);
        } else {
            column.addWidget(item.wrapView ? item.wrapView(view) : view);
        }
        // A child column follows only an open group in an expanded bar.
        if (expanded_ && group && open) column.addWidget(buildItemWithHierarchyLines(item, depth));
    }
}

QWidget* SideBar::buildItemWithHierarchyLines(const SideBarItem& group, int depth) {
    const double h = theme_.childItemStyle.height;
    const int n = static_cast<int>(group.children.size());
    const double x = theme_.itemPadding.horizontal + theme_.itemStyle.iconSize / 2 + depth * 20 + 8;
    // Created without a parent; adding it to the item column reparents it.
    auto* children = new SideBarChildrenColumn(HierarchyLinePainter(HierarchyLinePainter::childCentres(n, h), h, x),
                                               nullptr);
    children->setObjectName(QStringLiteral("sideBarLines:") + group.id);
    auto* layout = new QVBoxLayout(children);
    // Child k's centre lies at h / 2 + 4 + k (h + 4), as its branch does; the column is as high as
    // the drawing.
    layout->setContentsMargins(0, 2, 0, static_cast<int>(std::lround(h / 2 + 2)));
    layout->setSpacing(0);
    QPointer<SideBar> self(this);
    for (const SideBarItem& child : group.children) {
        const QString id = child.id;
        // Child rows are always drawn as in an expanded bar, one depth deeper. Their own children
        // are not built here.
        auto* view = new SideBarItemWidget({
            .item = child,
            .selected = controller_.selectedId() == child.id,
            .barExpanded = true,
            .itemExpanded = controller_.isExpanded(child.id),
            .depth = depth + 1,
            .padding = theme_.itemPadding,
            .theme = theme_,
            .onTap = [self, id] {
                if (!self) return;
                if (const SideBarItem* found = self->controller_.findItemById(id)) self->onItemTap(*found);
            },
        });
        view->setObjectName(QStringLiteral("sideBarItem:") + id);
        layout->addWidget(child.wrapView ? child.wrapView(view) : view);
    }
    return children;
}

void SideBar::onItemTap(const SideBarItem& item) {
    // Tapping the selected item does nothing, and its onTap does not run again.
    if (controller_.selectedId() == item.id) return;
    // The selection may replace the item list: keep what runs after it.
    const QString id = item.id;
    const auto onTap = item.onTap;
    // The selection changes first, which emits changed, and only then does the item's callback
    // run.
    controller_.selectById(id);
    if (onTap) onTap();
}

// toggleExpandById flips the flag and emits changed, which rebuilds the bar.
void SideBar::onGroupTap(const QString& id) { controller_.toggleExpandById(id); }

QList<SideBarItemWidget*> SideBar::itemViews() const {
    QList<SideBarItemWidget*> views;
    if (!itemsColumn_) return views;
    // The search includes child rows inside child columns. The name prefix skips other
    // SideBarItemWidget instances.
    for (SideBarItemWidget* view : itemsColumn_->findChildren<SideBarItemWidget*>())
        if (view->objectName().startsWith(QLatin1String("sideBarItem:"))) views << view;
    // Sorted by position in the item column. This relies on the layout activation at the end of
    // rebuild.
    std::sort(views.begin(), views.end(), [this](SideBarItemWidget* a, SideBarItemWidget* b) {
        return a->mapTo(itemsColumn_, QPoint()).y() < b->mapTo(itemsColumn_, QPoint()).y();
    });
    return views;
}

SideBarItemWidget* SideBar::itemView(const QString& id) const {
    // findChild searches recursively by object name. With duplicate ids, one of the matches is
    // returned.
    return itemsColumn_ ? itemsColumn_->findChild<SideBarItemWidget*>(QStringLiteral("sideBarItem:") + id) : nullptr;
}

SideBarOverlayWrapper* SideBar::overlayWrapper(const QString& id) const {
    return itemsColumn_ ? itemsColumn_->findChild<SideBarOverlayWrapper*>(QStringLiteral("sideBarOverlay:") + id)
                        : nullptr;
}

QWidget* SideBar::hierarchyLines(const QString& groupId) const {
    return itemsColumn_ ? itemsColumn_->findChild<QWidget*>(QStringLiteral("sideBarLines:") + groupId) : nullptr;
}

}  // namespace zt
