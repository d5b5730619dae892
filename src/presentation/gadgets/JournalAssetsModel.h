#pragma once

#include "models/portfolios/Portfolio.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zt {

// One balance of the assets gadget with its rate to the user's currency, none when the asset
// has no rate (unknown asset or no conversion path).
struct JournalAssetRow {
    Balance balance;
    std::optional<double> rate;

    double total() const { return balance.free + balance.locked; }
    std::optional<double> totalInCurrency() const;
    // The free or locked part of the total in percent; 0 for an empty total.
    double freePercent() const;
    double lockedPercent() const;
};

// Looks up a rate from an asset code to the user's currency; none when there is none.
using JournalRateLookup = std::function<std::optional<double>(const QString& assetCode)>;

std::vector<JournalAssetRow> journalAssetRows(const std::vector<Balance>& balances, const JournalRateLookup& rateOf);

// One section of the ring: the row's place in the list, its weight in percent and colour.
struct JournalAssetSection {
    int row = -1;
    QString asset;
    double weight = 0;
    QColor color;
};

// The sections of the available value in the user's currency, in list order: one per row with a
// rate; none at all when nothing has value. Weights are finite and 0 or more.
std::vector<JournalAssetSection> journalAssetSections(const std::vector<JournalAssetRow>& rows);

// The colour of the row at an index: the journal palette's for the first eight, then one derived
// from the asset code and the palette's fourth colour, the same at every build.
QColor journalAssetColor(int index, const QString& assetCode);

}  // namespace zt
