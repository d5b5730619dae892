#include "presentation/gadgets/AnalysisSpotCellBuilder.h"

#include "core/formatters/DurationFormatter.h"
#include "core/formatters/Formatter.h"
#include "presentation/gadgets/JournalTableCells.h"
#include "presentation/gadgets/JournalTablesTexts.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/datatable/TickerIconCell.h"

#include <limits>
#include <variant>

namespace zt {

namespace {

namespace C = AnalysisSpotColumns;
namespace T = JournalTablesTexts;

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

constexpr qint64 spotHoldSentinelMs = 36500LL * 24 * 3600 * 1000;
constexpr double spotInfinity = std::numeric_limits<double>::infinity();

// A spot's sort key in one column: a text, a number, or none (the column has no key).
using SpotSortKey = std::variant<std::monostate, QString, double>;

SpotSortKey spotSortKey(const QString& id, const AnalysisSpot& spot, bool ascending) {
    const bool trade = spot.type == AnalysisSpotType::trade;
    const QString missingText = ascending ? QStringLiteral("}") : QString();
    const double missingNumber = ascending ? spotInfinity : -spotInfinity;
    if (id == C::type) return QStringLiteral("AnalysisSpotType.") + QString::fromStdString(enumName(spot.type));
    if (id == C::date) return static_cast<double>(spot.time.toMSecsSinceEpoch());
    if (id == C::notes) return spot.notes;
    if (id == C::amount) {
        switch (spot.type) {
        case AnalysisSpotType::trade: return missingNumber;
        case AnalysisSpotType::feeOrCommission: return spot.feeOrCommission;
        case AnalysisSpotType::dividend: return spot.dividend;
        default: return spot.transferAmount;
        }
    }
    if (id == C::symbol) return trade ? spot.symbol() : missingText;
    if (id == C::status) return trade ? (spot.PnL >= 0 ? QStringLiteral("Win") : QStringLiteral("Loss")) : missingText;
    if (id == C::side) return trade ? (spot.side() == OrderSide::buy ? QStringLiteral("Buy") : QStringLiteral("Sell")) : missingText;
    if (id == C::pnl) return trade ? spot.PnL : missingNumber;
    if (id == C::quantity) return trade ? spot.quantity().toDouble() : missingNumber;
    if (id == C::entryPrice) return trade ? spot.entryPrice().toDouble() : missingNumber;
    if (id == C::exitPrice) return trade ? spot.exitPrice().toDouble() : missingNumber;
    if (id == C::entryTotal) return trade ? spot.entryPriceTotal().toDouble() : missingNumber;
    if (id == C::exitTotal) return trade ? spot.exitPriceTotal().toDouble() : missingNumber;
    if (id == C::hold)
        return static_cast<double>(trade ? spot.holdMs() : (ascending ? spotHoldSentinelMs : -spotHoldSentinelMs));
    return std::monostate{};
}

int spotCompareKeys(const SpotSortKey& a, const SpotSortKey& b) {
    if (const auto* text = std::get_if<QString>(&a)) return journalCompareTexts(*text, std::get<QString>(b));
    if (const auto* number = std::get_if<double>(&a)) {
        const double x = *number, y = std::get<double>(b);
        return x < y ? -1 : (y < x ? 1 : 0);  // ±∞ equal to themselves
    }
    return 0;
}

}  // namespace

AnalysisSpotCellBuilder::AnalysisSpotCellBuilder(QString currencySymbol, BrokersServiceMarket* market,
                                                 const AppLocalizations* texts)
    : currencySymbol_(std::move(currencySymbol)), market_(market), texts_(texts) {}

QString AnalysisSpotCellBuilder::label(const QWidget* context, const ThreeLanguageText& text) const {
    return texts_ ? text.in(*texts_) : LocalizedText(text).resolve(context);
}

std::vector<ExtDataColumnPtr> AnalysisSpotCellBuilder::columns() {
    auto column = [](const QString& id, LocalizedText title, double width) {
        return ExtDataColumn::make(id, std::move(title), width, true);
    };
    return {ExtDataColumn::make(C::type, QString(), 86, false),
            column(C::date, T::date, 121),
            column(C::symbol, T::symbol, 99),
            column(C::status, T::status, 44),
            column(C::amount, T::amount, 66),
            column(C::pnl, QStringLiteral("P&L"), 66),
            column(C::side, T::side, 44),
            column(C::quantity, T::quantity, 77),
            column(C::entryPrice, T::entry, 55),
            column(C::exitPrice, T::exit, 55),
            column(C::entryTotal, T::entryTotal, 55),
            column(C::exitTotal, T::exitTotal, 55),
            column(C::hold, T::hold, 55),
            column(C::notes, T::notes, 220)};
}

int AnalysisSpotCellBuilder::compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& first,
                                     const ExtDataRow& second) {
    return spotCompareKeys(spotSortKey(column.id, first.as<AnalysisSpot>(), ascending),
                           spotSortKey(column.id, second.as<AnalysisSpot>(), ascending));
}

ExtCellPtr AnalysisSpotCellBuilder::build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row,
                                          bool, const QColor& color) {
    const AnalysisSpot& spot = row.as<AnalysisSpot>();
    if (column.id == C::type) return buildType(context, spot, color);
    if (column.id == C::date)
        return std::make_unique<ExtTextCell>(Formatter::formatDateTime(spot.time),
                                             journalCellStyle(JournalCellTone::normal, color));
    if (spot.type == AnalysisSpotType::trade) return buildTrade(context, column.id, spot, color);
    return buildTransfer(column.id, spot, color);
}

ExtCellPtr AnalysisSpotCellBuilder::buildType(const QWidget* context, const AnalysisSpot& spot,
                                              const QColor& color) const {
    IconData icon;
    JournalCellTone tone = JournalCellTone::normal;
    const ThreeLanguageText* label = nullptr;
    switch (spot.type) {
    case AnalysisSpotType::trade: icon = SpotIcons::currencyExchange, label = &T::tradeLabel; break;
    case AnalysisSpotType::feeOrCommission:
        icon = SpotIcons::payments, tone = JournalCellTone::down, label = &T::feeLabel;
        break;
    case AnalysisSpotType::withdraw:
        icon = SpotIcons::backspace, tone = JournalCellTone::down, label = &T::withdrawLabel;
        break;
    case AnalysisSpotType::deposit: icon = SpotIcons::addBox, tone = JournalCellTone::up, label = &T::depositLabel; break;
    case AnalysisSpotType::dividend: icon = SpotIcons::moreHoriz; break;
    case AnalysisSpotType::exchange:
        icon = SpotIcons::swapHoriz, tone = JournalCellTone::down, label = &T::exchangeLabel;
        break;
    }
    std::vector<ExtCellPtr> parts;
    parts.push_back(std::make_unique<ExtIconCell>(icon, journalToneColor(tone, color), 14));
    if (label) parts.push_back(journalTextCell(this->label(context, *label), JournalCellTone::normal, color));
    return std::make_unique<ExtRowCell>(std::move(parts), 5);
}

ExtCellPtr AnalysisSpotCellBuilder::buildTrade(const QWidget* context, const QString& id, const AnalysisSpot& spot,
                                               const QColor& color) const {
    const QString& symbol = currencySymbol_;
    if (id == C::symbol) {
        std::vector<ExtCellPtr> parts;
        if (market_ && !spot.orders.empty()) parts.push_back(makeTickerIconCell(*market_, spot.orders.front()->ticker()));
        parts.push_back(journalTextCell(spot.symbol(), JournalCellTone::normal, color));
        return std::make_unique<ExtRowCell>(std::move(parts), 5);
    }
    if (id == C::status) {
        const bool win = spot.PnL >= 0;
        return journalTextCell(label(context, win ? T::win : T::loss),
                               win ? JournalCellTone::up : JournalCellTone::down, color);
    }
    if (id == C::pnl) return journalTextCell(journalAmountText(spot.PnL, symbol), journalSignTone(spot.PnL), color);
    if (id == C::side) {
        const bool buy = spot.side() == OrderSide::buy;
        return std::make_unique<ExtIconCell>(buy ? SpotIcons::trendingUp : SpotIcons::trendingDown,
                                             journalToneColor(buy ? JournalCellTone::up : JournalCellTone::down, color),
                                             16);
    }
    auto normal = [&](const QString& text) { return journalTextCell(text, JournalCellTone::normal, color); };
    if (id == C::quantity) return normal(Formatter::formatQuantity(spot.quantity().toDouble()));
    if (id == C::entryPrice) return normal(Formatter::formatPrice(spot.entryPrice().toDouble()));
    if (id == C::exitPrice) return normal(Formatter::formatPrice(spot.exitPrice().toDouble()));
    if (id == C::entryTotal) return normal(Formatter::formatPrice(spot.entryPriceTotal().toDouble()));
    if (id == C::exitTotal) return normal(Formatter::formatPrice(spot.exitPriceTotal().toDouble()));
    if (id == C::hold) return normal(DurationFormatter::durationText(spot.holdMs()));
    return nullptr;
}

ExtCellPtr AnalysisSpotCellBuilder::buildTransfer(const QString& id, const AnalysisSpot& spot,
                                                  const QColor& color) const {
    const QString& symbol = currencySymbol_;
    if (id == C::amount) {
        switch (spot.type) {
        case AnalysisSpotType::feeOrCommission:
            return journalTextCell(journalAmountText(spot.feeOrCommission, symbol), JournalCellTone::down, color);
        case AnalysisSpotType::dividend:
            return journalTextCell(journalAmountText(spot.dividend, symbol), journalSignTone(spot.dividend), color);
        default:
            return journalTextCell(journalAmountText(spot.transferAmount, symbol), journalSignTone(spot.transferAmount),
                                   color);
        }
    }
    if (id == C::notes && spot.type == AnalysisSpotType::feeOrCommission)
        return journalTextCell(spot.notes, JournalCellTone::normal, color);
    return nullptr;
}

}  // namespace zt
