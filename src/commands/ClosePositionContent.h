#pragma once

#include <QWidget>

#include "models/orders/Position.h"

namespace zt {

class TextView;

// The body of the close-position question: three rows of a bold label and a value (asset,
// average fill price, P&L); the P&L is drawn in the up colour of the candles when it is above
// zero and in the down colour otherwise. The labels follow the language of the question.
class ClosePositionContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 18;
    static constexpr int rowGap = 2;

    explicit ClosePositionContent(const Position& position, QWidget* parent = nullptr);

    TextView* assetView() const { return asset_; }
    TextView* averagePriceView() const { return averagePrice_; }
    TextView* pnlView() const { return pnl_; }

private:
    TextView* asset_;
    TextView* averagePrice_;
    TextView* pnl_;
};

}  // namespace zt
