/*
 * Turns a watch-list row, which holds an instrument, into the cell for one column. Icon columns
 * come from the brokers' market, the symbol takes the row colour, and the four value columns take
 * the colour of the change's sign. The expand column gets a filler and the delete column an icon
 * that calls the removal callback. The value texts come from the static formatters, so other code
 * can call them and get the same strings. Once followIcons has been called, each ticker icon cell
 * built is also handed to the follower.
 */
#include "pages/workspace/charting/watchlist/InstrumentSymbolCellBuilder.h"

#include "core/formatters/Formatter.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/datatable/TickerIconCell.h"
#include "services/brokers/BrokersService.h"

#include <QPainter>
#include <cmath>

namespace zt {

namespace {
constexpr IconData watchListDeleteIcon{0xE92B};
}  // namespace

QColor watchListValueColor(double changeRatio, const QColor& rowColor) {
    if (changeRatio == 0) return rowColor;
    // The candle theme is read on every call, so a theme change shows on the next build without
    // any cached colour.
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    return toQColor(changeRatio > 0 ? candles.upColor : candles.downColor);  // NaN: down
}

InstrumentSymbolCellBuilder::InstrumentSymbolCellBuilder(BrokersService* brokers,
                                                         std::function<void(const InstrumentPtr&)> onRemoveTicker)
    : brokers_(brokers), onRemoveTicker_(std::move(onRemoveTicker)) {}

void InstrumentSymbolCellBuilder::followIcons(TradingIconsService* icons, std::shared_ptr<TickerIconFollower> follower) {
    icons_ = icons;
    follower_ = std::move(follower);
}

QString InstrumentSymbolCellBuilder::lastText(const InstrumentStats& stats) {
    // The last price and the change use the same format options, so both columns show numbers the
    // same way.
    return Formatter::formatPrice(stats.current.close, {6, true, std::nullopt});
}

QString InstrumentSymbolCellBuilder::changeText(const InstrumentStats& stats) {
    return Formatter::formatPrice(stats.priceChange, {6, true, std::nullopt});
}

QString InstrumentSymbolCellBuilder::changePercentText(const InstrumentStats& stats) {
    return Formatter::formatPercentage(stats.priceChangeRatio * 100);
}

QString InstrumentSymbolCellBuilder::volumeText(const InstrumentStats& stats) {
    // Drops the fraction toward zero before formatting, so a volume of 1234.9 shows as 1234.
    return Formatter::formatQuantity(std::trunc(stats.volume24h));
}

// The selected flag is ignored. Every call returns a new cell, or nullptr for an unknown column
// and for either icon column when no brokers service was given.
ExtCellPtr InstrumentSymbolCellBuilder::build(const QWidget* context, const ExtDataColumn& column,
                                              const ExtDataRow& row, bool, const QColor& color) {
    using namespace WatchListColumns;
    const InstrumentPtr& instrument = row.as<InstrumentPtr>();
    const Ticker& ticker = instrument->ticker();
    const InstrumentStats& stats = instrument->stats;
    const TextStyle base = ApplicationTheme::panelOf(context, PanelThemeLevel::level1).normal;
    const TextStyle rowStyle = base.withColor(Color::fromQColor(color));
    const TextStyle valueStyle = base.withColor(Color::fromQColor(watchListValueColor(stats.priceChangeRatio, color)));
    if (column.id == icon) {
        if (!brokers_) return nullptr;
        ExtCellPtr cell = makeTickerIconCell(brokers_->market(), ticker);
        // Runs for each icon cell built, so a row that is built again reports its ticker again;
        // the icons service may still be null if followIcons was never called.
        if (follower_) follower_->follow(icons_, ticker);
        return cell;
    }
    if (column.id == iconBroker) {
        if (!brokers_) return nullptr;
        return makeImageCell(brokers_->market().getBrokerIcon(ticker));
    }
    if (column.id == symbol) return std::make_unique<ExtTextCell>(ticker.symbol, rowStyle);
    if (column.id == last) return std::make_unique<ExtTextCell>(lastText(stats), valueStyle);
    if (column.id == chg) return std::make_unique<ExtTextCell>(changeText(stats), valueStyle);
    if (column.id == chgp) return std::make_unique<ExtTextCell>(changePercentText(stats), valueStyle);
    if (column.id == vol) return std::make_unique<ExtTextCell>(volumeText(stats), valueStyle);
    if (column.id == expand) return std::make_unique<ExtFillerCell>();
    if (column.id == remove) {
        // Only the callback and the instrument are captured, not the builder, so the cell's tap
        // works on its own copies. An empty callback makes the tap do nothing.
        auto onRemove = onRemoveTicker_;
        return std::make_unique<ExtIconCell>(watchListDeleteIcon, color, 16, [onRemove, instrument] {
            if (onRemove) onRemove(instrument);
        });
    }
    return nullptr;
}

}  // namespace zt
