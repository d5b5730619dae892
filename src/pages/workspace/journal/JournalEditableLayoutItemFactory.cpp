/*
 * Builds the journal's gadgets from one fixed table. The static catalogue holds each gadget's
 * three-language name, kind, default place and size limits; makeItem turns an entry into a fresh
 * layout item, and defaultLayout makes one item per entry. The two overrides match keys against
 * the gadget names in the language that texts_ returns at the time of the call, so a key read in
 * one language may not be found after the language changes.
 */
#include "pages/workspace/journal/JournalEditableLayoutItemFactory.h"

#include <stdexcept>


namespace zt {

JournalEditableLayoutItemFactory::JournalEditableLayoutItemFactory(std::function<const AppLocalizations&()> texts)
    : texts_(std::move(texts)) {}

const std::vector<JournalGadget>& JournalEditableLayoutItemFactory::catalogue() {
    // none spells out the empty maxima of the rows that have no upper size.
    constexpr std::optional<int> none = std::nullopt;
    // Each row follows JournalGadget's field order: name, type, x, y, width, height, minWidth,
    // minHeight, maxWidth, maxHeight, parameter. For "Realized PnL": x 0, y 1, width 5, height 1,
    // with minimum and maximum both 5 by 1, so its size is pinned; "Trends" starts 15 by 8 with a
    // minimum of 12 by 4 and no maxima.
    static const std::vector<JournalGadget> gadgets{
        {{"Filter Bar", "Barre de filtre", "Barra de filtro"}, "GadgetFilterBar", 0, 0, 20, 1, 6, 1, none, none,
         nullptr},
        {{"Realized PnL", "PnL réalisé", "PnL realizado"}, "GadgetJournalMetric", 0, 1, 5, 1, 5, 1, 5, 1,
         "AnalysisMetrics.realized_pnl"},
        {{"Average PnL", "PnL moyen", "PnL promedio"}, "GadgetJournalMetric", 5, 1, 5, 1, 5, 1, 5, 1,
         "AnalysisMetrics.realized_pnl_avg"},
        {{"Win Rate", "Taux de réussite", "Tasa de aciertos"}, "GadgetJournalMetric", 10, 1, 5, 1, 5, 1, 5, 1,
         "AnalysisMetrics.win_rate"},
        {{"Equity", "Équité", "Equidad"}, "GadgetJournalMetric", 15, 1, 5, 1, 5, 1, 5, 1, "AnalysisMetrics.equity"},
        {{"Unrealized PnL", "PnL latent", "PnL no realizado"}, "GadgetJournalMetric", 20, 1, 5, 1, 5, 1, 5, 1,
         "AnalysisMetrics.unrealized_pnl"},
        {{"Trades Count", "Nombre de trades", "Cantidad de operaciones"}, "GadgetJournalMetric", 25, 1, 5, 1, 5, 1, 5,
         1, "AnalysisMetrics.trades_count"},
        {{"Trends", "Tendances", "Tendencias"}, "GadgetJournalMetricsTrends", 0, 2, 15, 8, 12, 4, none, none, nullptr},
        {{"Metrics Per Period", "Métriques par période", "Métricas por período"}, "GadgetJournalMetricsPerPeriod", 15,
         2, 15, 8, 10, 4, none, none, nullptr},
        {{"Assets", "Actifs", "Activos"}, "GadgetJournalAssets", 30, 0, 15, 4, 14, 3, none, none, nullptr},
        {{"Profitable Tickers", "Tickers rentables", "Tickers rentables"}, "GadgetJournalProfitableTickers", 30, 11,
         15, 4, 8, 3, none, none, nullptr},
        {{"Analysis Spots", "Points d'analyse", "Puntos de análisis"}, "GadgetJournalAnalysisSpots", 0, 10, 30, 14,
         22, 3, none, none, nullptr},
        {{"Biggest Profit", "Plus grand gain", "Mayor ganancia"}, "GadgetJournalMetric", 20, 0, 5, 1, 5, 1, 5, 1,
         "AnalysisMetrics.biggest_profit"},
        {{"Biggest Loss", "Plus grande perte", "Mayor pérdida"}, "GadgetJournalMetric", 25, 0, 5, 1, 5, 1, 5, 1,
         "AnalysisMetrics.biggest_loss"},
        {{"Distribution", "Distribution", "Distribución"}, "GadgetJournalDistribution", 30, 15, 15, 9, 5, 5, none,
         none, nullptr},
        {{"Drawdown", "Drawdown", "Drawdown"}, "GadgetJournalDrawdown", 30, 4, 15, 7, 12, 4, none, none, nullptr},
    };
    // The table is a function-local static, built once on the first call; the returned reference
    // stays valid for the life of the program.
    return gadgets;
}

EditableLayoutItemPtr JournalEditableLayoutItemFactory::makeItem(const JournalGadget& gadget) {
    // Every call makes a new item, so no two layouts share an item.
    auto item = std::make_shared<EditableLayoutItem>();
    item->type = QString::fromLatin1(gadget.type);
    item->x = gadget.x;
    item->y = gadget.y;
    item->width = gadget.width;
    item->height = gadget.height;
    item->minWidth = gadget.minWidth;
    item->minHeight = gadget.minHeight;
    item->maxWidth = gadget.maxWidth;
    item->maxHeight = gadget.maxHeight;
    // A null parameter leaves the item's parameter as a fresh EditableLayoutItem has it.
    if (gadget.parameter) item->parameter = QString::fromLatin1(gadget.parameter);
    return item;
}

std::vector<EditableLayoutItemPtr> JournalEditableLayoutItemFactory::defaultLayout() {
    std::vector<EditableLayoutItemPtr> items;
    // Reserving the catalogue's 16 entries means the pushes below never reallocate.
    items.reserve(catalogue().size());
    for (const JournalGadget& gadget : catalogue()) items.push_back(makeItem(gadget));
    return items;
}

QStringList JournalEditableLayoutItemFactory::getKeys() const {
    // texts_ is called once, so every key in the list comes from one language.
    const AppLocalizations& texts = texts_();
    QStringList keys;
    // Keys come in catalogue order, one per gadget; "Drawdown" is the same in all three languages,
    // so only that key survives a language switch.
    for (const JournalGadget& gadget : catalogue()) keys << gadget.name.in(texts);
    return keys;
}

EditableLayoutItemPtr JournalEditableLayoutItemFactory::createEditableLayoutItem(const QString& key) const {
    const AppLocalizations& texts = texts_();
    // A linear scan of the 16 entries; the first whose name matches wins.
    for (const JournalGadget& gadget : catalogue())
        if (gadget.name.in(texts) == key) return makeItem(gadget);
    // A key kept from an earlier language lands here instead of yielding null.
    throw std::invalid_argument("Unknown key: " + key.toStdString());
}

}  // namespace zt
