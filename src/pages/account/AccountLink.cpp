/*
 * Draws its localized text underlined in the accent colour, right-aligned, and calls the callback
 * when a left-button press is released inside the widget. The size hint and the painting use the
 * same font, so the text measured is the text drawn.
 */
#include "pages/account/AccountLink.h"

#include <QMouseEvent>
#include <QPainter>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"

namespace zt {

AccountLink::AccountLink(LocalizedText text, std::function<void()> onTap, QWidget* parent)
    : ThemedWidget(parent), text_(std::move(text)), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont AccountLink::linkFont() const {
    // Resolved as the painter resolves it: a style without a family takes the view's.
    QFont link = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level1).normal.font().resolve(font());
    link.setUnderline(true);
    return link;
}

QSize AccountLink::sizeHint() const {
    const QFontMetrics metrics(linkFont());
    // Four pixels of padding are added to the text's width and to the line height.
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 4};
}

void AccountLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(linkFont());
    painter.setPen(toQColor(ApplicationTheme::panelOf(this, PanelThemeLevel::accent).backgroundColor));
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text());
}

void AccountLink::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the widget, after dragging off it, does not tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

}  // namespace zt
