#pragma once

#include <functional>

#include "models/candles/InstrumentTimeframe.h"
#include "models/instruments/Ticker.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

class ClickableItem;
class SectionsController;
class UserContext;

// The compact metrics of one ticker on one timeframe, with a way into the metrics section.
class MetricsCompactDashboard : public ThemedWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<UserContext&()> userContext;
        SectionsController& sections;
    };

    MetricsCompactDashboard(Ticker ticker, InstrumentTimeframe timeframe, Dependencies dependencies,
                            QWidget* parent = nullptr);

    const Ticker& ticker() const { return ticker_; }
    InstrumentTimeframe timeframe() const { return timeframe_; }
    ClickableItem* openButton() const { return open_; }

    // Sets the ticker on the metrics section (made when there is none) and shows that section.
    void openMetricsSection();

private:
    Ticker ticker_;
    InstrumentTimeframe timeframe_;
    Dependencies deps_;
    ClickableItem* open_;
};

}  // namespace zt
