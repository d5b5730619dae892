/*
 * Holds the charting section's state and moves it to and from JSON. Charting views sit in a list
 * with a current view id. currentChartingView resolves that id, falls back to the first view, and
 * adds a view when the list is empty; the instrument methods go through it to the shown view.
 * Timeframe bookmarks are sorted again after each append. fromJson reads the keys shared by
 * sections before readOwnKeys, and writeOwnKeys writes the same keys that readOwnKeys reads.
 * Applying a docking template replaces the layout text and rebuilds the tree through
 * onEnteringSection.
 */
#include "models/user_context/ChartingSectionContext.h"

#include <algorithm>

#include "core/json/JsonRead.h"

namespace zt {

// The sink is kept and handed to every view and chart this section creates, so their events go to
// the same place.
ChartingSectionContext::ChartingSectionContext(RepositoryEventSinkPtr events)
    : SectionContext(QStringLiteral("charting_section"), QStringLiteral("default")), events_(std::move(events)) {}

void ChartingSectionContext::setCurrentChartingViewId(const QString& id) {
    if (id != currentChartingViewId_) currentChartingViewId_ = id;
}

// The view added here does not become current by id: the current id still matches nothing, and
// later calls reach the view only through the first-view fallback.
ChartingViewPtr ChartingSectionContext::currentChartingView() {
    if (chartingViews.empty()) {
        auto view = std::make_shared<ChartingView>(events_);
        view->appendChartingContext(ChartingContext::createWithPricePane(events_));
        chartingViews.push_back(view);
    }
    auto match = std::find_if(chartingViews.begin(), chartingViews.end(),
                              [&](const ChartingViewPtr& view) { return view->id() == currentChartingViewId_; });
    // Two views can match only when the current id is empty and a view was read with an empty id.
    // That match is refused and the first view is returned.
    if (match == chartingViews.end() || (*match)->id().isEmpty()) return chartingViews.front();
    return *match;
}

bool ChartingSectionContext::ensureUsableViews() {
    // An empty list counts as a change, because the call below adds a view but reports nothing.
    bool changed = chartingViews.empty();
    currentChartingView();
    // The call comes first so that every view is repaired; with changed on the left, || would skip
    // the remaining views once one had changed.
    for (const auto& view : chartingViews) changed = view->ensureUsable() || changed;
    return changed;
}

// Goes through currentChartingView, so reading the instrument of an empty section adds a view to
// it.
InstrumentPtr ChartingSectionContext::currentInstrument() { return currentChartingView()->currentInstrument(); }

void ChartingSectionContext::setCurrentInstrument(const InstrumentPtr& instrument) {
    currentChartingView()->setCurrentInstrument(instrument);
}

Result<bool> ChartingSectionContext::addChartingView(const InstrumentPtr& instrument) {
    auto chart = ChartingContext::createWithPricePane(events_);
    auto view = std::make_shared<ChartingView>(events_);
    chartingViews.push_back(view);
    view->appendChartingContext(chart);
    // The new view's index already defaults to 0, so this call returns without posting
    // chartingContextChanged.
    view->setCurrentChartingContextIndex(0);
    chart->setCurrentInstrument(instrument);
    chart->setCurrentTimeframe(InstrumentTimeframe::d1);
    RepositoryEvent inserted(RepositoryEventType::chartingViewInsert);
    inserted.chartingView = view;
    postRepositoryEvent(events_, std::move(inserted));
    return Result<bool>::success(true);
}

void ChartingSectionContext::addTimeframeBookmark(InstrumentTimeframe timeframe) {
    bookmarkedTimeframes.push_back(timeframe);
    // The whole list is stable-sorted on each append by the enum's order, so duplicates stay next
    // to each other in the order they were added.
    std::stable_sort(bookmarkedTimeframes.begin(), bookmarkedTimeframes.end());
}

void ChartingSectionContext::removeTimeframeBookmark(InstrumentTimeframe timeframe) {
    auto it = std::find(bookmarkedTimeframes.begin(), bookmarkedTimeframes.end(), timeframe);
    // Only the first match is erased, so a timeframe bookmarked twice keeps one copy; an absent
    // timeframe is ignored.
    if (it != bookmarkedTimeframes.end()) bookmarkedTimeframes.erase(it);
}

std::vector<InstrumentTimeframe> ChartingSectionContext::defaultBookmarkedTimeframes() {
    using T = InstrumentTimeframe;
    return {T::m1, T::m5, T::h1, T::h4, T::h8, T::h12, T::d1, T::w1, T::M1};
}

void ChartingSectionContext::resetBookmarkedTimeFrames() {
    bookmarkedTimeframes.clear();
    // Adding through addTimeframeBookmark keeps the list sorted whatever order the defaults come
    // in.
    for (auto timeframe : defaultBookmarkedTimeframes()) addTimeframeBookmark(timeframe);
}

void ChartingSectionContext::reset() {
    resetBookmarkedTimeFrames();
    indicatorFavoritesContext = IndicatorFavoritesContext();
    auto list = std::make_shared<WatchListContext>();
    list->name = QStringLiteral("Default");
    watchLists = {list};
}

DynamicObjectTemplatePtr ChartingSectionContext::findTemplate(const QString& targetClassName, const QString& name) const {
    // Linear scan in stored order: the class name must match exactly, and only the name ignores
    // case.
    for (const auto& t : templates)
        if (t->targetClassName() == targetClassName && t->name().compare(name, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

void ChartingSectionContext::applyDockingTemplate(const QString& name) {
    // The tree is emptied first so that onEnteringSection below builds from nothing; with no hook
    // both calls do nothing and only the text changes.
    dockingLayout.clearTree();
    auto saved = std::find_if(dockingTemplates.begin(), dockingTemplates.end(),
                              [&](const DockingLayoutContextPtr& layout) { return layout->name == name; });
    if (saved != dockingTemplates.end()) dockingLayout.dockingLayout = (*saved)->dockingLayout;
    else if (name.isEmpty()) dockingLayout.dockingLayout.clear();
    onEnteringSection();
}

std::shared_ptr<ChartingSectionContext> ChartingSectionContext::fromJson(const Json& map,
                                                                         const UserContextEnvironment& environment) {
    // Errors raised by either reader propagate, so no half-read section is returned.
    auto section = std::make_shared<ChartingSectionContext>(environment.events);
    section->readCommonKeys(map);
    section->readOwnKeys(map, environment);
    return section;
}

void ChartingSectionContext::readOwnKeys(const Json& map, const UserContextEnvironment& environment) {
    auto bookmarks = map.find("bookmarkedTimeframes");
    // An absent key and a non-list both fall back to the defaults; only the non-list case is
    // reported.
    if (bookmarks == map.end() || !bookmarks->is_array()) {
        if (bookmarks != map.end())
            json_detail::reportError(JsonFieldError("type '" + std::string(bookmarks->type_name()) +
                                                    "' is not a subtype of type 'List' (key \"bookmarkedTimeframes\")"));
        bookmarkedTimeframes = defaultBookmarkedTimeframes();
    } else {
        // A non-string element or an unknown name, e.g. 42 or "x", throws JsonFieldError, which
        // counts that element as one that does not read.
        bookmarkedTimeframes = JsonRead::readList<InstrumentTimeframe>(*bookmarks, [](const Json& name) {
            auto timeframe = name.is_string() ? enumInfoOf<InstrumentTimeframe>().parse(name.get<std::string>())
                                              : std::nullopt;
            if (!timeframe) throw JsonFieldError("Not a timeframe: " + name.dump());
            return *timeframe;
        });
        // A list of which nothing reads is as good as none; one left empty stays empty.
        if (bookmarkedTimeframes.empty() && !bookmarks->empty()) bookmarkedTimeframes = defaultBookmarkedTimeframes();
    }
    // From here on, a missing required key raises and stops the reading of every key after it.
    watchLists = JsonRead::listOf<WatchListContextPtr>(
        map, "watchLists", [&](const Json& list) { return WatchListContext::fromJson(list, environment); });
    currentWatchlistIndex = JsonRead::requiredIntOr(map, "currentWatchlistIndex", 0);
    chartingViews = JsonRead::listOf<ChartingViewPtr>(
        map, "chartingViews", [&](const Json& view) { return ChartingView::fromJson(view, environment); });
    // The id is stored without checking that it names a read view; currentChartingView falls back
    // to the first view when it does not.
    setCurrentChartingViewId(JsonRead::requiredTextOr(map, "currentChartingViewId", QString()));
    templates = JsonRead::listOf<DynamicObjectTemplatePtr>(
        map, "templates", [&](const Json& saved) { return DynamicObjectTemplate::readOrKeep(saved, environment.events); });
    indicatorFavoritesContext = IndicatorFavoritesContext::fromJson(JsonRead::required(map, "indicatorFavoritesContext"));
    // Only the text is restored; the tree is built later, when the section is entered or a hook is
    // set.
    dockingLayout.dockingLayout = JsonRead::requiredTextOr(map, "dockingLayout", QString());
    dockingTemplates = JsonRead::listOf<DockingLayoutContextPtr>(map, "dockingTemplates", &DockingLayoutContext::fromJson);
}

void ChartingSectionContext::writeOwnKeys(Json& j) const {
    Json bookmarks = Json::array();
    // Timeframes are written by enum name, the same names the reader parses.
    for (auto timeframe : bookmarkedTimeframes) bookmarks.push_back(enumName(timeframe));
    j["bookmarkedTimeframes"] = std::move(bookmarks);
    j["watchLists"] = JsonRead::listJson(watchLists);
    j["currentWatchlistIndex"] = currentWatchlistIndex;
    j["chartingViews"] = JsonRead::listJson(chartingViews);
    // The id is written as stored, even when it names no view.
    j["currentChartingViewId"] = currentChartingViewId_.toStdString();
    j["templates"] = JsonRead::listJson(templates);
    j["indicatorFavoritesContext"] = indicatorFavoritesContext.toJson();
    j["dockingLayout"] = dockingLayout.dockingLayout.toStdString();
    j["dockingTemplates"] = JsonRead::listJson(dockingTemplates);
}

}  // namespace zt
