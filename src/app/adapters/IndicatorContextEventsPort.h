#pragma once

#include "presentation/widgets/tradingwidget/ports/ChartServices.h"

namespace zt {

class IndicatorsService;

// The indicators service's context events as the charts listen to them.
class IndicatorContextEventsPort final : public IndicatorContextEvents {
public:
    explicit IndicatorContextEventsPort(IndicatorsService& indicators) : indicators_(indicators) {}

    StreamSubscription subscribeToContextEvents(std::function<void()> callback) override;

private:
    IndicatorsService& indicators_;
};

}  // namespace zt
