/*
 * Lays out and moves a floating toolbar. The grip turns mouse presses, moves and releases into
 * positions in the area's coordinates, and the panel follows them. While dragging, the panel moves
 * at once and is clamped inside the area. On release it glides with the eased move animation to
 * the top or bottom edge. Its size comes from targetSize, which sums the size hints of the grip
 * and the buttons; that size is set directly or through the resize animation, which lays out the
 * content again on every frame. left_ and top_ hold the intended position, which may run ahead of
 * the widget's real position while an animation plays.
 */
#include "presentation/widgets/floating_panel/FloatingPanel.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/Icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace zt {

namespace {
constexpr IconData dragIndicator{0xE945};
// Space around the grip icon on every side. sizeHint adds it twice, so an icon of 16 gives a 24 x
// 24 grip.
constexpr double gripMargin = 4;
}  // namespace

// ---- grip

GripHandle::GripHandle(Color color, double size, QWidget* parent) : ThemedWidget(parent), color_(color), size_(size) {
    setCursor(Qt::SizeAllCursor);
}

QSize GripHandle::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_ + 2 * gripMargin));
    return {side, side};
}

void GripHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintIcon(painter, dragIndicator, QRectF(rect()), size_, toQColor(color_));
}

// Maps the pointer into the coordinates of the panel's parent, the area the panel sits in, so the
// values can be compared with the panel's left_ and top_.
QPointF GripHandle::areaPosition(QMouseEvent* event) const {
    const QWidget* panel = parentWidget();
    const QWidget* area = panel ? panel->parentWidget() : nullptr;
    // With no grandparent area, positions stay in global screen coordinates.
    if (!area) return event->globalPosition();
    return area->mapFromGlobal(event->globalPosition());
}

void GripHandle::mousePressEvent(QMouseEvent* event) {
    // Every mouse event is accepted, so it stops at the grip and reaches neither the panel nor the
    // area. Only the left button starts a drag.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    emit dragStarted(areaPosition(event));
}

void GripHandle::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (dragging_) emit dragMoved(areaPosition(event));
}

void GripHandle::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release with no left-button press before it emits nothing.
    if (!dragging_) return;
    dragging_ = false;
    emit dragEnded();
}

// ---- panel

QEasingCurve FloatingPanel::fastLinearToSlowEaseIn() {
    // Both control points sit at y = 1, so the curve climbs steeply at the start and spends most
    // of the duration close to its end value.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.18, 1.0), QPointF(0.04, 1.0), QPointF(1.0, 1.0));
    return curve;
}

FloatingPanel::FloatingPanel(FloatingPanelOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)) {
    // The grip and the buttons are children of the panel and are placed by layoutContent, not by a
    // layout.
    grip_ = new GripHandle(options_.contentColor, options_.size, this);
    connect(grip_, &GripHandle::dragStarted, this, &FloatingPanel::startDrag);
    connect(grip_, &GripHandle::dragMoved, this, &FloatingPanel::dragTo);
    connect(grip_, &GripHandle::dragEnded, this, &FloatingPanel::release);
    buttons_ = options_.buttons;
    for (QWidget* button : buttons_) button->setParent(this);

    move_.setEasingCurve(fastLinearToSlowEaseIn());
    // Each animation frame moves the widget; left_ and top_ already hold the end position.
    connect(&move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { move(v.toPointF().toPoint()); });
    resize_.setEasingCurve(fastLinearToSlowEaseIn());
    resize_.setDuration(sizeAnimationMs);
    // Resizing alone would leave the content where it was, so each frame also lays it out for the
    // new width and height.
    connect(&resize_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        resize(v.toSizeF().toSize());
        layoutContent();
    });

    // The panel is not visible yet, so this resizes at once instead of animating.
    refreshSize(false);
    // First shown near the top, its left edge at the middle of the area.
    left_ = clampedLeft(options_.areaWidth / 2);
    top_ = clampedTop(firstTop);
    move(QPointF(left_, top_).toPoint());
}

QSizeF FloatingPanel::targetSize() const {
    const double s = options_.size;
    // The row is the grip plus every button, each followed by itemGap. For example, a grip of 24
    // and two buttons 30 wide give 24+5+30+5+30+5 = 99, and adding 2 x innerMargin gives 103 wide.
    double row = grip_->sizeHint().width() + itemGap;
    for (QWidget* button : buttons_) row += button->sizeHint().width() + itemGap;
    // The minimum is the icon size plus 12, which is 28 for the default 16.
    const double minimum = s + 12;
    const double maxWidth = 0.9 * options_.areaWidth;
    const double maxHeight = 0.9 * options_.areaHeight;
    const double w = std::min(std::max(row + 2 * innerMargin, minimum), std::max(minimum, maxWidth));
    // min(minimum, max(minimum, x)) is always minimum, so the height is fixed at size + 12
    // whatever the area. The width is capped at 90% of the area but never goes below minimum.
    const double h = std::min(minimum, std::max(minimum, maxHeight));
    return {w, h};
}

QSize FloatingPanel::sizeHint() const { return targetSize().toSize(); }

void FloatingPanel::refreshSize(bool animate) {
    const QSizeF target = targetSize();
    // Restarts the resize animation from the current size. When the panel is hidden or no
    // animation is asked for, it sets the size and lays out at once.
    if (animate && isVisible()) {
        resize_.stop();
        resize_.setStartValue(QSizeF(size()));
        resize_.setEndValue(target);
        resize_.start();
    } else {
        resize(target.toSize());
        layoutContent();
    }
}

void FloatingPanel::layoutContent() {
    double row = grip_->sizeHint().width() + itemGap;
    for (QWidget* button : buttons_) row += button->sizeHint().width() + itemGap;
    const double inner = width() - 2 * innerMargin;
    // The row, trailing gap included, is centred in the inner width. When the row is wider, items
    // start at innerMargin and run past the right edge.
    double x = innerMargin + std::max(0.0, (inner - row) / 2);
    auto place = [&](QWidget* item) {
        const QSize hint = item->sizeHint();
        // Each item keeps its hinted size and is centred vertically in the panel.
        item->setGeometry(QRectF(x, (height() - hint.height()) / 2.0, hint.width(), hint.height()).toRect());
        x += hint.width() + itemGap;
    };
    place(grip_);
    for (QWidget* button : buttons_) place(button);
}

void FloatingPanel::setButtons(std::vector<QWidget*> buttons) {
    // Old buttons missing from the new list are deleted later; buttons that are kept are only
    // reparented again.
    for (QWidget* old : buttons_)
        if (std::find(buttons.begin(), buttons.end(), old) == buttons.end()) old->deleteLater();
    buttons_ = std::move(buttons);
    for (QWidget* button : buttons_) {
        button->setParent(this);
        // Qt hides a widget that is given a new parent, so each one is shown again.
        button->show();
    }
    refreshSize(true);
}

void FloatingPanel::setArea(double width, double height) {
    options_.areaWidth = width;
    options_.areaHeight = height;
    // The size is set at once. The position is then clamped to the new area, and any running glide
    // is stopped so it cannot carry the panel to an old target.
    refreshSize(false);
    left_ = clampedLeft(left_);
    top_ = clampedTop(top_);
    move_.stop();
    move(QPointF(left_, top_).toPoint());
}

double FloatingPanel::clampedLeft(double left) const {
    // When the panel is wider than the area, the max with 0 keeps the range valid and the panel
    // sits at 0.
    return std::clamp(left, 0.0, std::max(0.0, options_.areaWidth - targetSize().width()));
}

double FloatingPanel::clampedTop(double top) const {
    return std::clamp(top, 0.0, std::max(0.0, options_.areaHeight - targetSize().height()));
}

// Keeps the pointer's offset inside the panel, so the grabbed point stays under the pointer
// instead of the corner jumping to it.
void FloatingPanel::startDrag(QPointF pointer) { dragOffset_ = pointer - QPointF(left_, top_); }

void FloatingPanel::dragTo(QPointF pointer) {
    // A duration of 0 makes moveTo jump straight to the target.
    movementDuration_ = 0;
    // The panel follows the pointer without animation, inside the area.
    top_ = clampedTop(pointer.y() - dragOffset_.y());
    left_ = clampedLeft(pointer.x() - dragOffset_.x());
    moveTo(QPointF(left_, top_));
}

void FloatingPanel::release() {
    movementDuration_ = releaseAnimationMs;
    // Docks to the nearer half's edge; the bottom edge leaves the panel inside the area.
    top_ = top_ < options_.areaHeight / 2 ? 0 : clampedTop(options_.areaHeight);
    moveTo(QPointF(left_, top_));
}

void FloatingPanel::moveTo(QPointF target) {
    // Any running glide is stopped first, so a new target starts from the widget's current
    // position.
    move_.stop();
    if (movementDuration_ == 0) {
        move(target.toPoint());
        return;
    }
    move_.setDuration(movementDuration_);
    move_.setStartValue(QPointF(pos()));
    move_.setEndValue(target);
    move_.start();
}

void FloatingPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(options_.backgroundColor));
    // The corner radius comes from the application theme.
    const double radius = *ApplicationTheme::of(this).prebuiltRadius();
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

}  // namespace zt
