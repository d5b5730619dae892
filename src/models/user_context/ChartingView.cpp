/*
 * Keeps one tab's charts and which of them is shown, and reads and writes them as JSON. Showing an
 * instrument searches for a chart with an equal instrument and switches to it, appending a new
 * chart when none matches; switching posts chartingContextChanged through the view's sink.
 * fromJson's clamp and ensureUsable keep the index in range, and currentChartingContext still
 * checks it. toJson drops charts that are neither shown nor hold content and renumbers the index
 * to match.
 */
#include "models/user_context/ChartingView.h"

#include <algorithm>
#include <stdexcept>

#include "core/json/JsonRead.h"
#include "core/system/Uuid.h"

namespace zt {

ChartingView::ChartingView(RepositoryEventSinkPtr events) : events_(std::move(events)), id_(Uuid::v1()) {}

void ChartingView::appendChartingContext(ChartingContextPtr chart) {
    // A null chart is ignored, so the list holds no nulls; setCurrentInstrument and toJson
    // dereference every chart.
    if (chart) chartingContexts_.push_back(std::move(chart));
}

void ChartingView::setCurrentChartingContextIndex(int index) {
    // This test comes before the range check, so setting the same index never raises, even for
    // index 0 on a view with no charts.
    if (index == currentChartingContextIndex_) return;
    if (index < 0 || index >= static_cast<int>(chartingContexts_.size()))
        throw std::out_of_range("No chart at index " + std::to_string(index));
    // Read before the index changes so that the event carries the chart shown before; this is null
    // when the old index was out of range.
    ChartingContextPtr previous = currentChartingContext();
    currentChartingContextIndex_ = index;
    postRepositoryEvent(events_, RepositoryEvent(RepositoryEventType::chartingContextChanged,
                                                 chartingContexts_[static_cast<size_t>(index)], std::move(previous)));
}

ChartingContextPtr ChartingView::currentChartingContext() const {
    if (currentChartingContextIndex_ < 0 || currentChartingContextIndex_ >= static_cast<int>(chartingContexts_.size()))
        return nullptr;
    return chartingContexts_[static_cast<size_t>(currentChartingContextIndex_)];
}

InstrumentPtr ChartingView::currentInstrument() const {
    auto chart = currentChartingContext();
    return chart ? chart->currentInstrument() : nullptr;
}

ChartingContextPtr ChartingView::addChartingContext() {
    auto chart = ChartingContext::createWithPricePane(events_);
    // Announces the new chart (its pane back to automatic fit, then tickerChanged).
    chart->setCurrentInstrument(nullptr);
    chartingContexts_.push_back(chart);
    return chart;
}

void ChartingView::setCurrentInstrument(const InstrumentPtr& instrument) {
    auto found = std::find_if(chartingContexts_.begin(), chartingContexts_.end(), [&](const ChartingContextPtr& c) {
        const auto& shown = c->currentInstrument();
        // Instruments compare by value, and a null instrument never matches, so showing null
        // always appends a new chart.
        return shown && instrument && *shown == *instrument;
    });
    // Taken before addChartingContext can grow the vector, which would invalidate found.
    int index = static_cast<int>(found - chartingContexts_.begin());
    if (found == chartingContexts_.end()) {
        auto chart = addChartingContext();
        // Set silently because addChartingContext already announced the new chart.
        chart->setCurrentInstrumentSilently(instrument);
        index = static_cast<int>(chartingContexts_.size()) - 1;
    }
    setCurrentChartingContextIndex(index);
}

bool ChartingView::ensureUsable() {
    bool changed = false;
    if (chartingContexts_.empty()) {
        chartingContexts_.push_back(ChartingContext::createWithPricePane(events_));
        changed = true;
    }
    if (!currentChartingContext()) {
        // Assigned directly rather than through setCurrentChartingContextIndex, so repairing posts
        // no event.
        currentChartingContextIndex_ = 0;
        changed = true;
    }
    // The call comes first so that || does not skip the price pane of any later chart.
    for (const auto& chart : chartingContexts_) changed = chart->ensurePricePane() || changed;
    return changed;
}

std::shared_ptr<ChartingView> ChartingView::fromJson(const Json& map, const UserContextEnvironment& environment) {
    auto view = std::make_shared<ChartingView>(environment.events);
    view->id_ = JsonRead::requiredTextOr(map, "id", QString());
    const int index = JsonRead::requiredIntOr(map, "currentChartingContextIndex", 0);
    view->chartingContexts_ = JsonRead::listOf<ChartingContextPtr>(
        map, "chartingContexts", [&](const Json& chart) { return ChartingContext::fromJson(chart, environment); });
    if (view->chartingContexts_.empty())
        view->chartingContexts_.push_back(ChartingContext::createWithPricePane(environment.events));
    // The chart added above makes the upper bound at least 0, as clamp needs; e.g. index 5 with
    // three charts becomes 2.
    view->currentChartingContextIndex_ = std::clamp(index, 0, static_cast<int>(view->chartingContexts_.size()) - 1);
    return view;
}

Json ChartingView::toJson() const {
    Json charts = Json::array();
    int shownPosition = 0;
    for (size_t i = 0; i < chartingContexts_.size(); ++i) {
        const auto& chart = chartingContexts_[i];
        const bool shown = static_cast<int>(i) == currentChartingContextIndex_;
        // E.g. with charts A, B and C, C shown and B without content, A and C are written and the
        // index becomes 1.
        if (!shown && !chart->holdsContent()) continue;
        if (shown) shownPosition = static_cast<int>(charts.size());
        charts.push_back(chart->toJson());
    }
    Json j = Json::object();
    j["id"] = id_.toStdString();
    j["chartingContexts"] = std::move(charts);
    j["currentChartingContextIndex"] = shownPosition;
    return j;
}

}  // namespace zt
