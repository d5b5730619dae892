#pragma once

#include "models/instruments/Instrument.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"

#include <functional>

namespace zt {

class BrokersService;
class TickerIconFollower;
class TradingIconsService;

// The columns of the watch list.
namespace WatchListColumns {
inline const QString icon = QStringLiteral("ICON");
inline const QString iconBroker = QStringLiteral("ICONBROKER");
inline const QString symbol = QStringLiteral("SYMBOL");
inline const QString last = QStringLiteral("LAST");
inline const QString chg = QStringLiteral("CHG");
inline const QString chgp = QStringLiteral("CHGP");
inline const QString vol = QStringLiteral("VOL");
inline const QString expand = QStringLiteral("EXPAND");
inline const QString remove = QStringLiteral("DELETE");
}  // namespace WatchListColumns

// The colour of an instrument's values: the row colour for no change, the up colour above 0, the
// down colour below 0 or for a change that is not a number.
QColor watchListValueColor(double changeRatio, const QColor& rowColor);

// The cells of the watch list: icons, symbol, the live values coloured by the change's sign, and
// the delete button that runs the removal action.
class InstrumentSymbolCellBuilder final : public ExtCellBuilder {
public:
    InstrumentSymbolCellBuilder(BrokersService* brokers, std::function<void(const InstrumentPtr&)> onRemoveTicker);

    // Icons whose coin picture still loads are handed to the follower.
    void followIcons(TradingIconsService* icons, std::shared_ptr<TickerIconFollower> follower);

    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override;

    // The texts of the value columns.
    static QString lastText(const InstrumentStats& stats);
    static QString changeText(const InstrumentStats& stats);
    static QString changePercentText(const InstrumentStats& stats);
    static QString volumeText(const InstrumentStats& stats);

private:
    BrokersService* brokers_;
    std::function<void(const InstrumentPtr&)> onRemoveTicker_;
    TradingIconsService* icons_ = nullptr;
    std::shared_ptr<TickerIconFollower> follower_;
};

}  // namespace zt
