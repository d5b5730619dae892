/*
 * Shows a collapsed group's children in a floating panel at its right while the pointer is over
 * the group or the panel. SideBarOverlayWrapper holds the group's view; Enter and Leave on itself,
 * through event, and on the panel, through an event filter, drive onPointerEnter and
 * onPointerExit. These build the panel on the top-level window with showOverlay or arm a hide
 * timer on the given clock. Each row's tap closes the panel first, then calls onChildTap or onAdd.
 * removeOverlay also runs on hide and destruction: it cancels the timer and schedules the panel's
 * deletion.
 */
#include "presentation/widgets/side_bar/SideBarOverlayWrapper.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "presentation/widgets/side_bar/SideBarItemWidget.h"

namespace zt {

namespace {

constexpr IconData overlayEditIcon{0xE3C9};
constexpr IconData overlayDeleteIcon{0xE872};
constexpr double overlayRowPadding = 8;
constexpr double overlayGap = 8;
constexpr int overlayMinWidth = 180;
constexpr int overlayMaxWidth = 260;

// Scales the existing alpha, so e.g. 0.5 times 0.3 gives 0.15.
QColor overlayAlpha(QColor color, double alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QColor overlayIconColor(const SideBarTheme& theme) {
    const QColor color = theme.childItemStyle.iconColor;
    // Falls back to gray when the theme's child icon colour is invalid.
    return color.isValid() ? color : QColor(Qt::gray);
}

// The separator above "Add item": a line 1 high fading in from both ends.
class OverlaySeparator : public QWidget {
public:
    // Nine high: four above the line, the line of one, four below.
    OverlaySeparator(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Inset 12 at each end; a view narrower than 24 gives a line of width 0.
        const QRectF line(12, 4, std::max(0, width() - 24), 1);
        QLinearGradient gradient(line.topLeft(), line.topRight());
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(0.5, overlayAlpha(color_, 0.3));
        gradient.setColorAt(1, Qt::transparent);
        painter.fillRect(line, gradient);
    }

private:
    QColor color_;
};

}  // namespace

SideBarOverlayRow::SideBarOverlayRow(const SideBarItem& child, const SideBarTheme& theme, std::function<void()> onTap,
                                     QWidget* parent)
    : QWidget(parent), theme_(theme), addRow_(false), icon_(child.icon), label_(child.label), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    const QColor color = theme_.childItemStyle.iconColor;
    // A button is made whenever its flag is set; without a callback it is disabled. Rows have no
    // add button.
    if (child.isEditable) edit_ = new SideBarActionButton(overlayEditIcon, color, child.onEdit, this);
    if (child.isDeletable) delete_ = new SideBarActionButton(overlayDeleteIcon, color, child.onDelete, this);
    if (edit_) edit_->setObjectName(QStringLiteral("edit"));
    if (delete_) delete_->setObjectName(QStringLiteral("delete"));
    setFixedHeight(static_cast<int>(std::ceil(theme_.childItemStyle.height)));
}

SideBarOverlayRow::SideBarOverlayRow(const SideBarTheme& theme, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), theme_(theme), addRow_(true), label_(QLatin1String(addItemText)), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    // The add row is 4 lower than a child row, but never under 24.
    setFixedHeight(std::max(24, static_cast<int>(std::ceil(theme_.childItemStyle.height - 4))));
}

QFont SideBarOverlayRow::labelFont() const {
    QFont label = theme_.childItemStyle.textStyle.font().resolve(font());
    label.setItalic(addRow_);
    return label;
}

QSize SideBarOverlayRow::sizeHint() const {
    const SideBarItemStyle& s = theme_.childItemStyle;
    // The lead is the add row's 20-wide box, the child's icon, or nothing for a child without an
    // icon.
    const double lead = addRow_ ? 20 : (icon_ ? s.iconSize : 0);
    // The label's exact width, which is what decides its ellipsis.
    double width = overlayRowPadding * 2 + lead + overlayGap + QFontMetricsF(labelFont()).horizontalAdvance(label_);
    // Each button adds 24 plus a gap of 4; e.g. padding 16, icon 20, gap 8 and a label of 100 give
    // 144, and both buttons make it 200.
    if (edit_) width += 4 + 24;
    if (delete_) width += 4 + 24;
    return {static_cast<int>(std::ceil(width)), height()};
}

QString SideBarOverlayRow::shownLabel() const {
    return QFontMetrics(labelFont()).elidedText(label_, Qt::ElideRight, static_cast<int>(std::floor(labelRect_.width())));
}

void SideBarOverlayRow::resizeEvent(QResizeEvent*) {
    const SideBarItemStyle& s = theme_.childItemStyle;
    const double centreY = height() / 2.0;
    double right = width() - overlayRowPadding;
    // Delete goes rightmost, then edit, each 24 square and vertically centred.
    for (SideBarActionButton* button : {delete_, edit_}) {
        if (!button) continue;
        button->setGeometry(QRectF(right - 24, centreY - 12, 24, 24).toRect());
        right -= 24 + 4;
    }
    const double lead = addRow_ ? 20 : (icon_ ? s.iconSize : 0);
    const double left = overlayRowPadding + lead + overlayGap;
    labelRect_ = QRectF(left, 0, std::max(0.0, right - left), height());
}

void SideBarOverlayRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SideBarItemStyle& s = theme_.childItemStyle;
    if (hovered_ || pressed_) {
        // The add row is tinted with the accent colour, 10 % on hover and 20 % while pressed.
        QColor fill = addRow_ ? overlayAlpha(theme_.accentColor, pressed_ ? 0.2 : 0.1)
                              : (pressed_ ? s.highlightColor : s.hoverColor);
        painter.fillRect(rect(), fill);
    }
    const double centreY = height() / 2.0;
    QColor textColor = s.textStyle.qcolor();
    if (addRow_) {
        const QColor base = overlayIconColor(theme_);
        const QRectF box(overlayRowPadding, centreY - 10, 20, 20);
        painter.setPen(QPen(overlayAlpha(base, 0.5), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The box is inset by half the 1.5 pen so the stroke stays inside its 20 by 20.
        painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        paintIcon(painter, Icons::add, box, 14, overlayAlpha(base, 0.7));
        textColor = overlayAlpha(textColor, 0.8);
    } else if (icon_) {
        paintIcon(painter, *icon_, QRectF(overlayRowPadding, centreY - s.iconSize / 2, s.iconSize, s.iconSize), s.iconSize,
                  s.iconColor);
    }
    painter.setFont(labelFont());
    painter.setPen(textColor);
    painter.drawText(labelRect_, Qt::AlignVCenter | Qt::AlignLeft, shownLabel());
}

void SideBarOverlayRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SideBarOverlayRow::leaveEvent(QEvent*) {
    hovered_ = pressed_ = false;
    update();
}

void SideBarOverlayRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void SideBarOverlayRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint()) && onTap_) {
        // The copy keeps the callable alive if running it deletes this row.
        const auto tap = onTap_;
        tap();
    }
}

SideBarOverlayPanel::SideBarOverlayPanel(const SideBarTheme& theme, QWidget* parent) : QFrame(parent), theme_(theme) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    // 26 % of 255 gives an alpha of 66.
    shadow->setColor(QColor(0, 0, 0, static_cast<int>(std::lround(0.26 * 255))));
    setGraphicsEffect(shadow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
}

QList<SideBarOverlayRow*> SideBarOverlayPanel::rows() const {
    QList<SideBarOverlayRow*> rows;
    for (int i = 0; i < layout()->count(); ++i)
        if (auto* row = qobject_cast<SideBarOverlayRow*>(layout()->itemAt(i)->widget())) rows << row;
    return rows;
}

void SideBarOverlayPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), theme_.cornerRadius, theme_.cornerRadius);
    painter.fillPath(path, theme_.backgroundColor);
}

SideBarOverlayWrapper::SideBarOverlayWrapper(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    // Defaults to the system clock, so onPointerExit always has a clock to start its timer on.
    if (!options_.clock) options_.clock = Clock::system();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The margin-free layout makes the wrapper the size of the item view.
    if (options_.itemView) layout->addWidget(options_.itemView);
}

// The panel hangs on the window, not on the wrapper, so it has to be removed here or it would
// outlive the wrapper.
SideBarOverlayWrapper::~SideBarOverlayWrapper() { removeOverlay(); }

bool SideBarOverlayWrapper::event(QEvent* event) {
    if (event->type() == QEvent::Enter) onPointerEnter();
    else if (event->type() == QEvent::Leave) onPointerExit();
    return QWidget::event(event);
}

void SideBarOverlayWrapper::hideEvent(QHideEvent* event) {
    removeOverlay();
    QWidget::hideEvent(event);
}

bool SideBarOverlayWrapper::eventFilter(QObject* watched, QEvent* event) {
    // Moving from the group onto the panel first arms the hide timer with the group's Leave, then
    // the panel's Enter cancels it within the 120 ms.
    if (watched == panel_) {
        if (event->type() == QEvent::Enter) onPointerEnter();
        else if (event->type() == QEvent::Leave) onPointerExit();
    }
    return QWidget::eventFilter(watched, event);
}

void SideBarOverlayWrapper::onPointerEnter() {
    // Items without children have no panel and ignore the pointer.
    if (!options_.group.isGroup()) return;
    hovering_ = true;
    hideTimer_.reset();
    if (!panel_) showOverlay();
}

void SideBarOverlayWrapper::onPointerExit() {
    if (!options_.group.isGroup()) return;
    hovering_ = false;
    QPointer<SideBarOverlayWrapper> self(this);
    // The callback runs only if the wrapper still exists and the pointer has not come back since.
    hideTimer_ = options_.clock->startTimer(hideDelay, [self] {
        if (self && !self->hovering_) self->removeOverlay();
    });
}

void SideBarOverlayWrapper::showOverlay() {
    QWidget* layer = window();
    // No second panel, and none without a separate window or while the wrapper is hidden.
    if (panel_ || !layer || layer == this || !isVisible()) return;
    // Made a child of the window so it floats over the other widgets instead of being clipped by
    // the bar.
    auto* panel = new SideBarOverlayPanel(options_.theme, layer);
    panel->setObjectName(QStringLiteral("sideBarOverlayPanel"));
    addRows(*panel);
    const int natural = panel->sizeHint().width();
    // The natural width is clamped between 180 and 260; e.g. 300 becomes 260 and long labels are
    // elided.
    panel->setFixedWidth(std::clamp(natural, overlayMinWidth, overlayMaxWidth));
    panel->adjustSize();
    // The panel's top-left sits at the wrapper's top-right corner, in the window's coordinates.
    panel->move(mapTo(layer, QPoint(width(), 0)));
    panel->installEventFilter(this);
    panel_ = panel;
    panel->show();
    panel->raise();
}

void SideBarOverlayWrapper::addRows(SideBarOverlayPanel& panel) {
    auto* layout = static_cast<QVBoxLayout*>(panel.layout());
    QPointer<SideBarOverlayWrapper> self(this);
    for (const SideBarItem& child : options_.group.children) {
        // The row keeps only the id; the child is looked up again at tap time, and with duplicate
        // ids the last match wins.
        layout->addWidget(new SideBarOverlayRow(child, options_.theme, [self, id = child.id] {
            if (!self) return;
            // The panel closes before the callback, so the handler finds none open.
            self->removeOverlay();
            const SideBarItem* found = nullptr;
            for (const SideBarItem& c : self->options_.group.children)
                if (c.id == id) found = &c;
            if (found && self->options_.onChildTap) {
                const SideBarItem chosen = *found;  // the tap may rebuild the bar and delete this wrapper
                const auto tap = self->options_.onChildTap;
                tap(chosen);
            }
        }));
    }
    // The separator and the add row appear only when the group can add children and onAdd is set.
    if (!options_.group.canAddChildren || !options_.onAdd) return;
    auto* separator = new OverlaySeparator(options_.theme.dividerColor, &panel);
    panel.setSeparator(separator);
    layout->addWidget(separator);
    layout->addWidget(new SideBarOverlayRow(options_.theme, [self] {
        if (!self) return;
        self->removeOverlay();
        // The callback and the id are copied first, as with the child tap, since the call may
        // delete this wrapper.
        const auto add = self->options_.onAdd;
        const QString id = self->options_.group.id;
        add(id);
    }));
}

void SideBarOverlayWrapper::removeOverlay() {
    // Cancels any pending hide, even when no panel is shown.
    hideTimer_.reset();
    if (!panel_) return;
    SideBarOverlayPanel* panel = panel_;
    panel_ = nullptr;
    // The pointer is cleared and the filter removed before hiding, so a Leave that the hide may
    // cause cannot reach onPointerExit through the filter.
    panel->removeEventFilter(this);
    panel->hide();
    panel->deleteLater();  // a row of it may be handling the tap that closes it
}

}  // namespace zt
