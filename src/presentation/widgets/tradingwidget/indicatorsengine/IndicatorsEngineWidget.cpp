#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngineWidget.h"

#include <QPainter>

#include "models/addin/SubWindowSnapshot.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"

namespace zt {

void IndicatorsEngineWidget::paint(QPainter& painter) {
    painter.save();
    painter.setClipRect(QRectF(0, 0, subWindow_.width, subWindow_.maxHeight), Qt::IntersectClip);
    engine_.draw(painter, subWindow_);
    painter.restore();
}

}  // namespace zt
