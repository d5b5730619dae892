/*
 * Draws a small colour chooser: a box showing the current colour that opens the full colour picker
 * dialog and, unless compact, two rows of six preset swatches beside it. Both kinds of box paint a
 * soft shadow through one shared routine. Swatches animate a press scale and a white border
 * marking the current colour with QVariantAnimation, repainting on each step. A tap on a swatch or
 * a choice in the dialog reaches FastColorPicker::onColorSelected, which calls the options'
 * callback and logs anything it throws. setColor keeps the box and every swatch's border in step
 * with a colour set from outside.
 */
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"

#include "core/drawing/ColorExtensions.h"
#include "core/log/LogService.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/widgets/color_picker/ColorPickerDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

namespace zt {

namespace {

// Corner radius shared by swatches, the current-colour box and the base of their shadows.
constexpr double radius = 3;

// A soft shadow under a rounded box: the colour fading out over the blur radius.
void paintShadow(QPainter& painter, const QRectF& box, QColor color, double blur) {
    // Draws ceil(blur) one-pixel outlines, each half a pixel further out with a larger corner
    // radius. Each ring's alpha is half the colour's alpha times 1 - i/(steps+1): for blur 2, the
    // two rings get a third and a sixth of the base alpha.
    const int steps = static_cast<int>(std::ceil(blur));
    const double alpha = color.alphaF();
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= steps; ++i) {
        color.setAlphaF(static_cast<float>(alpha * (1.0 - static_cast<double>(i) / (steps + 1)) / 2));
        painter.setPen(QPen(color, 1));
        const double grow = i - 0.5;
        painter.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

// Colours count as equal when their packed 32-bit ARGB values match; this decides which preset is
// marked current.
bool sameArgb(const Color& a, const Color& b) { return ColorExtensions::toIntValue(a) == ColorExtensions::toIntValue(b); }

}  // namespace

// ---- preset

PresetSwatch::PresetSwatch(Color color, bool isCurrent, QWidget* parent)
    : ThemedWidget(parent), color_(color), current_(isCurrent) {
    // The fixed hint size lets FastColorPicker::build centre each swatch in its track by its width
    // and height.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Both animations start with equal start and end values and are wound to their end, so a new
    // swatch rests at full scale with its target border and plays nothing.
    scale_.setStartValue(1.0);
    scale_.setEndValue(1.0);
    scale_.setDuration(springMs);
    scale_.setEasingCurve(QEasingCurve::OutElastic);
    scale_.setCurrentTime(springMs);
    border_.setStartValue(targetBorderWidth());
    border_.setEndValue(targetBorderWidth());
    border_.setDuration(borderMs);
    border_.setCurrentTime(borderMs);
    // Every animation step schedules a repaint.
    connect(&scale_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&border_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize PresetSwatch::sizeHint() const {
    const int side = static_cast<int>(boxSize + 2 * padding);
    return {side, side};
}

void PresetSwatch::setCurrent(bool isCurrent) {
    // An unchanged state returns without restarting the border animation.
    if (current_ == isCurrent) return;
    current_ = isCurrent;
    // Restarting from the current value rather than the old target lets a change that arrives
    // mid-animation continue from where the border is, without a jump.
    border_.stop();
    border_.setStartValue(border_.currentValue());
    border_.setEndValue(targetBorderWidth());
    border_.start();
}

void PresetSwatch::scaleTo(double target) {
    // As in setCurrent, the spring restarts from the present scale, so a release during the press
    // animation springs back from the partly shrunk size.
    scale_.stop();
    scale_.setStartValue(scale_.currentValue());
    scale_.setEndValue(target);
    scale_.start();
}

void PresetSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    // Scaling about the centre makes the swatch grow and shrink in place rather than toward its
    // top-left corner.
    painter.translate(area.center());
    painter.scale(scale(), scale());
    painter.translate(-area.center());
    const QRectF box = area.adjusted(padding, padding, -padding, -padding);
    paintShadow(painter, box, QColor::fromRgba(0x1F000000), 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorExtensions::toQColor(color_));
    painter.drawRoundedRect(box, radius, radius);
    if (const double w = borderWidth(); w > 0) {
        painter.setPen(QPen(Qt::white, w));
        painter.setBrush(Qt::NoBrush);
        // The inset of half the pen width keeps the white stroke inside the coloured box instead
        // of straddling its edge.
        painter.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
    }
}

void PresetSwatch::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes Qt deliver the matching release to this swatch.
    event->accept();
    if (event->button() == Qt::LeftButton) scaleTo(pressedScale);
}

void PresetSwatch::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The scale springs back for any button, but a tap is emitted only for a left release still
    // inside the swatch, so dragging off cancels it.
    scaleTo(1.0);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped(color_);
}

// ---- current colour

SelectedColor::SelectedColor(Color color, IconData icon, bool enableOpacity, std::function<void(Color)> onColorSelected,
                             DialogHostPort* host, QWidget* parent)
    : ThemedWidget(parent), color_(color), icon_(icon), enableOpacity_(enableOpacity),
      onColorSelected_(std::move(onColorSelected)), host_(host) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QSize SelectedColor::sizeHint() const { return {static_cast<int>(boxSize), static_cast<int>(boxSize)}; }

void SelectedColor::setColor(Color color) {
    color_ = color;
    update();
}

QColor SelectedColor::iconColor() const {
    // The icon is black on light colours and white on dark ones, split at luminance 0.5.
    return ColorExtensions::computeLuminance(color_) > 0.5 ? Qt::black : Qt::white;
}

void SelectedColor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the antialiased 1 px border exactly on the outer ring of pixels
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintShadow(painter, box, QColor::fromRgba(0x601D1A1A), 6);
    QColor border(Qt::white);
    border.setAlphaF(0.5f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(ColorExtensions::toQColor(color_));
    painter.drawRoundedRect(box, radius, radius);
    if (!icon_.isNull()) paintIcon(painter, icon_, QRectF(rect()), iconSize, iconColor());
}

// The press is accepted only so the release arrives here; nothing happens until the release.
void SelectedColor::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SelectedColor::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onOpenColorPicker();
}

void SelectedColor::onOpenColorPicker() {
    // The coroutine takes everything as parameters, which are copied into its frame. The lambda
    // object itself is a temporary that is gone once the first suspension returns, so captures
    // would dangle.
    [](QPointer<SelectedColor> self, Color color, bool enableOpacity, DialogHostPort* host,
       std::function<void(Color)> onSelected) -> QCoro::Task<> {
        try {
            // own is always built but is used only when no host was given; it shows the dialog on
            // the box's window.
            WindowDialogHost own(self ? self->window() : nullptr);
            const std::optional<Color> chosen = co_await showColorPicker(host ? *host : own, color, enableOpacity);
            // The result is dropped when the dialog yields no colour, or when the box was
            // destroyed meanwhile, since the QPointer then reads null.
            if (chosen && self && onSelected) onSelected(*chosen);
        } catch (const std::exception& error) {
            // Errors from the dialog or the callback are logged here because nothing awaits this
            // task to receive them.
            LogService::error(error, QStringLiteral("Colour picker"));
        }
    }(QPointer<SelectedColor>(this), color_, enableOpacity_, host_, onColorSelected_);
}

// ---- picker

const std::array<QRgb, 6> FastColorPicker::firstRow = {0xFF000000, 0xFFED4A57, 0xFF3897F1,
                                                       0xFF70C04F, 0xFFFDCB5C, 0xFFFC8D33};
const std::array<QRgb, 6> FastColorPicker::secondRow = {0xFFD1086A, 0xFFA208BA, 0xFFFEDBB3,
                                                        0xFF99643A, 0xFF1C4928, 0xFF737373};

FastColorPicker::FastColorPicker(FastColorPickerOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Compact mode builds only the current-colour box; presets_ stays empty, so setColor updates
    // the box alone.
    if (options_.compact) buildCompact();
    else build();
}

void FastColorPicker::onColorSelected(Color color) {
    try {
        // The callback's exceptions are logged here rather than escaping through the Qt signal
        // that delivered the tap.
        if (options_.onColorSelected) options_.onColorSelected(color);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Colour picker"));
    }
}

std::vector<PresetSwatch*> FastColorPicker::createColors(const std::array<QRgb, 6>& colors) {
    std::vector<PresetSwatch*> row;
    for (QRgb argb : colors) {
        const Color color = Color::fromArgb32(argb);
        // Each swatch starts marked when it matches the initial colour; later changes go through
        // setColor.
        auto* swatch = new PresetSwatch(color, sameArgb(color, options_.color), this);
        connect(swatch, &PresetSwatch::tapped, this, &FastColorPicker::onColorSelected);
        row.push_back(swatch);
    }
    return row;
}

void FastColorPicker::build() {
    // Seven 24 px columns and two 24 px rows: the current colour, then the presets row by row.
    selected_ = new SelectedColor(options_.color, options_.icon, options_.enableOpacity,
                                  [this](Color c) { onColorSelected(c); }, options_.host, this);
    // The current-colour box takes column 0 of row 0. It routes dialog choices through
    // onColorSelected, so they get the same logging as taps.
    selected_->move(0, 0);
    int rowIndex = 0;
    for (const auto* colors : {&firstRow, &secondRow}) {
        const auto row = createColors(*colors);
        for (size_t i = 0; i < row.size(); ++i) {
            // Presets use column i+1 because column 0 holds the current colour, and each swatch is
            // centred in its track: one 4 px narrower than the track is shifted 2 px right of the
            // column start.
            const double x = (i + 1) * (track + columnGap) + (track - row[i]->width()) / 2.0;
            const double y = rowIndex * (track + rowGap) + (track - row[i]->height()) / 2.0;
            row[i]->move(QPointF(x, y).toPoint());
            presets_.push_back(row[i]);
        }
        ++rowIndex;
    }
}

void FastColorPicker::buildCompact() {
    selected_ = new SelectedColor(options_.color, options_.icon, options_.enableOpacity,
                                  [this](Color c) { onColorSelected(c); }, options_.host, this);
    selected_->move(0, 0);
}

void FastColorPicker::setColor(Color color) {
    // The colour is stored so the options stay current. Each preset re-checks its match and
    // animates its border only if that changed.
    options_.color = color;
    selected_->setColor(color);
    for (PresetSwatch* swatch : presets_) swatch->setCurrent(sameArgb(swatch->color(), color));
}

QSize FastColorPicker::sizeHint() const {
    if (options_.compact) {
        // The compact size is a square large enough for both the compact track and the box.
        const int side = static_cast<int>(std::max(compactTrack, SelectedColor::boxSize));
        return {side, side};
    }
    // Seven tracks with six gaps between them across, and two tracks with one gap down. With 24 px
    // tracks, the width is 168 px plus the gaps.
    return {static_cast<int>(7 * track + 6 * columnGap), static_cast<int>(2 * track + rowGap)};
}

}  // namespace zt
