/*
 * Reads and writes the saved settings of two journal gadgets and derives the distribution
 * treemap's content. Each setting is written as a small JSON text and read back through
 * journalSettingsObject and journalSettingsText; unreadable text logs an error and yields none. A
 * distribution choice is resolved to its place among the four fixed choices, and
 * journalDistributionContent and journalDistributionNodes switch on that place to pick each
 * summary's size and tile.
 */
#include "presentation/gadgets/JournalGadgetSettings.h"

#include "core/formatters/Formatter.h"
#include "core/formatters/MoneyFormatter.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"
#include "presentation/gadgets/JournalTablesTexts.h"

#include <cmath>

namespace zt {

namespace {

// The JSON object of a settings text; none (and a log line) when it is not one.
std::optional<Json> journalSettingsObject(const QString& text, const char* gadget) {
    // Parse errors give a discarded value instead of an exception, which the check below turns
    // into none.
    Json json = Json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        LogService::error(QStringLiteral("Unreadable %1 settings: %2").arg(QLatin1String(gadget), text));
        return std::nullopt;
    }
    return json;
}

std::optional<std::string> journalSettingsText(const Json& object, const char* key) {
    const auto it = object.find(key);
    // A missing key and a value that is not a text are both read as absent, which the callers
    // treat as unreadable.
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Returned as a double, so the ratios below divide in floating point.
double journalTradesOf(const TickerSummary& s) { return s.wins + s.losses; }

}  // namespace

std::vector<AnalysisSpotType> journalAllSpotTypes() {
    return {AnalysisSpotType::trade,   AnalysisSpotType::dividend, AnalysisSpotType::feeOrCommission,
            AnalysisSpotType::deposit, AnalysisSpotType::withdraw, AnalysisSpotType::exchange};
}

QString journalSpotTypesStatus(const std::vector<AnalysisSpotType>& kinds) {
    QStringList names;
    for (AnalysisSpotType kind : kinds) names << QString::fromStdString(enumName(kind));
    return QStringLiteral("{\"visibleSpotsTypes\":\"") + names.join(',') + QStringLiteral("\"}");
}

std::optional<std::vector<AnalysisSpotType>> journalSpotTypesFromStatus(const QString& text) {
    const std::optional<Json> object = journalSettingsObject(text, "journal entries");
    if (!object) return std::nullopt;
    const std::optional<std::string> value = journalSettingsText(*object, "visibleSpotsTypes");
    std::vector<AnalysisSpotType> kinds;
    // A missing key is unreadable, while an empty text is readable and gives an empty list of
    // kinds.
    bool readable = value.has_value();
    if (value && !value->empty()) {
        for (const QString& name : QString::fromStdString(*value).split(',')) {
            const std::optional<AnalysisSpotType> kind = enumInfoOf<AnalysisSpotType>().parse(name.toStdString());
            // One unknown name rejects the whole text rather than keeping the names read before
            // it.
            if (!kind) {
                readable = false;
                break;
            }
            kinds.push_back(*kind);
        }
    }
    if (!readable) {
        LogService::error(QStringLiteral("Unreadable journal entries settings: %1").arg(text));
        return std::nullopt;
    }
    return kinds;
}

void journalToggleSpotType(std::vector<AnalysisSpotType>& kinds, AnalysisSpotType kind) {
    const auto it = std::find(kinds.begin(), kinds.end(), kind);
    // Only the first match is removed: toggling trade in [trade, deposit] gives [deposit], and
    // toggling it again gives [deposit, trade].
    if (it != kinds.end()) kinds.erase(it);
    else kinds.push_back(kind);
}

const std::vector<JournalDistributionChoice>& journalDistributionChoices() {
    static const std::vector<JournalDistributionChoice> choices{
        {AnalysisMetrics::realized_pnl, AnalysisAggregate::sum},
        {AnalysisMetrics::realized_pnl, AnalysisAggregate::avg},
        {AnalysisMetrics::dividend, AnalysisAggregate::sum},
        {AnalysisMetrics::win_rate, AnalysisAggregate::rate}};
    return choices;
}

int journalDistributionIndex(const JournalDistributionChoice& choice) {
    const auto& choices = journalDistributionChoices();
    const auto it = std::find(choices.begin(), choices.end(), choice);
    // This place is also the case number of the switches below: 0 P&L sum, 1 P&L average, 2
    // dividends, 3 win rate.
    return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

QString journalDistributionStatus(const JournalDistributionChoice& choice) {
    return QStringLiteral("{\"metric\":\"") + QString::fromStdString(enumName(choice.metric)) +
           QStringLiteral("\", \"aggregate\":\"") + QString::fromStdString(enumName(choice.aggregate)) +
           QStringLiteral("\"}");
}

std::optional<JournalDistributionChoice> journalDistributionFromStatus(const QString& text) {
    const std::optional<Json> object = journalSettingsObject(text, "distribution");
    if (!object) return std::nullopt;
    const std::optional<std::string> metric = journalSettingsText(*object, "metric");
    const std::optional<std::string> aggregate = journalSettingsText(*object, "aggregate");
    const auto m = metric ? enumInfoOf<AnalysisMetrics>().parse(*metric) : std::nullopt;
    const auto a = aggregate ? enumInfoOf<AnalysisAggregate>().parse(*aggregate) : std::nullopt;
    // Two known names that do not form one of the four pairs, such as dividend with avg, are
    // rejected like bad JSON.
    if (!m || !a || journalDistributionIndex({*m, *a}) < 0) {
        LogService::error(QStringLiteral("Unreadable distribution settings: %1").arg(text));
        return std::nullopt;
    }
    return JournalDistributionChoice{*m, *a};
}

JournalDistributionContent journalDistributionContent(const std::vector<TickerSummary>& summaries,
                                                      const JournalDistributionChoice& choice) {
    JournalDistributionContent content;
    const int index = journalDistributionIndex(choice);
    for (const TickerSummary& s : summaries) {
        // The size uses the absolute net, so a net of -50 sizes like a net of 50; the P&L choices
        // keep a summary only when this is above zero.
        const double net = std::abs(s.profit + s.loss);
        const double trades = journalTradesOf(s);
        double size = 0;
        switch (index) {
        case 0: size = net; break;
        // The average is the net over trades: a net of 120 over 4 trades gives 30, and no trades
        // give 0.
        case 1: size = net > 0 ? (trades == 0 ? 0 : net / trades) : 0; break;
        case 2: size = s.dividends; break;
        // The win rate here is a fraction: 3 wins in 4 trades give 0.75.
        case 3: size = s.wins > 0 ? (trades == 0 ? 0 : s.wins / trades) : 0; break;
        // An unknown choice stops at the first summary and returns an empty content.
        default: return content;
        }
        // P&L choices keep summaries with a non-zero net, dividends those with positive dividends,
        // win rate those with at least one win.
        const bool kept = index == 0 || index == 1 ? net > 0 : (index == 2 ? s.dividends > 0 : s.wins > 0);
        if (!kept) continue;
        content.kept.push_back(s);
        content.total += size;
    }
    return content;
}

std::vector<ExtTreemapNode> journalDistributionNodes(const std::vector<TickerSummary>& kept,
                                                     const JournalDistributionChoice& choice, const QColor& up,
                                                     const QColor& down, const AppLocalizations& texts) {
    namespace T = JournalTablesTexts;
    auto compact = [](double amount) {
        // A NaN amount prints as a slash instead of a formatted number.
        return std::isnan(amount) ? QStringLiteral("/") : MoneyFormatter(amount).output().compactNonSymbol;
    };
    const int index = journalDistributionIndex(choice);
    std::vector<ExtTreemapNode> nodes;
    for (const TickerSummary& s : kept) {
        const double net = s.profit + s.loss;
        const double trades = journalTradesOf(s);
        // The colour follows the signed net, so a zero net counts as up.
        const QColor signColor = net >= 0 ? up : down;
        ExtTreemapNode node;
        QString detail;
        switch (index) {
        case 0:
            node = {std::abs(net), signColor, {}};
            detail = T::amountDetail.in(texts) + ' ' + compact(net);
            break;
        case 1: {
            const double size = trades == 0 ? 0 : std::abs(net) / trades;
            node = {size, signColor, {}};
            detail = T::amountDetail.in(texts) + ' ' + compact(size);
            break;
        }
        case 2:
            node = {s.dividends, up, {}};
            detail = T::amountDetail.in(texts) + ' ' + compact(s.dividends);
            break;
        default:
            // Win-rate tiles are sized by the count of wins, while the detail shows the rate in
            // percent: 3 wins in 4 trades show 75.
            node = {static_cast<double>(s.wins), up, {}};
            detail = T::winRateDetail.in(texts) + ' ' + Formatter::formatPercentage(trades == 0 ? 0 : s.wins / trades * 100);
        }
        node.label = s.symbol + '\n' + detail;
        nodes.push_back(std::move(node));
    }
    return nodes;
}

}  // namespace zt
