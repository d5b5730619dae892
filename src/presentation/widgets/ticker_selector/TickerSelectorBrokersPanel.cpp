/*
 * Shows the brokers as clickable cards and reports the chosen connector. The cards widget copies
 * the connectors and their logos when it is built, so later changes in the service are not shown.
 * `cardRect`, painting, hit testing and `heightForWidth` all derive from `columnsFor` and the card
 * constants. A choice needs a left press and release over the same card. The panel wraps the cards
 * in a vertically scrolling column on a level-1 panel.
 */
#include "presentation/widgets/ticker_selector/TickerSelectorBrokersPanel.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "services/brokers/BrokersService.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zt {

TickerSelectorBrokerCards::TickerSelectorBrokerCards(BrokersService& brokers,
                                                     std::function<void(BrokerConnector*)> onChosen, QWidget* parent)
    : ThemedWidget(parent), onChosen_(std::move(onChosen)) {
    for (const auto& connector : brokers.connectors()) {
        connectors_.push_back(connector.get());
        logos_.push_back(connector->getBrokerIcon(logoSize));
    }
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

int TickerSelectorBrokerCards::columnsFor(double width) const {
    // n cards fit when n·140 + (n−1)·5 ≤ width, so n = ⌊(width + 5) / 145⌋. A width of 430 gives
    // 3; a width of 100 gives 0, raised to 1.
    return std::max(1, static_cast<int>(std::floor((width + spacing) / (cardWidth + spacing))));
}

QRectF TickerSelectorBrokerCards::cardRect(int index) const {
    const int columns = columnsFor(width());
    // Cards go row by row: with 3 columns, card 4 is at column 1, row 1, that is x 145, y 50.
    return {(index % columns) * (cardWidth + spacing), (index / columns) * (cardHeight + spacing), cardWidth,
            cardHeight};
}

QString TickerSelectorBrokerCards::cardName(int index) const { return connector(index)->getBrokerId(); }

int TickerSelectorBrokerCards::heightForWidth(int width) const {
    const int columns = columnsFor(width);
    const int rows = (count() + columns - 1) / columns;
    // The rows are rounded up: 4 cards in 3 columns make 2 rows, 2·45 + 5 = 95. No cards gives 0.
    return rows <= 0 ? 0 : static_cast<int>(std::ceil(rows * cardHeight + (rows - 1) * spacing));
}

QSize TickerSelectorBrokerCards::sizeHint() const {
    // The hint is the width of three columns: 3·140 + 2·5 = 430.
    const int w = static_cast<int>(3 * cardWidth + 2 * spacing);
    return {w, heightForWidth(w)};
}

// Points in the spacing between cards, or beyond them, answer −1.
int TickerSelectorBrokerCards::indexAt(const QPointF& point) const {
    for (int i = 0; i < count(); ++i)
        if (cardRect(i).contains(point)) return i;
    return -1;
}

void TickerSelectorBrokerCards::choose(int index) {
    // An index out of range, or a missing callback, is ignored; a throwing callback is logged.
    if (index < 0 || index >= count() || !onChosen_) return;
    try {
        onChosen_(connector(index));
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Ticker selector broker card"));
    }
}

void TickerSelectorBrokerCards::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    const TextStyle text = ThemeManager::defaultTextStyle();
    const QFontMetricsF metrics(text.font());
    for (int i = 0; i < count(); ++i) {
        const QRectF card = cardRect(i);
        // A card is lit when hovered or pressed; a pressed card also gets a translucent overlay on
        // top.
        const bool lit = i == hovered_ || i == pressed_;
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(lit ? level3.hover.color() : level3.backgroundColor));
        painter.drawRoundedRect(card, 3, 3);
        if (i == pressed_) painter.setBrush(QColor(33, 150, 243, 30)), painter.drawRoundedRect(card, 3, 3);
        // The name is elided to 140 − 2·10 − 32 − 5 = 83 px, so the logo, the name and the 5 px
        // between them fit the card.
        const QString name = metrics.elidedText(cardName(i), Qt::ElideRight, cardWidth - 2 * padding - logoSize - 5);
        const double contentWidth = logoSize + 5 + metrics.horizontalAdvance(name);
        // The logo and the name are centred together as one block, so a short name moves the logo
        // toward the middle.
        const double left = card.center().x() - contentWidth / 2;
        const QRectF logo(left, card.center().y() - logoSize / 2.0, logoSize, logoSize);
        // A missing logo leaves its space blank; the name keeps its place.
        if (!logos_[static_cast<size_t>(i)].isNull()) painter.drawImage(logo, logos_[static_cast<size_t>(i)]);
        painter.setFont(text.font());
        painter.setPen(text.qcolor());
        painter.drawText(QRectF(logo.right() + 5, card.top(), card.right() - logo.right() - 5, card.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
    }
}

void TickerSelectorBrokerCards::mouseMoveEvent(QMouseEvent* event) {
    const int at = indexAt(event->position());
    if (at != hovered_) {
        hovered_ = at;
        // The cursor and the repaint change only when the hovered card changes.
        setCursor(at >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void TickerSelectorBrokerCards::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = indexAt(event->position());
    update();
}

void TickerSelectorBrokerCards::mouseReleaseEvent(QMouseEvent* event) {
    // Any release clears the pressed card, even one away from it or of another button. Only a left
    // release over the pressed card chooses it.
    const int pressed = std::exchange(pressed_, -1);
    update();
    if (event->button() == Qt::LeftButton && pressed >= 0 && pressed == indexAt(event->position())) choose(pressed);
}

void TickerSelectorBrokerCards::leaveEvent(QEvent*) {
    // Leaving clears the hover but not a press in progress.
    hovered_ = -1;
    update();
}

TickerSelectorBrokersPanel::TickerSelectorBrokersPanel(BrokersService& brokers,
                                                       std::function<void(BrokerConnector*)> onChosen, QWidget* parent)
    : ThemedWidget(parent) {
    setFixedHeight(panelHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder tracks the viewport's width with no horizontal scrolling, so the cards wrap and
    // grow in height through `heightForWidth`.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget();
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(4, 4, 4, 4);
    cards_ = new TickerSelectorBrokerCards(brokers, std::move(onChosen));
    column->addWidget(cards_);
    // The stretch below the cards keeps them at the top when they are shorter than the view.
    column->addStretch(1);
    scroll->setWidget(holder);
    // Neither the viewport nor the holder fills its background, so the panel's background shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    auto* panel = new PanelTheme(PanelThemeLevel::level1, scroll);
    panel->setAutoFillBackground(true);
    outer->addWidget(panel);
}

}  // namespace zt
