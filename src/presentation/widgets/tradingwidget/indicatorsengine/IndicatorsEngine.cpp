#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"

#include "models/addin/SubWindowSnapshot.h"

namespace zt {

void IndicatorsEngine::initialize(const IndicatorsContext& context) { indicators_ = context.contexts; }

void IndicatorsEngine::executeIndicators(SubWindowSnapshot&, const std::optional<QString>&, const CandleStickList&,
                                         qint64, qint64) {}

std::pair<double, double> IndicatorsEngine::getExtremes(qint64, const std::optional<QString>&, double low,
                                                        double high) const {
    return {low, high};
}

void IndicatorsEngineWidget::paint(QPainter&) {}

}  // namespace zt
