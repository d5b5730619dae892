/*
 * Paints a selectable card by hand: a shadowed rounded box whose border and icon turn purple, with
 * a check badge, while selected, over a vertically centred stack of icon, title and optional
 * subtitle. A left-button release inside the widget flips the state and reports it.
 */
#include "pages/onboarding/SelectableWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace zt {

namespace {

constexpr IconData selectableCheckIcon{0xE86C};  // check_circle
const QColor selectablePurple(0xFF6E62E5);
const QColor selectableGrey(0xFF9E9E9E);

}  // namespace

SelectableWidget::SelectableWidget(IconData icon, LocalizedText title, LocalizedText subtitle,
                                   std::function<void(bool)> onSelectionChanged, QWidget* parent)
    : ThemedWidget(parent), icon_(icon), title_(std::move(title)), subtitle_(std::move(subtitle)),
      onSelectionChanged_(std::move(onSelectionChanged)) {
    // Room around the card for its shadow.
    setFixedSize(cardWidth + 8, cardHeight + 8);
    setCursor(Qt::PointingHandCursor);
}

void SelectableWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(2, 2, cardWidth, cardHeight);
    // Four layers, each of alpha 66/4 = 16 after integer division, shrinking from 2 px to 0.5 px
    // beyond the card; where they overlap, the shade deepens toward the middle.
    for (int i = 4; i >= 1; --i) {  // a soft shadow, 2 right and 2 down
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(66 / 4)));
        painter.drawRoundedRect(card.translated(2, 2).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), 16 + i / 2.0,
                                16 + i / 2.0);
    }
    painter.setBrush(Qt::white);
    painter.setPen(QPen(selected_ ? selectablePurple : selectableGrey, 2));
    // The 2-pixel pen on a box inset by 1 keeps the whole border inside the card.
    painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 16, 16);

    QFont titleFont = painter.font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    QFont subtitleFont = painter.font();
    subtitleFont.setPixelSize(14);
    const QRectF textBox = card.adjusted(10, 0, -10, 0);
    const QRectF titleRect = QFontMetricsF(titleFont).boundingRect(textBox, Qt::AlignHCenter | Qt::TextWordWrap, title());
    const QString subtitle = subtitle_.resolve(this);
    // An empty subtitle takes no room, and the 4-pixel gap above it goes too.
    const double subtitleHeight = subtitle.isEmpty() ? 0 : QFontMetricsF(subtitleFont).height() + 4;
    // Icon 48, gap 8, then the texts: a 22-high title with no subtitle gives 78, centred in the
    // card.
    const double total = 48 + 8 + titleRect.height() + subtitleHeight;
    double y = card.top() + (card.height() - total) / 2;
    const QRectF iconRect(card.center().x() - 24, y, 48, 48);
    paintIcon(painter, icon_, iconRect, 48, selected_ ? selectablePurple : selectableGrey);
    // The 24-pixel badge is centred on the icon's top-right corner.
    if (selected_) paintIcon(painter, selectableCheckIcon, QRectF(iconRect.right() - 12, iconRect.top() - 12, 24, 24), 24,
                             selectablePurple);
    // Past the 48-pixel icon and the 8-pixel gap.
    y += 56;
    painter.setPen(QColor(0xFF212121));
    painter.setFont(titleFont);
    painter.drawText(QRectF(textBox.left(), y, textBox.width(), titleRect.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                     title());
    if (!subtitle.isEmpty()) {
        painter.setPen(QColor(0xFF616161));
        painter.setFont(subtitleFont);
        painter.drawText(QRectF(textBox.left(), y + titleRect.height() + 4, textBox.width(), subtitleHeight),
                         Qt::AlignHCenter, subtitle);
    }
}

void SelectableWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release still inside the widget counts, so pressing and dragging off
    // cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggleSelection();
}

void SelectableWidget::toggleSelection() {
    selected_ = !selected_;
    update();
    if (onSelectionChanged_) onSelectionChanged_(selected_);
}

}  // namespace zt
