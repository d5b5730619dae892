#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/result/Result.h"
#include "models/addin/dynamic/DynamicObjectTemplate.h"
#include "models/candles/InstrumentTimeframe.h"
#include "models/user_context/ChartingView.h"
#include "models/user_context/DockingLayout.h"
#include "models/user_context/SectionContext.h"
#include "models/user_context/WatchListContext.h"

namespace zt {

// The charting section: chart views, watch lists, bookmarked timeframes, favourite
// indicators, drawing templates, its docking layout and the layouts saved under a name.
class ChartingSectionContext : public SectionContext {
public:
    // Type "charting_section", display name "default"; no views, watch lists, templates,
    // bookmarks or favourites; an empty docking layout.
    explicit ChartingSectionContext(RepositoryEventSinkPtr events = {});

    QString className() const override { return QStringLiteral("ChartingSectionContext"); }

    std::vector<WatchListContextPtr> watchLists;
    int currentWatchlistIndex = 0;
    std::vector<DynamicObjectTemplatePtr> templates;
    std::vector<ChartingViewPtr> chartingViews;  // in tab order
    std::vector<InstrumentTimeframe> bookmarkedTimeframes;
    IndicatorFavoritesContext indicatorFavoritesContext;
    DockingLayout dockingLayout;
    std::vector<DockingLayoutContextPtr> dockingTemplates;  // in saving order

    const QString& currentChartingViewId() const { return currentChartingViewId_; }
    // Stores the id; posts nothing.
    void setCurrentChartingViewId(const QString& id);

    // The view whose id is the current view id; the first view when none matches or the match
    // has an empty id. A section without views first gets a new view of its own (one chart
    // with a price pane, no instrument), so there is always a current view.
    ChartingViewPtr currentChartingView();

    // Makes the section one that the next load accepts: a current view (currentChartingView)
    // and views that are written whole (ChartingView::ensureUsable). True when anything changed.
    bool ensureUsableViews();

    // The instrument of the current view's shown chart.
    InstrumentPtr currentInstrument();
    void setCurrentInstrument(const InstrumentPtr& instrument);

    // Appends a view whose single chart (with a price pane) shows the instrument on d1 and posts
    // chartingViewInsert with it. The current view does not change.
    Result<bool> addChartingView(const InstrumentPtr& instrument);

    // Appends the timeframe and keeps the list in timeframe order; duplicates are not checked.
    void addTimeframeBookmark(InstrumentTimeframe timeframe);
    // Removes the first occurrence.
    void removeTimeframeBookmark(InstrumentTimeframe timeframe);
    // m1, m5, h1, h4, h8, h12, d1, w1, M1.
    void resetBookmarkedTimeFrames();
    static std::vector<InstrumentTimeframe> defaultBookmarkedTimeframes();

    // Default bookmarks, no favourites, one watch list "Default" with no symbols. Views,
    // templates, docking state and the watch list index are kept.
    void reset();

    // The first template of the target class whose name equals the name ignoring case.
    DynamicObjectTemplatePtr findTemplate(const QString& targetClassName, const QString& name) const;

    // Empties the docking layout, takes the text of the saved layout of that name (the empty
    // name alone resets the text to "", any other unknown name keeps it), then re-enters.
    void applyDockingTemplate(const QString& name);

    void onEnteringSection() override { dockingLayout.build(); }
    void onLeavingSection() override { dockingLayout.updateLayout(); }

    // Raises JsonFieldError when "currentWatchlistIndex", "currentChartingViewId",
    // "indicatorFavoritesContext" or "dockingLayout" is absent, or the favourites cannot be read.
    static std::shared_ptr<ChartingSectionContext> fromJson(const Json& map, const UserContextEnvironment& environment);

protected:
    void readOwnKeys(const Json& map, const UserContextEnvironment& environment) override;
    void writeOwnKeys(Json& j) const override;

private:
    RepositoryEventSinkPtr events_;
    QString currentChartingViewId_;
};

}  // namespace zt
