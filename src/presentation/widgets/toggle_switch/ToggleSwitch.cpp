/*
 * Implements a segmented toggle switch and two helpers it uses for layout and border painting.
 * childRects lays segments and 1 px dividers out in a single row with RowToColumn; painting,
 * hit-testing and segmentRect all index into that list. A release on a segment calls tap, which
 * numbers the tap and runs runTap. The veto's answer is applied only if no later tap has started,
 * and select then records the previous index, restarts the 0-to-1 animation and calls onToggled.
 * While the animation runs, activeFraction blends the gradient and label colour of the old and new
 * segments.
 */
#include "presentation/widgets/toggle_switch/ToggleSwitch.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

namespace zt {

namespace {

constexpr double dividerWidth = 1;

// Cubic Bézier from (0,0) to (1,1) with control points (0.42,0) and (1,1): a slow start and a
// straight finish.
QEasingCurve easeIn() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return curve;
}

// The arguments are copied into the coroutine frame, so they remain valid while it waits on the
// veto. With no veto the tap goes straight on; a veto that throws is logged and ends the tap with
// no change.
QCoro::Task<> runTap(QPointer<ToggleSwitch> self, int index, int ticket, std::function<QCoro::Task<bool>(int)> veto,
                     std::function<bool(int)> isLatest, std::function<void(int)> apply) {
    bool vetoed = false;
    try {
        if (veto) vetoed = co_await veto(index);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Toggle switch veto"));
        co_return;
    }
    // Only the latest tap's answer may change the selection.
    if (!self || !isLatest(ticket) || vetoed) co_return;
    apply(index);
}

}  // namespace

// ---- helpers

void CustomBorderPaint::paint(QPainter& painter, const QRectF& area) const {
    // A width of 0 or less paints nothing.
    if (width <= 0) return;
    QPainterPath outer;
    outer.addRoundedRect(area, radius, radius);
    QPainterPath inner;
    inner.addRoundedRect(area.adjusted(width, width, -width, -width), radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the ring between the outer and the inner path is filled.
    painter.fillPath(outer.subtracted(inner), gradient);
    painter.restore();
}

// Example: flexible 100, fixed 1, flexible 100 in 151 available gives room 150, wanted 200 and
// scale 0.75, so the widths are 75, 1 and 75 at x 0, 75 and 76.
std::vector<QRectF> RowToColumn::layout(const std::vector<Child>& children, double available, double height) {
    double fixed = 0;
    double wanted = 0;
    for (const Child& c : children) {
        if (c.flexible) wanted += c.width;
        else fixed += c.width;
    }
    // Segments keep their widths while they fit; otherwise all shrink in proportion, so a
    // segment widened for its label keeps its lead over the others.
    const double room = std::max(0.0, available - fixed);
    // Flexible children are never widened: with spare room the scale stays 1. Fixed children wider
    // than the space leave room 0, which shrinks every flexible child to 0.
    const double scale = wanted > room && wanted > 0 ? room / wanted : 1.0;
    std::vector<QRectF> rects;
    double x = 0;
    for (const Child& c : children) {
        const double w = c.flexible ? c.width * scale : c.width;
        rects.emplace_back(x, 0, w, height);
        x += w;
    }
    return rects;
}

double Utils::calculateWidth(const QWidget*, const std::vector<double>& widths, int index) {
    // at() throws std::out_of_range for an index past the list; childRects checks the size before
    // calling it.
    return widths.at(static_cast<size_t>(index));
}

// ---- switch

ToggleSwitch::ToggleSwitch(ToggleSwitchOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // No visible border: two transparent colours at width 0.
    borderColor_ = {colorFromArgb(0x00000000), colorFromArgb(0x00000000)};
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(animationMs);
    animation_.setEasingCurve(easeIn());
    // Starting at the animation's end makes the first paint show the selection fully active.
    animation_.setCurrentTime(animationMs);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Copies itemCount into totalSwitches_, which every drawing and hit-testing loop reads.
    clamp();
}

void ToggleSwitch::setOptions(ToggleSwitchOptions options) {
    const int before = options_.selectedIndex;
    options_ = std::move(options);
    clamp();
    // Only a changed selection animates, fading the old index out.
    if (before != options_.selectedIndex) {
        previousIndex_ = before;
        animation_.stop();
        animation_.start();
    }
    updateGeometry();
    update();
}

void ToggleSwitch::clamp() {
    totalSwitches_ = options_.itemCount;
    if (options_.selectedIndex > totalSwitches_) options_.selectedIndex = totalSwitches_;
}

// Segments with no entry in itemWidths get width 0; three items give five rects.
std::vector<QRectF> ToggleSwitch::childRects() const {
    std::vector<RowToColumn::Child> children;
    for (int k = 0; k < totalSwitches_; ++k) {
        if (k > 0) children.push_back({dividerWidth, false});
        const double w = k < static_cast<int>(options_.itemWidths.size())
                             ? Utils::calculateWidth(this, options_.itemWidths, k)
                             : 0;
        children.push_back({w, true});
    }
    return RowToColumn::layout(children, width(), switchHeight);
}

QRectF ToggleSwitch::segmentRect(int index) const {
    const auto rects = childRects();
    // Segment k sits at 2k because a divider comes before every segment after the first; an index
    // past the end gives an empty rect.
    const size_t i = static_cast<size_t>(2 * index);
    return i < rects.size() ? rects[i] : QRectF();
}

BorderRadius ToggleSwitch::segmentCorners(int index) const {
    const double r = cornerRadius;
    // The last-segment rule wins: a single segment rounds only its right corners.
    if (index == totalSwitches_ - 1) return {0, r, r, 0};
    if (index == 0) return {r, 0, 0, r};
    return {};
}

// A divider touching the selected segment on either side is hidden: with segment 1 selected,
// dividers 0 and 1 are hidden.
bool ToggleSwitch::isDividerVisible(int index) const {
    return options_.selectedIndex != index && options_.selectedIndex != index + 1;
}

// The animation value t runs from 0 to 1. The new segment gets t and the previous one 1 - t, so at
// t = 0.25 they show 0.25 and 0.75.
double ToggleSwitch::activeFraction(int index) const {
    const double t = animation_.currentValue().toDouble();
    double fraction = 0;
    if (index == options_.selectedIndex) fraction += t;
    if (index == previousIndex_ && previousIndex_ != options_.selectedIndex) fraction += 1 - t;
    return std::clamp(fraction, 0.0, 1.0);
}

Color ToggleSwitch::activeLabelColor() const {
    if (options_.activeForeground) return *options_.activeForeground;
    return ApplicationTheme::panelOf(this, PanelThemeLevel::accent).normal.color;
}

QColor ToggleSwitch::labelColor(int index) const {
    return toQColor(lerpColor(options_.inactiveForeground, activeLabelColor(), activeFraction(index)));
}

QLinearGradient ToggleSwitch::activeGradient(const QRectF& rect, double opacity) const {
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    std::vector<Color> colors = options_.activeBackground;
    // An empty or single-colour list becomes two stops, so the gradient has a start and an end.
    if (colors.empty()) colors.push_back(colorFromArgb(0x00000000));
    if (colors.size() == 1) colors.push_back(colors.front());
    for (size_t i = 0; i < colors.size(); ++i) {
        QColor c = toQColor(colors[i]);
        c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
        // Stops are spread evenly, three colours at 0, 0.5 and 1, each with its alpha scaled by
        // opacity.
        gradient.setColorAt(static_cast<double>(i) / static_cast<double>(colors.size() - 1), c);
    }
    return gradient;
}

// Natural width is the segment widths plus one divider between each pair: widths 80 and 100 give
// 181.
QSize ToggleSwitch::sizeHint() const {
    double w = 0;
    for (int k = 0; k < totalSwitches_ && k < static_cast<int>(options_.itemWidths.size()); ++k)
        w += options_.itemWidths[static_cast<size_t>(k)];
    w += std::max(0, totalSwitches_ - 1) * dividerWidth;
    return {static_cast<int>(std::ceil(w)), static_cast<int>(switchHeight)};
}

// Width may drop to zero; childRects then shrinks the segments in proportion.
QSize ToggleSwitch::minimumSizeHint() const { return {0, static_cast<int>(switchHeight)}; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto rects = childRects();
    // The background covers the laid-out row, not the whole widget.
    const double rowWidth = rects.empty() ? 0 : rects.back().right();
    const QRectF box(0, 0, rowWidth, switchHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(options_.inactiveBackground));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    QFont font = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).normal.font();
    font.setPixelSize(static_cast<int>(fontSize));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (int k = 0; k < totalSwitches_; ++k) {
        const QRectF r = rects[static_cast<size_t>(2 * k)];
        // Any segment with an active share gets the gradient, faded by that share.
        if (const double fraction = activeFraction(k); fraction > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(activeGradient(r, fraction));
            painter.drawPath(roundedRectPath(r, segmentCorners(k)));
        }
        const QString label = k < static_cast<int>(options_.labels.size()) ? options_.labels[static_cast<size_t>(k)].resolve(this) : QString();
        const QRectF textRect = r.adjusted(paddingH, 0, -paddingH, 0);
        painter.setPen(labelColor(k));
        // Labels are padded by paddingH on each side and elided to fit their segment.
        painter.drawText(textRect, Qt::AlignCenter, metrics.elidedText(label, Qt::ElideRight, textRect.width()));
        if (k + 1 < totalSwitches_ && isDividerVisible(k)) {
            const QRectF d = rects[static_cast<size_t>(2 * k + 1)];
            painter.fillRect(QRectF(d.left(), dividerMargin, d.width(), switchHeight - 2 * dividerMargin),
                             QColor::fromRgba(dividerColor));
        }
    }
    // borderWidth_ is set to 0 in its declaration, so paint returns at once while it stays 0.
    CustomBorderPaint border{borderWidth_, cornerRadius, QLinearGradient(box.topLeft(), box.bottomRight())};
    border.gradient.setColorAt(0, toQColor(borderColor_[0]));
    border.gradient.setColorAt(1, toQColor(borderColor_[1]));
    border.paint(painter, box);
}

// Accepting the press makes Qt deliver the matching release to this widget.
void ToggleSwitch::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    for (int k = 0; k < totalSwitches_; ++k)
        if (segmentRect(k).contains(event->position())) {
            tap(k);
            return;
        }
}

void ToggleSwitch::tap(int index) {
    // Each tap takes a higher ticket; only the tap holding the latest ticket when its veto answers
    // may apply.
    const int ticket = ++tapGeneration_;
    QPointer<ToggleSwitch> self(this);
    runTap(
        self, index, ticket, options_.vetoToggle, [self](int t) { return self && t == self->tapGeneration_; },
        [self](int k) {
            if (self) self->select(k);
        });
}

// onToggled is called even when the index is unchanged; an exception from it is logged and not
// passed on.
void ToggleSwitch::select(int index) {
    if (index != options_.selectedIndex) {
        previousIndex_ = options_.selectedIndex;
        options_.selectedIndex = index;
        animation_.stop();
        animation_.start();
    }
    update();
    try {
        if (options_.onToggled) options_.onToggled(index);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Toggle switch"));
    }
}

}  // namespace zt
