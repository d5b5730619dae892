#include "pages/onboarding/FeaturesTourService.h"

#include "core/system/Uuid.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"

namespace zt {

FeaturesTourService::FeaturesTourService() { makeKeys(); }

void FeaturesTourService::makeKeys() {
    keys_.clear();
    for (FeaturesTourServiceStep step : enumInfoOf<FeaturesTourServiceStep>().values())
        keys_.append(QString::fromStdString(enumName(step)) + QLatin1Char('-') + Uuid::v4());
}

QString FeaturesTourService::keyOf(FeaturesTourServiceStep step) const { return keys_.at(static_cast<int>(step)); }

void FeaturesTourService::start(const QWidget* context) {
    ShowCaseWidget& tour = ShowCaseWidget::of(context);
    if (!tour.isRunning()) makeKeys();
    tour.startShowCase(keys_);
}

QWidget* FeaturesTourService::build(FeaturesTourServiceStep, QWidget* view) { return view; }

}  // namespace zt
