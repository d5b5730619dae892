/*
 * Turns account balances into the assets gadget's rows, ring sections and colours. Rows pair each
 * balance with a finite rate or with none. Sections weight the free value of the rows that have a
 * rate as percentages of their sum. Colours come from the row index, and the functions keep no
 * shared state.
 */
#include "presentation/gadgets/JournalAssetsModel.h"

#include "presentation/theming/ApplicationThemeData.h"

#include <cmath>

namespace zt {

std::optional<double> JournalAssetRow::totalInCurrency() const {
    if (!rate) return std::nullopt;
    return total() * *rate;
}

// Free 3 and locked 1 give 75 and 25; a zero total gives 0 instead of dividing by zero.
double JournalAssetRow::freePercent() const { return total() == 0 ? 0 : balance.free * 100 / total(); }
double JournalAssetRow::lockedPercent() const { return total() == 0 ? 0 : balance.locked * 100 / total(); }

std::vector<JournalAssetRow> journalAssetRows(const std::vector<Balance>& balances, const JournalRateLookup& rateOf) {
    std::vector<JournalAssetRow> rows;
    rows.reserve(balances.size());
    for (const Balance& balance : balances) {
        std::optional<double> rate = rateOf ? rateOf(balance.asset) : std::nullopt;
        // A NaN or infinite rate counts as no rate, so the row gets no converted total and no ring
        // section.
        if (rate && !std::isfinite(*rate)) rate.reset();
        rows.push_back({balance, rate});
    }
    return rows;
}

std::vector<JournalAssetSection> journalAssetSections(const std::vector<JournalAssetRow>& rows) {
    std::vector<JournalAssetSection> sections;
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JournalAssetRow& row = rows[i];
        if (!row.rate) continue;
        double value = row.balance.free * *row.rate;
        if (!(value > 0) || !std::isfinite(value)) value = 0;
        sections.push_back({static_cast<int>(i), row.balance.asset, value, journalAssetColor(static_cast<int>(i), row.balance.asset)});
        sum += value;
    }
    // Values 30 and 10 sum to 40 and become weights 75 and 25; a zero or non-finite sum leaves no
    // sections at all.
    if (!(sum > 0) || !std::isfinite(sum)) return {};
    for (JournalAssetSection& section : sections) section.weight = section.weight / sum * 100;
    return sections;
}

QColor journalAssetColor(int index, const QString& assetCode) {
    const ChartColorScheme& palette = ChartColorScheme::assets();
    if (index >= 0 && index < 8) return toQColor(palette.getAt(index));
    // FNV-1a of the code: the same colour for the same asset in every build and run.
    std::uint32_t hash = 2166136261u;
    for (const char byte : assetCode.toUtf8()) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    const std::uint32_t base = palette.colors()[3];
    // Each channel averages one byte of the hash with the same byte of the palette's fourth
    // colour.
    auto channel = [&](int shift) { return static_cast<int>((((hash >> shift) & 0xFF) + ((base >> shift) & 0xFF)) / 2); };
    return QColor(channel(16), channel(8), channel(0));
}

}  // namespace zt
