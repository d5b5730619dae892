/*
 * Builds the journal table's cells and its sort keys from each row's AnalysisSpot. build sends the
 * type and date columns the same way for every entry, trade columns through buildTrade and the
 * rest through buildTransfer; a column that does not apply to the entry gets no cell. Sorting maps
 * a column id to SpotSortColumn, then sortKey yields either a text or a number key and compare
 * orders two rows by those keys. Entries without a value get sentinels chosen by direction, so
 * they stay at the end both ascending and descending.
 */
#include "presentation/gadgets/AnalysisSpotCellBuilder.h"

#include "core/formatters/DurationFormatter.h"
#include "core/formatters/Formatter.h"
#include "presentation/gadgets/JournalTableCells.h"
#include "presentation/gadgets/JournalTablesTexts.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/datatable/TickerIconCell.h"

#include <limits>

namespace zt {

namespace {

namespace SpotColumnIds = AnalysisSpotColumns;
namespace SpotTexts = JournalTablesTexts;

namespace SpotIcons {
inline constexpr IconData currencyExchange{0xEB70};
inline constexpr IconData payments{0xEF63};
inline constexpr IconData backspace{0xE14A};
inline constexpr IconData addBox{0xE146};
inline constexpr IconData moreHoriz{0xE5D3};
inline constexpr IconData swapHoriz{0xE8D4};
inline constexpr IconData trendingUp{0xE8E5};
inline constexpr IconData trendingDown{0xE8E3};
}  // namespace SpotIcons

// 36500 days in milliseconds: the hold key of a non-trade entry, signed by direction so it lands
// past every real hold.
constexpr qint64 spotHoldSentinelMs = 36500LL * 24 * 3600 * 1000;
constexpr double spotInfinity = std::numeric_limits<double>::infinity();

// Every sortable column id, plus other for ids the table does not sort.
enum class SpotSortColumn { type, date, symbol, status, amount, pnl, side, quantity, entryPrice, exitPrice, entryTotal,
                            exitTotal, hold, notes, other };

SpotSortColumn spotSortColumnOf(const QString& id) {
    namespace I = SpotColumnIds;
    // Built once, pointing at the shared column id strings rather than copying them.
    static const std::pair<const QString*, SpotSortColumn> ids[] = {
        {&I::type, SpotSortColumn::type},         {&I::date, SpotSortColumn::date},
        {&I::symbol, SpotSortColumn::symbol},     {&I::status, SpotSortColumn::status},
        {&I::amount, SpotSortColumn::amount},     {&I::pnl, SpotSortColumn::pnl},
        {&I::side, SpotSortColumn::side},         {&I::quantity, SpotSortColumn::quantity},
        {&I::entryPrice, SpotSortColumn::entryPrice}, {&I::exitPrice, SpotSortColumn::exitPrice},
        {&I::entryTotal, SpotSortColumn::entryTotal}, {&I::exitTotal, SpotSortColumn::exitTotal},
        {&I::hold, SpotSortColumn::hold},         {&I::notes, SpotSortColumn::notes}};
    // A sort asks for one column once per row: the table's ids share the texts above, so their
    // characters are rarely compared.
    for (const auto& [text, column] : ids)
        if (text->constData() == id.constData()) return column;
    // Slower pass for an id built separately from these constants: it still matches when the
    // characters are equal.
    for (const auto& [text, column] : ids)
        if (*text == id) return column;
    // An unknown id; compare then treats the rows as equal, and sortKey gives an empty key.
    return SpotSortColumn::other;
}

// Picks the text key over the number key in sortKey; every other known column sorts numerically.
bool spotIsTextColumn(SpotSortColumn column) {
    switch (column) {
    case SpotSortColumn::type:
    case SpotSortColumn::symbol:
    case SpotSortColumn::status:
    case SpotSortColumn::side:
    case SpotSortColumn::notes: return true;
    default: return false;
    }
}

// A number column's key; a row without a value takes the key that puts it last.
double spotNumberKey(SpotSortColumn column, const AnalysisSpotRow& row, bool ascending) {
    // The date reads without making the spot: a period of many entries sorts by it.
    if (column == SpotSortColumn::date) return static_cast<double>(row.timeMs());
    // Every case below reads the spot, so it is fetched only after the date case has returned.
    const AnalysisSpot& spot = row.spot();
    const bool trade = spot.type == AnalysisSpotType::trade;
    // +∞ ascending and −∞ descending, so in both directions the rows without a value end up last.
    const double missing = ascending ? spotInfinity : -spotInfinity;
    switch (column) {
    case SpotSortColumn::amount:
        switch (spot.type) {
        // A trade shows no amount, so it sorts with the missing values.
        case AnalysisSpotType::trade: return missing;
        case AnalysisSpotType::feeOrCommission: return spot.feeOrCommission;
        case AnalysisSpotType::dividend: return spot.dividend;
        // Withdrawals, deposits and exchanges all sort by their transfer amount.
        default: return spot.transferAmount;
        }
    case SpotSortColumn::pnl: return trade ? spot.PnL : missing;
    case SpotSortColumn::quantity: return trade ? spot.quantity().toDouble() : missing;
    case SpotSortColumn::entryPrice: return trade ? spot.entryPrice().toDouble() : missing;
    case SpotSortColumn::exitPrice: return trade ? spot.exitPrice().toDouble() : missing;
    case SpotSortColumn::entryTotal: return trade ? spot.entryPriceTotal().toDouble() : missing;
    case SpotSortColumn::exitTotal: return trade ? spot.exitPriceTotal().toDouble() : missing;
    case SpotSortColumn::hold:
        // Non-trades take ±spotHoldSentinelMs by direction, mirroring the infinities used for the
        // other number columns.
        return static_cast<double>(trade ? spot.holdMs() : (ascending ? spotHoldSentinelMs : -spotHoldSentinelMs));
    default: return -1;
    }
}

// A text column's key: "}" sorts after letters and digits, "" before everything.
QString spotTextKey(SpotSortColumn column, const AnalysisSpot& spot, bool ascending) {
    const bool trade = spot.type == AnalysisSpotType::trade;
    // Ascending, "}" puts missing texts after the real ones; descending, the empty text is the
    // smallest and so ends up last.
    const QString missing = ascending ? QStringLiteral("}") : QString();
    switch (column) {
    // Each key carries the same prefix, so types sort by the enum's names.
    case SpotSortColumn::type: return QStringLiteral("AnalysisSpotType.") + QString::fromStdString(enumName(spot.type));
    case SpotSortColumn::notes: return spot.notes;
    case SpotSortColumn::symbol: return trade ? spot.symbol() : missing;
    // A zero PnL counts as a win, as the status cell shows it.
    case SpotSortColumn::status: return trade ? (spot.PnL >= 0 ? QStringLiteral("Win") : QStringLiteral("Loss")) : missing;
    case SpotSortColumn::side:
        return trade ? (spot.side() == OrderSide::buy ? QStringLiteral("Buy") : QStringLiteral("Sell")) : missing;
    default: return {};
    }
}

}  // namespace

// Takes the market without owning it; a null market only drops the ticker icon from the symbol
// cell.
AnalysisSpotCellBuilder::AnalysisSpotCellBuilder(QString currencySymbol, BrokersServiceMarket* market,
                                                 const AppLocalizations* texts)
    : currencySymbol_(std::move(currencySymbol)), market_(market), texts_(texts) {}

QString AnalysisSpotCellBuilder::label(const QWidget* context, const ThreeLanguageText& text) const {
    // A set of localizations fixes the language; without one, the text resolves against the widget
    // the cell is built for.
    return texts_ ? text.in(*texts_) : LocalizedText(text).resolve(context);
}

std::vector<ExtDataColumnPtr> AnalysisSpotCellBuilder::columns() {
    auto column = [](const QString& id, LocalizedText title, double width) {
        return ExtDataColumn::make(id, std::move(title), width, true);
    };
    // The type column has an empty title. The P&L title is a fixed string, so it does not follow
    // the language.
    return {ExtDataColumn::make(SpotColumnIds::type, QString(), 86, false),
            column(SpotColumnIds::date, SpotTexts::date, 121),
            column(SpotColumnIds::symbol, SpotTexts::symbol, 99),
            column(SpotColumnIds::status, SpotTexts::status, 44),
            column(SpotColumnIds::amount, SpotTexts::amount, 66),
            column(SpotColumnIds::pnl, QStringLiteral("P&L"), 66),
            column(SpotColumnIds::side, SpotTexts::side, 44),
            column(SpotColumnIds::quantity, SpotTexts::quantity, 77),
            column(SpotColumnIds::entryPrice, SpotTexts::entry, 55),
            column(SpotColumnIds::exitPrice, SpotTexts::exit, 55),
            column(SpotColumnIds::entryTotal, SpotTexts::entryTotal, 55),
            column(SpotColumnIds::exitTotal, SpotTexts::exitTotal, 55),
            column(SpotColumnIds::hold, SpotTexts::hold, 55),
            column(SpotColumnIds::notes, SpotTexts::notes, 220)};
}

int AnalysisSpotCellBuilder::compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& first,
                                     const ExtDataRow& second) {
    // Rows are not cast to AnalysisSpotRow for a column that cannot sort.
    if (spotSortColumnOf(column.id) == SpotSortColumn::other) return 0;
    return ExtSortKey::compare(sortKey(ascending, column, first), sortKey(ascending, column, second));
}

ExtSortKey AnalysisSpotCellBuilder::sortKey(bool ascending, const ExtDataColumn& column, const ExtDataRow& row) {
    const SpotSortColumn sortColumn = spotSortColumnOf(column.id);
    if (sortColumn == SpotSortColumn::other) return {};
    // The row must be an AnalysisSpotRow, as it must be in build.
    const AnalysisSpotRow& spotRow = row.as<AnalysisSpotRow>();
    // Text keys carry 0 as their number and number keys an empty text, so only the part the column
    // uses differs between rows.
    if (spotIsTextColumn(sortColumn)) return {0, spotTextKey(sortColumn, spotRow.spot(), ascending)};
    return {spotNumberKey(sortColumn, spotRow, ascending), {}};
}

ExtCellPtr AnalysisSpotCellBuilder::build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row,
                                          bool, const QColor& color) {
    const AnalysisSpot& spot = row.as<AnalysisSpotRow>().spot();
    if (column.id == SpotColumnIds::type) return buildType(context, spot, color);
    // Every entry type shows its date, so this column is built before the split on type.
    if (column.id == SpotColumnIds::date)
        return std::make_unique<ExtTextCell>(Formatter::formatDateTime(spot.time),
                                             journalCellStyle(JournalCellTone::normal, color));
    // Trade columns go to buildTrade; the amount and notes of other entries go to buildTransfer.
    if (spot.type == AnalysisSpotType::trade) return buildTrade(context, column.id, spot, color);
    return buildTransfer(column.id, spot, color);
}

ExtCellPtr AnalysisSpotCellBuilder::buildType(const QWidget* context, const AnalysisSpot& spot,
                                              const QColor& color) const {
    IconData icon;
    JournalCellTone tone = JournalCellTone::normal;
    const ThreeLanguageText* label = nullptr;
    switch (spot.type) {
    case AnalysisSpotType::trade: icon = SpotIcons::currencyExchange, label = &SpotTexts::tradeLabel; break;
    case AnalysisSpotType::feeOrCommission:
        icon = SpotIcons::payments, tone = JournalCellTone::down, label = &SpotTexts::feeLabel;
        break;
    case AnalysisSpotType::withdraw:
        icon = SpotIcons::backspace, tone = JournalCellTone::down, label = &SpotTexts::withdrawLabel;
        break;
    case AnalysisSpotType::deposit: icon = SpotIcons::addBox, tone = JournalCellTone::up, label = &SpotTexts::depositLabel; break;
    // A dividend gets an icon in the normal tone but no label, so its cell holds the icon alone.
    case AnalysisSpotType::dividend: icon = SpotIcons::moreHoriz; break;
    case AnalysisSpotType::exchange:
        icon = SpotIcons::swapHoriz, tone = JournalCellTone::down, label = &SpotTexts::exchangeLabel;
        break;
    }
    std::vector<ExtCellPtr> parts;
    // The icon takes the type's tone, while the label stays in the normal tone.
    parts.push_back(std::make_unique<ExtIconCell>(icon, journalToneColor(tone, color), 14));
    if (label) parts.push_back(journalTextCell(this->label(context, *label), JournalCellTone::normal, color));
    // The icon and the optional label sit side by side with a spacing of 5.
    return std::make_unique<ExtRowCell>(std::move(parts), 5);
}

ExtCellPtr AnalysisSpotCellBuilder::buildTrade(const QWidget* context, const QString& id, const AnalysisSpot& spot,
                                               const QColor& color) const {
    const QString& symbol = currencySymbol_;
    if (id == SpotColumnIds::symbol) {
        std::vector<ExtCellPtr> parts;
        // The icon comes from the first order's ticker; with no market or no orders, the cell
        // holds the symbol text alone.
        if (market_ && !spot.orders.empty()) parts.push_back(makeTickerIconCell(*market_, spot.orders.front()->ticker()));
        parts.push_back(journalTextCell(spot.symbol(), JournalCellTone::normal, color));
        return std::make_unique<ExtRowCell>(std::move(parts), 5);
    }
    if (id == SpotColumnIds::status) {
        const bool win = spot.PnL >= 0;
        // Uses the same PnL ≥ 0 rule as the status sort key, so a zero result reads as a win in
        // both places.
        return journalTextCell(label(context, win ? SpotTexts::win : SpotTexts::loss),
                               win ? JournalCellTone::up : JournalCellTone::down, color);
    }
    // The P&L text carries the currency symbol, and its tone follows the sign.
    if (id == SpotColumnIds::pnl) return journalTextCell(journalAmountText(spot.PnL, symbol), journalSignTone(spot.PnL), color);
    if (id == SpotColumnIds::side) {
        const bool buy = spot.side() == OrderSide::buy;
        return std::make_unique<ExtIconCell>(buy ? SpotIcons::trendingUp : SpotIcons::trendingDown,
                                             journalToneColor(buy ? JournalCellTone::up : JournalCellTone::down, color),
                                             16);
    }
    auto normal = [&](const QString& text) { return journalTextCell(text, JournalCellTone::normal, color); };
    if (id == SpotColumnIds::quantity) return normal(Formatter::formatQuantity(spot.quantity().toDouble()));
    if (id == SpotColumnIds::entryPrice) return normal(Formatter::formatPrice(spot.entryPrice().toDouble()));
    if (id == SpotColumnIds::exitPrice) return normal(Formatter::formatPrice(spot.exitPrice().toDouble()));
    if (id == SpotColumnIds::entryTotal) return normal(Formatter::formatPrice(spot.entryPriceTotal().toDouble()));
    if (id == SpotColumnIds::exitTotal) return normal(Formatter::formatPrice(spot.exitPriceTotal().toDouble()));
    if (id == SpotColumnIds::hold) return normal(DurationFormatter::durationText(spot.holdMs()));
    // Trades give no cell for the amount, notes or any unknown column.
    return nullptr;
}

ExtCellPtr AnalysisSpotCellBuilder::buildTransfer(const QString& id, const AnalysisSpot& spot,
                                                  const QColor& color) const {
    const QString& symbol = currencySymbol_;
    if (id == SpotColumnIds::amount) {
        switch (spot.type) {
        case AnalysisSpotType::feeOrCommission:
            // A fee always takes the down tone, whatever its sign; dividends and transfers take
            // the tone of their sign.
            return journalTextCell(journalAmountText(spot.feeOrCommission, symbol), JournalCellTone::down, color);
        case AnalysisSpotType::dividend:
            return journalTextCell(journalAmountText(spot.dividend, symbol), journalSignTone(spot.dividend), color);
        default:
            return journalTextCell(journalAmountText(spot.transferAmount, symbol), journalSignTone(spot.transferAmount),
                                   color);
        }
    }
    // Only fees show notes in this table; the notes of every other non-trade entry stay empty,
    // although the notes sort key still reads them.
    if (id == SpotColumnIds::notes && spot.type == AnalysisSpotType::feeOrCommission)
        return journalTextCell(spot.notes, JournalCellTone::normal, color);
    // Covers every other column of a non-trade entry, including the trade-only columns.
    return nullptr;
}

}  // namespace zt
