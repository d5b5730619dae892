/*
 * Draws six performance figures under a "Performance" heading and places them itself rather than
 * through a layout. Each PerformanceTile paints a tinted rounded box, its label, an arrow and the
 * percentage, coloured by sign. PerformanceWidget builds the tiles in fixed order from
 * PerformanceMetrics; place() computes their boxes for a width, and heightForWidth, the size hints
 * and resizeEvent all go through it, so the reported height and the tiles' geometry agree.
 */
#include "presentation/metrics/PerformanceWidget.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/TextView.h"
#include "presentation/metrics/MetricsViewTexts.h"

namespace zt {

namespace {

const QColor kPerformanceUp(0x4C, 0xAF, 0x50);
const QColor kPerformanceDown(0xF4, 0x43, 0x36);

}  // namespace

PerformanceTile::PerformanceTile(QString label, std::optional<double> value, QWidget* parent)
    : ThemedWidget(parent), label_(std::move(label)), value_(value) {}

// E.g. 1.254 gives "1.25%"; -0.004 gives "-0.00%", and since isUp tests the raw value, that tile
// is red with a down arrow.
QString PerformanceTile::valueText() const {
    if (!value_) return QStringLiteral("—");
    return metricsFixed(*value_, 2) + QLatin1Char('%');
}

QColor PerformanceTile::valueColor() const {
    if (!value_) return ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2).normal.qcolor();
    return isUp() ? kPerformanceUp : kPerformanceDown;
}

void PerformanceTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    const QColor colour = valueColor();
    // The background is the value's colour at 10% opacity, or the text colour at 10% without a
    // value.
    QColor back = value_ ? colour : panel.normal.qcolor();
    back.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);

    painter.setFont(panel.small.font());
    painter.setPen(panel.normal.qcolor());
    painter.drawText(QRectF(8, 4, width() - 16, 16), Qt::AlignLeft | Qt::AlignVCenter, label_);

    QFont bold = panel.normal.font();
    bold.setBold(true);
    const QRectF line(8, 22, width() - 16, 20);
    if (value_) paintIcon(painter, isUp() ? Icons::arrowUpward : Icons::arrowDownward, QRectF(line.left(), line.top(), 14, 20), 14, colour);
    painter.setFont(bold);
    painter.setPen(colour);
    // The text moves 16 px to clear the 14 px arrow; without a value there is neither arrow nor
    // shift.
    painter.drawText(line.adjusted(value_ ? 16 : 0, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, valueText());
}

PerformanceWidget::PerformanceWidget(const PerformanceMetrics& metrics, PerformanceAlignment alignment, QWidget* parent)
    : ThemedWidget(parent), alignment_(alignment) {
    title_ = new TextView(MetricsViewTexts::performance,
                          [](const QWidget* w) { return ApplicationTheme::panelOrLevel(w, PanelThemeLevel::level2).heading2; },
                          this);
    // The labels are not translated, and tiles_ keeps this order.
    const std::pair<const char*, std::optional<double>> figures[] = {
        {"1W", metrics.oneWeek},      {"1M", metrics.oneMonth},    {"3M", metrics.threeMonths},
        {"6M", metrics.sixMonths},    {"YTD", metrics.yearToDate}, {"1Y", metrics.oneYear}};
    for (const auto& [label, value] : figures) tiles_.push_back(new PerformanceTile(QLatin1String(label), value, this));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::vector<QRect> PerformanceWidget::place(int width, int* height) const {
    const int top = title_->sizeHint().height() + spacing;
    const int n = static_cast<int>(tiles_.size());
    std::vector<QRect> boxes;
    // E.g. width 800 with spaceBetween: gap = max(6, (800 - 720) / 5) = 16, filling exactly 800
    // px.
    if (width >= oneRowWidth) {
        int tileWidth = PerformanceTile::maxWidth;
        int gap = spacing;
        if (alignment_ == PerformanceAlignment::spaceBetween) gap = std::max(spacing, (width - n * tileWidth) / (n - 1));
        for (int i = 0; i < n; ++i) boxes.emplace_back(i * (tileWidth + gap), top, tileWidth, PerformanceTile::tileHeight);
        *height = top + PerformanceTile::tileHeight;
        return boxes;
    }
    // Wrapped: as many minimum-width tiles per row as fit, each widened up to the maximum.
    const int perRow = std::max(1, (width + spacing) / (PerformanceTile::minWidth + spacing));
    // E.g. width 350: perRow = 356 / 106 = 3 and tileWidth = (350 - 12) / 3 = 112, giving two
    // rows; under 100 px perRow stays 1 and tiles keep 100 px, wider than the widget.
    const int tileWidth = std::clamp((width - (perRow - 1) * spacing) / perRow, PerformanceTile::minWidth,
                                     PerformanceTile::maxWidth);
    int gap = spacing;
    // perRow > 1 keeps a single column from dividing by zero.
    if (alignment_ == PerformanceAlignment::spaceBetween && perRow > 1)
        gap = std::max(spacing, (width - perRow * tileWidth) / (perRow - 1));
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        boxes.emplace_back(column * (tileWidth + gap), top + row * (PerformanceTile::tileHeight + spacing), tileWidth,
                           PerformanceTile::tileHeight);
    }
    // Ceiling division: six tiles at three per row make two rows, with one spacing between them.
    const int rows = (n + perRow - 1) / perRow;
    *height = top + rows * PerformanceTile::tileHeight + (rows - 1) * spacing;
    return boxes;
}

int PerformanceWidget::heightForWidth(int width) const {
    int height = 0;
    place(width, &height);
    return height;
}

QSize PerformanceWidget::sizeHint() const {
    // 750 px is at least oneRowWidth, so the hint uses the one-row height.
    const int w = 6 * PerformanceTile::maxWidth + 5 * spacing;
    return {w, heightForWidth(w)};
}

QSize PerformanceWidget::minimumSizeHint() const {
    // At 100 px one tile fits per row, the tallest arrangement: six rows and five spacings.
    return {PerformanceTile::minWidth, heightForWidth(PerformanceTile::minWidth)};
}

void PerformanceWidget::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    title_->setGeometry(0, 0, width(), title_->sizeHint().height());
    int height = 0;
    const std::vector<QRect> boxes = place(width(), &height);
    for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setGeometry(boxes[i]);
    // The minimum height follows the placed rows, so the widget can't be squeezed shorter than its
    // tiles.
    if (minimumHeight() != height) setMinimumHeight(height);
}

}  // namespace zt
