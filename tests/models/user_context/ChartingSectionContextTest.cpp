/*
 * Tests ChartingSectionContext: choosing the current charting view, making a default view when
 * there is none, adding views and the events this posts, and keeping timeframe bookmarks sorted.
 * It also checks reset, template lookup, and applying docking templates through a
 * DockingLayoutHook the section does not keep alive. Reading cases start from the JSON of a
 * default section and change one key each. Malformed optional parts fall back to defaults or are
 * skipped, while missing required keys throw JsonFieldError.
 */
#include <gtest/gtest.h>

#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/UserContextTestSupport.h"

namespace zt {
namespace {

using test::Workspace;
using TF = InstrumentTimeframe;
using Type = RepositoryEventType;

// Serializing a default section gives a baseline in which each case changes exactly one key.
Json sectionJson() {
    return ChartingSectionContext().toJson();
}

std::shared_ptr<ChartingSectionContext> read(Workspace& workspace, const Json& map) {
    return ChartingSectionContext::fromJson(map, workspace.environment());
}

TEST(ChartingSectionContext, CurrentViewIsTheMatchingViewElseTheFirst) {
    Workspace workspace;
    ChartingSectionContext section(workspace.sink);
    section.addChartingView(Instrument::invalid());
    section.addChartingView(Instrument::invalid());
    const auto first = section.chartingViews[0];
    const auto second = section.chartingViews[1];

    struct Case {
        QString id;
        std::shared_ptr<ChartingView> expected;
    };
    // A matching id selects its view; an unknown or empty id falls back to chartingViews[0].
    for (const Case& c : {Case{second->id(), second}, Case{first->id(), first}, Case{QStringLiteral("gone"), first},
                          Case{QString(), first}}) {
        section.setCurrentChartingViewId(c.id);
        EXPECT_EQ(section.currentChartingView(), c.expected) << c.id.toStdString();
    }
}

TEST(ChartingSectionContext, ASectionWithoutViewsGetsOneOfItsOwn) {
    Workspace workspace;
    ChartingSectionContext section(workspace.sink);
    // Asking for the current view of an empty section creates and stores one view with one chart
    // and one pane; the next call returns that same view.
    auto view = section.currentChartingView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(section.chartingViews.size(), 1u);
    ASSERT_EQ(view->chartingContexts().size(), 1u);
    EXPECT_EQ(view->chartingContexts()[0]->subWindowsContext.size(), 1u);
    EXPECT_EQ(section.currentChartingView(), view);
    // The instrument setter works on it.
    auto btc = workspace.instruments.instrument("Binance", "BTCUSDT");
    section.setCurrentInstrument(btc);
    EXPECT_EQ(section.currentInstrument(), btc);
}

TEST(ChartingSectionContext, AddingAViewShowsTheInstrumentOnD1AndAnnouncesIt) {
    Workspace workspace;
    ChartingSectionContext section(workspace.sink);
    section.setCurrentChartingViewId(QStringLiteral("kept"));
    auto eth = workspace.instruments.instrument("Binance", "ETHUSDT");

    // The new chart shows the instrument on d1 with one full-height pane (height 100, order 0, no
    // indicator). The stored current id ("kept") is left as it was, even though no view has that
    // id.
    const auto result = section.addChartingView(eth);

    ASSERT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.value());
    ASSERT_EQ(section.chartingViews.size(), 1u);
    auto view = section.chartingViews[0];
    ASSERT_EQ(view->chartingContexts().size(), 1u);
    auto chart = view->currentChartingContext();
    EXPECT_EQ(chart->currentInstrument(), eth);
    EXPECT_EQ(chart->currentTimeframe(), TF::d1);
    ASSERT_EQ(chart->subWindowsContext.size(), 1u);
    EXPECT_EQ(chart->subWindowsContext[0]->height, 100.0);
    EXPECT_EQ(chart->subWindowsContext[0]->visualOrder, 0);
    EXPECT_FALSE(chart->subWindowsContext[0]->indicatorKey.has_value());
    EXPECT_EQ(section.currentChartingViewId(), QStringLiteral("kept"));
    // Setting the instrument posts the pane and ticker events first; chartingViewInsert comes last
    // and carries the new view.
    EXPECT_EQ(workspace.sink->types(),
              (std::vector<Type>{Type::priceScaleChanged, Type::tickerChanged, Type::chartingViewInsert}));
    EXPECT_EQ(workspace.sink->events.back().chartingView, view);
    EXPECT_NE(view->id(), chart->id());
}

TEST(ChartingSectionContext, TimeframeBookmarks) {
    ChartingSectionContext section;
    EXPECT_TRUE(section.bookmarkedTimeframes.empty());
    section.bookmarkedTimeframes = {TF::m1, TF::d1};
    // Inserts keep timeframe order (h1 lands between m1 and d1, M1 after d1). A duplicate is added
    // again, and removal drops one occurrence and ignores absent ones.
    section.addTimeframeBookmark(TF::h1);
    EXPECT_EQ(section.bookmarkedTimeframes, (std::vector<TF>{TF::m1, TF::h1, TF::d1}));
    section.addTimeframeBookmark(TF::M1);
    section.addTimeframeBookmark(TF::h1);
    EXPECT_EQ(section.bookmarkedTimeframes, (std::vector<TF>{TF::m1, TF::h1, TF::h1, TF::d1, TF::M1}));
    section.removeTimeframeBookmark(TF::h1);
    section.removeTimeframeBookmark(TF::w1);
    EXPECT_EQ(section.bookmarkedTimeframes, (std::vector<TF>{TF::m1, TF::h1, TF::d1, TF::M1}));
    section.resetBookmarkedTimeFrames();
    // Reset restores these nine defaults.
    EXPECT_EQ(section.bookmarkedTimeframes,
              (std::vector<TF>{TF::m1, TF::m5, TF::h1, TF::h4, TF::h8, TF::h12, TF::d1, TF::w1, TF::M1}));
}

TEST(ChartingSectionContext, ResetKeepsViewsTemplatesAndTheWatchListIndex) {
    Workspace workspace;
    ChartingSectionContext section(workspace.sink);
    section.addChartingView(Instrument::invalid());
    section.currentWatchlistIndex = 2;
    section.indicatorFavoritesContext.favoritesIndicators = {QStringLiteral("rsi")};
    section.dockingLayout.dockingLayout = QStringLiteral("layout");
    // Reset restores a single empty "Default" watch list, the favourites and the bookmarks, but
    // keeps views, watch list index and docking layout.
    section.reset();
    ASSERT_EQ(section.watchLists.size(), 1u);
    EXPECT_EQ(section.watchLists[0]->name, QStringLiteral("Default"));
    EXPECT_TRUE(section.watchLists[0]->symbols.empty());
    EXPECT_TRUE(section.indicatorFavoritesContext.favoritesIndicators.empty());
    EXPECT_EQ(section.bookmarkedTimeframes.size(), 9u);
    EXPECT_EQ(section.chartingViews.size(), 1u);
    EXPECT_EQ(section.currentWatchlistIndex, 2);
    EXPECT_EQ(section.dockingLayout.dockingLayout, QStringLiteral("layout"));
}

TEST(ChartingSectionContext, FindTemplateIgnoresTheCaseOfTheNameOnly) {
    ChartingSectionContext section;
    auto trend = DynamicObjectTemplate::fromJson(Json{{"name", "Thick Red"}, {"targetClassName", "DrawingCommandTrendLine"}});
    auto text = DynamicObjectTemplate::fromJson(Json{{"name", "thick red"}, {"targetClassName", "DrawingCommandText"}});
    section.templates = {trend, text};
    // The class name must match exactly, while the template name ignores case; the class alone
    // separates the two names that differ only in case.
    EXPECT_EQ(section.findTemplate(QStringLiteral("DrawingCommandTrendLine"), QStringLiteral("THICK RED")), trend);
    EXPECT_EQ(section.findTemplate(QStringLiteral("DrawingCommandText"), QStringLiteral("Thick Red")), text);
    EXPECT_EQ(section.findTemplate(QStringLiteral("drawingcommandtext"), QStringLiteral("Thick Red")), nullptr);
    EXPECT_EQ(section.findTemplate(QStringLiteral("DrawingCommandText"), QStringLiteral("Thin")), nullptr);
}

// The section view's side of the docking layout: records what reaches the live tree.
class RecordingHook : public DockingLayoutHook {
public:
    void clearTree() override {
        calls.push_back(QStringLiteral("clear"));
        tree.clear();
    }
    void buildTree(const QString& layout) override {
        calls.push_back(QStringLiteral("layout:") + layout);
        tree = layout;
    }
    // Returns the tree only while live; otherwise nullopt stands for a tree that cannot be read.
    std::optional<QString> treeText() const override { return live ? std::optional(tree) : std::nullopt; }
    QStringList calls;
    QString tree;
    bool live = true;
};

TEST(ChartingSectionContext, ApplyingADockingTemplate) {
    struct Case {
        QString name;
        QString text;
    };
    for (const Case& c : {Case{QStringLiteral("Two charts"), QStringLiteral("saved")}, Case{QString(), QString()},
                          Case{QStringLiteral("two charts"), QStringLiteral("current")}}) {
        ChartingSectionContext section;
        auto hook = std::make_shared<RecordingHook>();
        section.dockingLayout.dockingLayout = QStringLiteral("current");
        // Setting the hook builds the stored layout at once, so the recorded calls are cleared
        // before applying.
        section.dockingLayout.setLayoutParser(hook);
        section.dockingTemplates = {std::make_shared<DockingLayoutContext>(DockingLayoutContext{QStringLiteral("Two charts"), QStringLiteral("saved")})};
        hook->calls.clear();

        // An exact name loads its text, clears the tree and rebuilds it. An empty name empties the
        // text and clears twice without building. An unmatched name ("two charts" differs in case)
        // keeps the current text and rebuilds it.
        section.applyDockingTemplate(c.name);

        EXPECT_EQ(section.dockingLayout.dockingLayout, c.text) << c.name.toStdString();
        const QStringList expected = c.text.isEmpty() ? QStringList{QStringLiteral("clear"), QStringLiteral("clear")}
                                                      : QStringList{QStringLiteral("clear"), QStringLiteral("layout:") + c.text};
        EXPECT_EQ(hook->calls, expected) << c.name.toStdString();
    }
    // Without a view nothing reaches a tree and the text still follows the template.
    ChartingSectionContext section;
    section.dockingTemplates = {std::make_shared<DockingLayoutContext>(DockingLayoutContext{QStringLiteral("A"), QStringLiteral("a")})};
    section.applyDockingTemplate(QStringLiteral("A"));
    EXPECT_EQ(section.dockingLayout.dockingLayout, QStringLiteral("a"));
}

TEST(ChartingSectionContext, DockingLayoutNeedsAHookToBuildOrStoreALayout) {
    ChartingSectionContext section;
    section.dockingLayout.dockingLayout = QStringLiteral("stored");
    // A non-empty text counts as loaded even though no tree was built.
    EXPECT_TRUE(section.dockingLayout.isLoaded());
    section.onEnteringSection();  // no hook yet: nothing is built
    section.onLeavingSection();   // nor stored
    EXPECT_EQ(section.dockingLayout.dockingLayout, QStringLiteral("stored"));

    auto hook = std::make_shared<RecordingHook>();
    section.dockingLayout.setLayoutParser(hook);
    EXPECT_EQ(hook->calls, QStringList{QStringLiteral("layout:stored")});
    hook->tree = QStringLiteral("moved panels");
    section.onLeavingSection();
    // Leaving copies the live tree text into the stored layout.
    EXPECT_EQ(section.dockingLayout.dockingLayout, QStringLiteral("moved panels"));

    // A hook whose tree is not live keeps the text.
    hook->live = false;
    hook->tree = QStringLiteral("V1:0:");
    section.onLeavingSection();
    EXPECT_EQ(section.dockingLayout.dockingLayout, QStringLiteral("moved panels"));

    // A hook that is gone, or cleared, counts as none.
    hook->live = true;
    section.dockingLayout.clearLayoutParser();
    section.onLeavingSection();
    EXPECT_EQ(section.dockingLayout.dockingLayout, QStringLiteral("moved panels"));
    section.dockingLayout.setLayoutParser(hook);
    // Dropping the test's only owner leaves the section without a hook: entering builds nothing,
    // and leaving stores no "V1:0:".
    hook.reset();
    section.onEnteringSection();
    section.onLeavingSection();
    EXPECT_EQ(section.dockingLayout.dockingLayout, QStringLiteral("moved panels"));
}

TEST(ChartingSectionContext, ReadingFallbacksAndSkippedElements) {
    test::TempSupportFolder folder;
    Workspace workspace;
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::function<void(const ChartingSectionContext&)> check;
    };
    // Bookmarks absent, not a list, null, or with no readable entry fall back to the nine
    // defaults, but an explicitly empty list stays empty. Unknown entries are skipped. Watch
    // lists, docking templates and views without their identifying key are skipped, invalid or
    // unknown-broker symbols are dropped, and a nameless template is kept unreadable with its JSON
    // intact.
    const Case cases[] = {
        {"no bookmarks: the defaults", [](Json& s) { s.erase("bookmarkedTimeframes"); },
         [](const ChartingSectionContext& s) { EXPECT_EQ(s.bookmarkedTimeframes, ChartingSectionContext::defaultBookmarkedTimeframes()); }},
        {"bookmarks not a list: the defaults", [](Json& s) { s["bookmarkedTimeframes"] = "h1"; },
         [](const ChartingSectionContext& s) { EXPECT_EQ(s.bookmarkedTimeframes.size(), 9u); }},
        {"an unknown bookmark is skipped", [](Json& s) { s["bookmarkedTimeframes"] = {"h1", "h5", 3, "d1"}; },
         [](const ChartingSectionContext& s) { EXPECT_EQ(s.bookmarkedTimeframes, (std::vector<TF>{TF::h1, TF::d1})); }},
        {"no bookmark reads: the defaults", [](Json& s) { s["bookmarkedTimeframes"] = {"h5", 3, nullptr}; },
         [](const ChartingSectionContext& s) { EXPECT_EQ(s.bookmarkedTimeframes, ChartingSectionContext::defaultBookmarkedTimeframes()); }},
        {"bookmarks null: the defaults", [](Json& s) { s["bookmarkedTimeframes"] = nullptr; },
         [](const ChartingSectionContext& s) { EXPECT_EQ(s.bookmarkedTimeframes.size(), 9u); }},
        {"an emptied bookmark list stays empty", [](Json& s) { s["bookmarkedTimeframes"] = Json::array(); },
         [](const ChartingSectionContext& s) { EXPECT_TRUE(s.bookmarkedTimeframes.empty()); }},
        {"a watch list without name is skipped",
         [](Json& s) { s["watchLists"] = {Json{{"symbols", Json::array()}}, Json{{"name", "Kept"}, {"symbols", Json::array()}}}; },
         [](const ChartingSectionContext& s) {
             ASSERT_EQ(s.watchLists.size(), 1u);
             EXPECT_EQ(s.watchLists[0]->name, QStringLiteral("Kept"));
         }},
        {"invalid and unreadable symbols disappear",
         [](Json& s) {
             Json invalid = Instrument::invalid()->toJson();
             s["watchLists"] = {Json{{"name", "L"},
                                     {"symbols", {test::instrumentJson("Binance", "BTCUSDT"), invalid,
                                                  test::instrumentJson("Unknown", "X"), test::instrumentJson("Binance", "ETHUSDT")}}}};
         },
         [](const ChartingSectionContext& s) {
             ASSERT_EQ(s.watchLists[0]->symbols.size(), 2u);
             EXPECT_EQ(s.watchLists[0]->symbols[1]->ticker().symbol, QStringLiteral("ETHUSDT"));
         }},
        {"a template without a name is kept as stored",
         [](Json& s) { s["templates"] = {Json{{"targetClassName", "T"}}, Json{{"name", "n"}, {"targetClassName", "T"}}}; },
         [](const ChartingSectionContext& s) {
             ASSERT_EQ(s.templates.size(), 2u);
             EXPECT_FALSE(s.templates[0]->isReadable());
             EXPECT_EQ(s.templates[0]->toJson(), (Json{{"targetClassName", "T"}}));
             EXPECT_EQ(s.templates[1]->name(), QStringLiteral("n"));
         }},
        {"a docking template without text is skipped",
         [](Json& s) { s["dockingTemplates"] = {Json{{"name", "a"}}, Json{{"name", "b"}, {"dockingLayout", "x"}}}; },
         [](const ChartingSectionContext& s) {
             ASSERT_EQ(s.dockingTemplates.size(), 1u);
             EXPECT_EQ(s.dockingTemplates[0]->name, QStringLiteral("b"));
         }},
        {"a favourite that is not text is skipped",
         [](Json& s) { s["indicatorFavoritesContext"]["favoritesIndicators"] = {"a", 1, "b"}; },
         [](const ChartingSectionContext& s) {
             EXPECT_EQ(s.indicatorFavoritesContext.favoritesIndicators, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
         }},
        {"a view without id is skipped",
         [](Json& s) {
             s["chartingViews"] = {Json{{"chartingContexts", Json::array()}, {"currentChartingContextIndex", 0}},
                                   Json{{"id", "v2"}, {"chartingContexts", Json::array()}, {"currentChartingContextIndex", 0}}};
         },
         [](const ChartingSectionContext& s) {
             ASSERT_EQ(s.chartingViews.size(), 1u);
             EXPECT_EQ(s.chartingViews[0]->id(), QStringLiteral("v2"));
         }},
        {"values of the wrong kind fall back",
         [](Json& s) {
             // Wrong kinds here fall back to 0 and empty text, whereas removing these same keys
             // throws (next test).
             s["currentWatchlistIndex"] = "2";
             s["currentChartingViewId"] = 4;
             s["dockingLayout"] = Json::object();
         },
         [](const ChartingSectionContext& s) {
             EXPECT_EQ(s.currentWatchlistIndex, 0);
             EXPECT_EQ(s.currentChartingViewId(), QString());
             EXPECT_EQ(s.dockingLayout.dockingLayout, QString());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json map = sectionJson();
        c.change(map);
        c.check(*read(workspace, map));
    }
}

TEST(ChartingSectionContext, RequiredKeysFailTheSection) {
    Workspace workspace;
    // A missing required key fails the whole section with JsonFieldError.
    for (const char* key : {"currentWatchlistIndex", "currentChartingViewId", "indicatorFavoritesContext", "dockingLayout"}) {
        Json map = sectionJson();
        map.erase(key);
        EXPECT_THROW(read(workspace, map), JsonFieldError) << key;
    }
    // The favourites must be an object holding a favoritesIndicators list; a string, an empty
    // object or a non-list value all throw.
    for (const Json& favourites : {Json("a"), Json::object(), Json{{"favoritesIndicators", "a"}}}) {
        Json map = sectionJson();
        map["indicatorFavoritesContext"] = favourites;
        EXPECT_THROW(read(workspace, map), JsonFieldError) << favourites.dump();
    }
}

TEST(ChartingSectionContext, IndicatorFavorites) {
    IndicatorFavoritesContext favorites;
    favorites.favoritesIndicators = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_TRUE(favorites.isFavorite(QStringLiteral("b")));
    // Only the first "a" is removed; removing an absent name changes nothing.
    favorites.removeIndicator(QStringLiteral("a"));
    EXPECT_EQ(favorites.favoritesIndicators, (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
    favorites.removeIndicator(QStringLiteral("z"));
    EXPECT_FALSE(favorites.isFavorite(QStringLiteral("z")));
}

}  // namespace
}  // namespace zt
