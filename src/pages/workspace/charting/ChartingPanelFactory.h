#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "l10n/ThreeLanguageText.h"
#include "models/orders/OrderEnums.h"
#include "pages/workspace/charting/indicators/IndicatorViewsServices.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/tradingwidget/ports/ChartServices.h"

namespace zt {

class BrokersService;
class DialogHostPort;
class UserContext;

// What the panels of the charting section are made with.
struct ChartingPanelServices {
    ChartServices chart;
    IndicatorViewsServices indicatorViews;
    BrokersService* brokers = nullptr;
    DialogHostPort* dialogs = nullptr;
    // The user context; none before the workspace loads.
    std::function<std::shared_ptr<UserContext>()> userContext;
    // Opens the order ticket on a chart for a side (showOrderPanel); none: nothing opens.
    std::function<void(const ChartingContextPtr&, OrderSide, QWidget* context)> openOrderPanel;
};

// Makes the panel of one area id of the charting section.
using ChartingPanelBuilder = std::function<QWidget*(const QString& areaId, const ChartingPanelServices& services)>;

// A panel not built yet: its tab label, centred.
class ChartingPanelPlaceholder : public ThemedWidget {
    Q_OBJECT
public:
    explicit ChartingPanelPlaceholder(ThreeLanguageText label, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ThreeLanguageText label_;
};

// The panels of the section's fixed areas by id: "indicators" is the indicators panel, the
// others stand as placeholders until their builders are set.
class ChartingPanelFactory {
public:
    ChartingPanelFactory();

    // The panel ids in their default order: "tools", "watch_list", "properties", "brokers",
    // "indicators", "positions", "orders".
    static const QStringList& panelIds();
    // The tab label of a panel id; none for another id.
    static std::optional<ThreeLanguageText> tabLabel(const QString& areaId);

    void setBuilder(const QString& areaId, ChartingPanelBuilder builder);
    // The panel of a panel id; none for another id.
    QWidget* build(const QString& areaId, const ChartingPanelServices& services) const;

private:
    QHash<QString, ChartingPanelBuilder> builders_;
};

}  // namespace zt
