#pragma once

#include "presentation/theming/ThemedWidget.h"

#include <QImage>
#include <functional>
#include <vector>

class QScrollArea;

namespace zt {

class BrokerConnector;
class BrokersService;

// The cards of the brokers step, painted in a wrapping flow: one 140 × 45 card per connector in
// the service's order, its logo and broker id centred.
class TickerSelectorBrokerCards : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 140;
    static constexpr double cardHeight = 45;
    static constexpr double spacing = 5;
    static constexpr double padding = 10;
    static constexpr int logoSize = 32;

    TickerSelectorBrokerCards(BrokersService& brokers, std::function<void(BrokerConnector*)> onChosen,
                              QWidget* parent = nullptr);

    int count() const { return static_cast<int>(connectors_.size()); }
    QRectF cardRect(int index) const;
    QString cardName(int index) const;
    BrokerConnector* connector(int index) const { return connectors_.at(static_cast<size_t>(index)); }
    int hoveredIndex() const { return hovered_; }
    // A tap on the card, as the pointer does.
    void choose(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int columnsFor(double width) const;
    int indexAt(const QPointF& point) const;

    std::vector<BrokerConnector*> connectors_;
    std::vector<QImage> logos_;
    std::function<void(BrokerConnector*)> onChosen_;
    int hovered_ = -1;
    int pressed_ = -1;
};

// The brokers step: 500 px high, the cards in a vertically scrolling area on the level-1 panel.
class TickerSelectorBrokersPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 500;

    TickerSelectorBrokersPanel(BrokersService& brokers, std::function<void(BrokerConnector*)> onChosen,
                               QWidget* parent = nullptr);
    TickerSelectorBrokerCards* cards() const { return cards_; }

private:
    TickerSelectorBrokerCards* cards_;
};

}  // namespace zt
