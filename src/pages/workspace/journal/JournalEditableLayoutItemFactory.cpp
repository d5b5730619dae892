#include "pages/workspace/journal/JournalEditableLayoutItemFactory.h"

#include <stdexcept>

#include "presentation/widgets/editable_layout/EditableLayoutController.h"

namespace zt {

JournalEditableLayoutItemFactory::JournalEditableLayoutItemFactory(std::function<const AppLocalizations&()> texts)
    : texts_(std::move(texts)) {}

const std::vector<JournalGadget>& JournalEditableLayoutItemFactory::catalogue() {
    static const std::vector<JournalGadget> gadgets{
        {{"Filter Bar", "Barre de filtres", "Barra de filtros"}, "GadgetFilterBar", 20, 1, 10, 1, std::nullopt, 1, nullptr},
        {{"Realized PnL", "PnL réalisé", "PnL realizado"}, "GadgetJournalMetric", 5, 2, 3, 2, 10, 4,
         "AnalysisMetrics.realizedPnl"},
        {{"Average PnL", "PnL moyen", "PnL promedio"}, "GadgetJournalMetric", 5, 2, 3, 2, 10, 4,
         "AnalysisMetrics.averagePnl"},
        {{"Win Rate", "Taux de réussite", "Tasa de aciertos"}, "GadgetJournalMetric", 5, 2, 3, 2, 10, 4,
         "AnalysisMetrics.winRate"},
        {{"Equity", "Capital", "Capital"}, "GadgetEquity", 10, 6, 6, 4, std::nullopt, std::nullopt, nullptr},
        {{"Unrealized PnL", "PnL latent", "PnL no realizado"}, "GadgetJournalMetric", 5, 2, 3, 2, 10, 4,
         "AnalysisMetrics.unrealizedPnl"},
        {{"Trades Count", "Nombre de trades", "Número de operaciones"}, "GadgetJournalMetric", 5, 2, 3, 2, 10, 4,
         "AnalysisMetrics.tradesCount"},
        {{"Trends", "Tendances", "Tendencias"}, "GadgetTrends", 10, 6, 6, 4, std::nullopt, std::nullopt, nullptr},
        {{"Metrics Per Period", "Métriques par période", "Métricas por período"}, "GadgetMetricsPerPeriod", 10, 6, 6,
         4, std::nullopt, std::nullopt, nullptr},
        {{"Assets", "Actifs", "Activos"}, "GadgetAssets", 10, 6, 6, 4, std::nullopt, std::nullopt, nullptr},
        {{"Profitable Tickers", "Tickers rentables", "Tickers rentables"}, "GadgetProfitableTickers", 10, 6, 6, 4,
         std::nullopt, std::nullopt, nullptr},
        {{"Analysis Spots", "Points d'analyse", "Puntos de análisis"}, "GadgetAnalysisSpots", 10, 6, 6, 4,
         std::nullopt, std::nullopt, nullptr},
        {{"Biggest Profit", "Plus gros gain", "Mayor ganancia"}, "GadgetJournalMetric", 5, 2, 3, 2, 10, 4,
         "AnalysisMetrics.biggestProfit"},
        {{"Biggest Loss", "Plus grosse perte", "Mayor pérdida"}, "GadgetJournalMetric", 5, 2, 3, 2, 10, 4,
         "AnalysisMetrics.biggestLoss"},
        {{"Distribution", "Répartition", "Distribución"}, "GadgetDistribution", 10, 6, 6, 4, std::nullopt,
         std::nullopt, nullptr},
        {{"Drawdown", "Drawdown", "Drawdown"}, "GadgetDrawdown", 10, 6, 6, 4, std::nullopt, std::nullopt, nullptr},
    };
    return gadgets;
}

EditableLayoutItemPtr JournalEditableLayoutItemFactory::makeItem(const JournalGadget& gadget) {
    auto item = std::make_shared<EditableLayoutItem>();
    item->type = QString::fromLatin1(gadget.type);
    item->width = gadget.width;
    item->height = gadget.height;
    item->minWidth = gadget.minWidth;
    item->minHeight = gadget.minHeight;
    item->maxWidth = gadget.maxWidth;
    item->maxHeight = gadget.maxHeight;
    if (gadget.parameter) item->parameter = QString::fromLatin1(gadget.parameter);
    return item;
}

std::vector<EditableLayoutItemPtr> JournalEditableLayoutItemFactory::defaultLayout() {
    std::vector<EditableLayoutItemPtr> items;
    for (const JournalGadget& gadget : catalogue()) {
        EditableLayoutItemPtr item = makeItem(gadget);
        // The filter bar, wider than an empty grid's search area, starts the board at its top.
        const QPoint at = items.empty() ? QPoint(0, 0)
                                        : EditableLayoutController::placementFor(items, item->width, item->height);
        item->x = at.x();
        item->y = at.y();
        items.push_back(std::move(item));
    }
    return items;
}

QStringList JournalEditableLayoutItemFactory::getKeys() const {
    const AppLocalizations& texts = texts_();
    QStringList keys;
    for (const JournalGadget& gadget : catalogue()) keys << gadget.name.in(texts);
    return keys;
}

EditableLayoutItemPtr JournalEditableLayoutItemFactory::createEditableLayoutItem(const QString& key) const {
    const AppLocalizations& texts = texts_();
    for (const JournalGadget& gadget : catalogue())
        if (gadget.name.in(texts) == key) return makeItem(gadget);
    throw std::invalid_argument("Unknown key: " + key.toStdString());
}

}  // namespace zt
