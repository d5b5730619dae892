/*
 * Builds the body of the close-position question as a one-column layout grid of three rows, each
 * holding a bold label and its value. The label column is as wide as the widest English label,
 * plus 2 pixels. The P&L's colour is chosen from its sign when the body is built, and the style
 * source reads the actual colour from the theme's candle colours.
 */
#include "commands/ClosePositionContent.h"

#include <QFontMetricsF>
#include <QVBoxLayout>
#include <cmath>

#include "core/formatters/Formatter.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"

namespace zt {

namespace {

// The grid's row order; values[] below keeps the same order.
const TextId labels[] = {TextId::positionAsset, TextId::positionAvgFillPrice, TextId::positionPnL};

TextStyle labelStyle() { return ThemeManager::defaultTextStyle().withWeight(700); }

}  // namespace

ClosePositionContent::ClosePositionContent(const Position& position, QWidget* parent) : QWidget(parent) {
    // The English labels set the column; a longer translation widens it (LayoutGrid).
    double labelWidth = 0;
    const QFontMetricsF metrics(labelStyle().font());
    for (TextId label : labels)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(AppLocalizations::english().text(label)));

    LayoutGrid::Options options;
    options.columns = 1;
    // Example: a widest label of 97.3 px gives a column of 98 + 2 = 100.
    options.columnSize = std::ceil(labelWidth) + 2;
    options.columnGap = 0;
    options.rowSize = rowHeight;
    options.rowGap = rowGap;
    LayoutGrid* grid = UIHelper::buildLayoutGrid(3, options, this);

    const std::optional<BigFloat> pnl = position.PnL();
    // Only a P&L strictly above zero counts as a gain; zero, a loss, or no P&L at all takes the
    // down colour.
    const bool gain = pnl && *pnl > BigFloat::num(0);
    const auto valueStyle = TextView::defaultText();
    const TextView::StyleSource pnlStyle = [gain](const QWidget*) {
        const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
        return ThemeManager::defaultTextStyle().withColor(gain ? candles.upColor : candles.downColor);
    };
    asset_ = new TextView(position.ticker.symbol, valueStyle);
    averagePrice_ = new TextView(Formatter::formatPrice(position.avgEntryPrice.toDouble()), valueStyle);
    // No price yet: no figure.
    pnl_ = new TextView(pnl ? Formatter::formatPrice(pnl->toDouble()) : QString(), pnlStyle);
    TextView* values[] = {asset_, averagePrice_, pnl_};
    for (int row = 0; row < 3; ++row) {
        auto* label = new TextView(labels[row], [](const QWidget*) { return labelStyle(); });
        grid->addPlacement(LayoutGridPlacement{label, 1, row, 0, 1});
        grid->addPlacement(LayoutGridPlacement{values[row], 1, row, 1, 1});
    }
}

}  // namespace zt
