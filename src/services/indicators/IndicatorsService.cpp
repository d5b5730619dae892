#include "services/indicators/IndicatorsService.h"

#include <algorithm>

#include "core/log/LogService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_storage/PlainName.h"

namespace zt {

namespace {

const QString& indicatorsFolder() {
    static const QString folder = QString::fromLatin1(LocalStorageService::indicatorsFolder);
    return folder;
}

// The indicator stored in the document; raises when it does not read or its key could not
// name a document.
IndicatorPtr readIndicator(const QString& text) {
    const Json json = Json::parse(text.toStdString());
    IndicatorPtr indicator = Indicator::fromJson(json);
    PlainName::require(indicator->key, "indicator key");
    return indicator;
}

}  // namespace

IndicatorsService::IndicatorsService(Dependencies dependencies) : deps_(std::move(dependencies)) {
    if (!deps_.readAsset) deps_.readAsset = &readResourceAsset;
}

QCoro::Task<void> IndicatorsService::initialize() {
    QStringList missing;
    for (auto& indicator : makeBuiltInIndicators(deps_.readAsset)) {
        if (indicator->code.isEmpty()) missing.append(indicator->assetPath());
        indicators_.push_back(std::move(indicator));
    }
    if (!missing.isEmpty())
        LogService::error(QStringLiteral("Indicator scripts not found, these indicators have no code: ") +
                          missing.join(QStringLiteral(", ")));
    co_await loadContextLocally();
}

QCoro::Task<void> IndicatorsService::loadContextLocally() {
    const QStringList names = deps_.local.findObjects(indicatorsFolder());
    for (const QString& name : names) {
        const std::optional<QString> text = deps_.local.readObject(name, LocalStorageType::perUser, indicatorsFolder());
        if (!text) continue;
        try {
            indicators_.push_back(readIndicator(*text));
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("The indicator document %1 is skipped").arg(name));
        }
    }
    co_return;
}

IndicatorContextPtr IndicatorsService::getContext(const ChartingContext& chart, const Indicator& indicator) const {
    for (const auto& context : chart.indicatorsContext.contexts)
        if (context->key == indicator.key) return context;
    return nullptr;
}

void IndicatorsService::addContext(ChartingContext& chart, IndicatorContextPtr context, bool ownSpace) {
    chart.indicatorsContext.contexts.push_back(context);
    if (ownSpace) {
        auto pane = std::make_shared<SubWindowContext>(chart.events(), 100.0, 0, context->key);
        chart.subWindowsContext.push_back(pane);
        int last = 0;
        for (const auto& existing : chart.subWindowsContext) last = std::max(last, existing->visualOrder);
        pane->visualOrder = last + 1;
    }
    announce();
}

void IndicatorsService::removeContext(ChartingContext& chart, const IndicatorContextPtr& context) {
    std::erase(chart.indicatorsContext.contexts, context);
    context->properties.clear();
    auto& panes = chart.subWindowsContext;
    auto pane = std::find_if(panes.begin(), panes.end(),
                             [&](const SubWindowContextPtr& p) { return p->indicatorKey == context->key; });
    if (pane != panes.end()) panes.erase(pane);
    announce();
}

void IndicatorsService::updateContext() { announce(); }

StreamSubscription IndicatorsService::subscribeToContextEvents(std::function<void(const IndicatorContextEvent&)> callback) {
    return contextEvents_.listen(std::move(callback));
}

void IndicatorsService::announce() { contextEvents_.post(IndicatorContextEvent{}); }

void IndicatorsService::saveIndicator(const IndicatorPtr& indicator) {
    if (indicator->builtIn) return;
    PlainName::require(indicator->key, "indicator key");
    if (std::find(indicators_.begin(), indicators_.end(), indicator) == indicators_.end())
        indicators_.push_back(indicator);
    deps_.local.writeObject(indicator->key, QString::fromStdString(indicator->toJson().dump()),
                            LocalStorageType::perUser, indicatorsFolder());
}

void IndicatorsService::deleteIndicator(const IndicatorPtr& indicator) {
    if (indicator->builtIn) return;
    PlainName::require(indicator->key, "indicator key");
    deps_.local.deleteObject(indicator->key, indicatorsFolder());
    std::erase(indicators_, indicator);
}

}  // namespace zt
