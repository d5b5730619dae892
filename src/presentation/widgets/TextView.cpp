/*
 * Paints one text in a style computed on demand from the view's surroundings, so theme and
 * language follow wherever the view sits. sizeHint records the text it measured; at polish and at
 * each paint the text is resolved again and, if it differs, the geometry is invalidated so the
 * layout asks for a new size. With word wrap on, the height follows the width.
 */
#include "presentation/widgets/TextView.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zt {

TextView::TextView(LocalizedText text, StyleSource style, QWidget* parent)
    : ThemedWidget(parent), text_(std::move(text)), style_(style ? std::move(style) : panelNormal()) {
    setAttribute(Qt::WA_TranslucentBackground);
    // A fixed vertical policy keeps the view one line tall until word wrap is set.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TextView::StyleSource TextView::panelNormal() {
    return [](const QWidget* w) { return ApplicationTheme::panelOrLevel(w, PanelThemeLevel::level3).normal; };
}

TextView::StyleSource TextView::defaultText() {
    return [](const QWidget*) { return ThemeManager::defaultTextStyle(); };
}

void TextView::setText(LocalizedText text) {
    text_ = std::move(text);
    updateGeometry();
    update();
}

TextStyle TextView::style() const { return style_(this); }

void TextView::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TextView::setWordWrap(bool wrap) {
    wordWrap_ = wrap;
    setSizePolicy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    updateGeometry();
}

QSize TextView::sizeHint() const {
    // Measured in the font the painter will use: a style without a family takes the view's.
    const QFontMetricsF metrics(style().font().resolve(font()));
    // Remembered so that remeasureIfChanged can tell whether the text being shown is still the one
    // laid out.
    measured_ = text();
    const double w = metrics.horizontalAdvance(measured_);
    // The height is at least the style's line height, even when the font's own height is smaller.
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(std::max(metrics.height(), style().lineHeightPx())))};
}

QSize TextView::minimumSizeHint() const {
    if (!wordWrap_) return sizeHint();
    // Wrapping text may be narrowed to nothing while keeping one line of height.
    return {0, sizeHint().height()};
}

int TextView::heightForWidth(int width) const {
    const QFontMetricsF metrics(style().font().resolve(font()));
    // Returns the height the text takes when wrapped at the given width.
    return static_cast<int>(std::ceil(metrics.boundingRect(QRectF(0, 0, width, 100000), Qt::TextWordWrap, text()).height()));
}

void TextView::remeasureIfChanged() {
    if (const QString shown = text(); shown != measured_) {
        // Laid out for another text (another language): once more, at the new size.
        measured_ = shown;
        updateGeometry();
    }
}

bool TextView::event(QEvent* event) {
    // A view polished on its first showing sits in its scope by then.
    if (event->type() == QEvent::Polish) remeasureIfChanged();
    return ThemedWidget::event(event);
}

void TextView::paintEvent(QPaintEvent*) {
    remeasureIfChanged();
    QPainter painter(this);
    const TextStyle s = style();
    painter.setFont(s.font());
    painter.setPen(s.qcolor());
    painter.drawText(QRectF(rect()), static_cast<int>(alignment_) | (wordWrap_ ? Qt::TextWordWrap : 0), text());
}

}  // namespace zt
