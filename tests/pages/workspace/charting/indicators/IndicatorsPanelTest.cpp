/*
 * Tests the indicators panel: its columns and sort, and adding and removing an indicator on the
 * current chart along with its pane. It also covers the actives and favorites filters, the
 * per-column text filters, deletion with its confirm dialogs, and its place in the features tour
 * and docking. Each test builds its own fixture and shows the panel before reading rows, cells or
 * columns through the fixture's helpers. Actions go either through clicks on the table or straight
 * to the cell builder's handlers, and the chart contexts, the section's favorites and local
 * storage are then checked.
 */
#include "IndicatorViewsFixture.h"

#include <QDir>
#include <algorithm>

#include "presentation/widgets/TextView.h"

#include "presentation/widgets/showcaseview/Showcase.h"

namespace zt {
namespace {

using test::IndicatorViewsFixture;

const QString kRsi = QStringLiteral("RSI - Relative Strength Index");
const QString kSma = QStringLiteral("SMA - Simple Moving Average");

TEST(IndicatorsPanel, ShowsTheCatalogueSortedOnNameFromZToAInElevenColumns) {
    IndicatorViewsFixture f;
    f.addUserScript(QStringLiteral("user-1"), QStringLiteral("aaa mine"));
    f.showPanel();
    QStringList ids;
    for (const ExtDataColumnPtr& column : f.panel->controller().columns()) ids.append(column->id);
    // The column order matters elsewhere: the click below finds ADD_REMOVE as cell 5 by counting
    // from NAME at 0.
    EXPECT_EQ(ids, (QStringList{"NAME", "VERSION", "AUTHOR", "CATEGORIES", "IS_FAVORITE", "ADD_REMOVE", "IS_VISIBLE",
                                "SETTINGS", "EXPAND", "EDIT", "DELETE"}));
    EXPECT_EQ(f.column("NAME").width, 220);
    EXPECT_EQ(f.column("VERSION").width, 66);
    EXPECT_EQ(f.column("CATEGORIES").filterType, ExtDataFilterType::text);
    EXPECT_EQ(f.column("DELETE").filterType, ExtDataFilterType::none);

    const QStringList names = f.shownNames();
    // Fifteen rows: the loaded built-ins plus the one script added above.
    ASSERT_EQ(names.size(), 15);
    QStringList expected = names;
    // Sorting a copy with a > b gives the descending order the panel must already show.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a > b; });
    EXPECT_EQ(names, expected);
    // By UTF-16 code units every lower-case letter comes after the upper-case ones.
    EXPECT_EQ(names.first(), "aaa mine");
    // The table keys a row by the indicator's key, not by its name.
    EXPECT_EQ(f.panel->table()->rowKey(*ExtDataRow::of(f.named("aaa mine"))), "user-1");
    // Sorting on a column of buttons leaves pairs equal.
    EXPECT_EQ(IndicatorsPanel::onSortIndicators(true, f.column("DELETE"), *ExtDataRow::of(f.named(kRsi)),
                                                *ExtDataRow::of(f.named(kSma))),
              0);
}

TEST(IndicatorsPanel, AddingAndRemovingPlacesTheContextAndItsOwnPane) {
    IndicatorViewsFixture f;
    f.showPanel();
    const IndicatorPtr rsi = f.named(kRsi);
    // RSI needs its own space, so adding it must add a pane and removing it must take that pane
    // away.
    ASSERT_TRUE(rsi && rsi->needOwnSpace);
    const size_t panes = f.chart(0)->subWindowsContext.size();
    EXPECT_EQ(f.iconOf(rsi, "ADD_REMOVE"), IndicatorIcons::add);
    EXPECT_EQ(f.cellOf(rsi, "SETTINGS")->naturalSize().width(), 25) << "no settings off the chart";

    // A tap on the row's add button, with the row alone in the table.
    ExtDataColumn& name = f.column("NAME");
    // The column may have no filter controller yet, so one is made before setting the text;
    // filterTextChanged then reapplies the filters to the table.
    if (!name.filterController) name.filterController = std::make_shared<ExtFilterTextController>();
    name.filterController->setText(QStringLiteral("relative strength"));
    f.panel->table()->filterTextChanged();
    ASSERT_EQ(f.shownRows(), std::vector<IndicatorPtr>{rsi});
    ExtRowListView* list = f.panel->table()->rowList();
    ExtendedListRow* row = list->rowViewAt(0);
    ASSERT_TRUE(row);
    // The cell rect is relative to its row, so adding the row box's top-left turns the centre of
    // cell 5 into list coordinates for the click.
    const QPointF at = row->cellRect(5).center() + list->boxRect(0).topLeft();
    QTest::mouseClick(list, Qt::LeftButton, {}, at.toPoint());
    // The add completes asynchronously, so the test waits for the context to appear on chart 0.
    ASSERT_TRUE(test::pumpUntil([&] { return f.contextOn(0, *rsi) != nullptr; }));
    EXPECT_EQ(f.chart(0)->subWindowsContext.size(), panes + 1);
    EXPECT_EQ(f.chart(0)->subWindowsContext.back()->indicatorKey, rsi->key);
    EXPECT_EQ(f.iconOf(rsi, "ADD_REMOVE"), IndicatorIcons::remove);
    EXPECT_EQ(f.iconOf(rsi, "IS_VISIBLE"), IndicatorIcons::visibility);
    EXPECT_EQ(f.iconOf(rsi, "SETTINGS"), IndicatorIcons::settings);
    EXPECT_FALSE(f.contextOn(1, *rsi));

    // Handlers called directly act on the current chart: the visibility handler clears the
    // context's flag, and add/remove on a placed indicator removes it along with its pane.
    f.panel->cellBuilder().onSwitchVisibilityEditIndicator(rsi);
    EXPECT_FALSE(f.contextOn(0, *rsi)->isVisible);
    EXPECT_EQ(f.iconOf(rsi, "IS_VISIBLE"), IndicatorIcons::visibilityOff);

    f.panel->cellBuilder().onAddRemoveIndicator(rsi);
    EXPECT_FALSE(f.contextOn(0, *rsi));
    EXPECT_EQ(f.chart(0)->subWindowsContext.size(), panes);
}

TEST(IndicatorsPanel, ActivesAndFavoritesFilterRowsAndSwitchingTheChartRepaintsWithoutReloading) {
    IndicatorViewsFixture f;
    f.showPanel();
    const IndicatorPtr sma = f.named(kSma);
    // switchActives toggles a filter down to indicators on the current chart; with nothing placed,
    // no rows show.
    f.panel->switchActives();
    EXPECT_TRUE(f.shownRows().empty()) << "nothing is on the chart";

    // Placing on chart 1 while chart 0 is current leaves the filtered table empty.
    f.place(1, sma);
    EXPECT_TRUE(f.shownRows().empty()) << "the other chart's indicator";
    const auto rowsBefore = f.panel->controller().rows().toList();
    f.view->setCurrentChartingContextIndex(1);
    // After the current chart changes, update recomputes the filter and icons over the same row
    // list; the lists before and after are compared to show nothing was reloaded.
    f.panel->controller().update();
    EXPECT_EQ(f.shownRows(), std::vector<IndicatorPtr>{sma});
    EXPECT_EQ(f.iconOf(sma, "ADD_REMOVE"), IndicatorIcons::remove);
    EXPECT_EQ(f.panel->controller().rows().toList(), rowsBefore) << "the rows are not reloaded";

    // With actives toggled off and favorites on, no rows show until SMA is made a favourite; the
    // section's list then holds its key, and a second switch clears it.
    f.panel->switchActives();
    f.panel->switchFavorites();
    EXPECT_TRUE(f.shownRows().empty());
    f.panel->cellBuilder().onSwitchFavoriteIndicator(sma);
    EXPECT_EQ(f.section->indicatorFavoritesContext.favoritesIndicators, std::vector<QString>{sma->key});
    EXPECT_EQ(f.shownRows(), std::vector<IndicatorPtr>{sma});
    EXPECT_EQ(f.iconOf(sma, "IS_FAVORITE"), IndicatorIcons::star);
    f.panel->cellBuilder().onSwitchFavoriteIndicator(sma);
    EXPECT_TRUE(f.section->indicatorFavoritesContext.favoritesIndicators.empty());
}

TEST(IndicatorsPanel, ColumnFiltersMatchTrimmedLowerCasedPartsAndCategoriesJoinedBySpaces) {
    IndicatorViewsFixture f;
    // Mine and Other share both categories in opposite order, and the shown text joins them with a
    // bar between spaces.
    f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"), {"technical", "volatility"});
    f.addUserScript(QStringLiteral("user-2"), QStringLiteral("Other"), {"volatility", "technical"});
    f.showPanel();
    EXPECT_EQ(f.cellOf(f.named("Mine"), "CATEGORIES")->text(), "technical | volatility");
    struct Case {
        const char* column;
        const char* filter;
        bool minePasses;
    };
    // A filter is trimmed, lower-cased and matched as part of the text, with categories matched as
    // joined by single spaces. So the displayed bar form and a lone bar fail, while an empty
    // filter passes.
    const Case cases[] = {{"CATEGORIES", "technical volatility", true},
                          {"CATEGORIES", "  Technical VOLATILITY ", true},
                          {"CATEGORIES", "technical | volatility", false},
                          {"CATEGORIES", "|", false},
                          {"NAME", " MIN", true},
                          {"AUTHOR", "ME", true},
                          {"VERSION", "2.0", false},
                          {"NAME", "", true}};
    for (const Case& c : cases) {
        ExtDataColumn& column = f.column(QString::fromLatin1(c.column));
        if (!column.filterController) column.filterController = std::make_shared<ExtFilterTextController>();
        column.filterController->setText(QString::fromLatin1(c.filter));
        EXPECT_EQ(f.panel->cellBuilder().filterIncludeColumn(column, *ExtDataRow::of(f.named("Mine"))), c.minePasses)
            << c.column << " '" << c.filter << "'";
        // Clearing after each case keeps one column's filter from affecting the next case.
        column.filterController->setText(QString());
    }
    // Through the table: only the one with the categories in that order shows.
    f.column("CATEGORIES").filterController->setText(QStringLiteral("technical volatility"));
    // Other's categories join in its own order as volatility then technical, which does not
    // contain this filter.
    f.panel->table()->filterTextChanged();
    EXPECT_TRUE(f.shownNames().contains("Mine"));
    EXPECT_FALSE(f.shownNames().contains("Other"));
}

TEST(IndicatorsPanel, ABuiltInIsNotDeleted) {
    IndicatorViewsFixture f;
    f.showPanel();
    const IndicatorPtr sma = f.named(kSma);
    // Deleting a built-in shows a refusal answered with Ok, and the catalogue keeps the same
    // indicator object.
    auto deleting = test::startTask(f.panel->cellBuilder().onDeleteIndicator(sma));
    ExtendedDialog* dialog = f.window.openDialog();
    ASSERT_TRUE(dialog);
    QStringList texts;
    for (TextView* view : dialog->findChildren<TextView*>()) texts.append(view->text());
    EXPECT_EQ(dialog->options().title.value_or(LocalizedText()).resolve(dialog), "Cannot delete");
    EXPECT_TRUE(texts.contains("You cannot delete this indicator, you're not the owner.")) << texts.join('|').toStdString();
    test::answer(f, "Ok");
    ASSERT_TRUE(test::pumpUntil([&] { return deleting->done; }));
    EXPECT_EQ(f.named(kSma), sma);
}

TEST(IndicatorsPanel, DeletingAUserIndicatorTakesItOffTheCurrentChartOnlyAfterTheYes) {
    IndicatorViewsFixture f;
    const IndicatorPtr mine = f.addUserScript(QStringLiteral("user-1"), QStringLiteral("Mine"));
    f.place(0, mine);
    f.place(1, mine);
    f.showPanel();
    // The saved script is in local storage before deletion, so its absence afterwards shows the
    // deletion reached storage.
    ASSERT_TRUE(f.local.findObjects().contains("user-1"));

    auto declined = test::startTask(f.panel->cellBuilder().onDeleteIndicator(mine));
    // Declining leaves the context, the catalogue entry and storage as they were.
    test::answer(f, "No");
    ASSERT_TRUE(test::pumpUntil([&] { return declined->done; }));
    EXPECT_TRUE(f.contextOn(0, *mine));
    EXPECT_EQ(f.named("Mine"), mine);

    auto deleting = test::startTask(f.panel->cellBuilder().onDeleteIndicator(mine));
    test::answer(f, "Yes");
    ASSERT_TRUE(test::pumpUntil([&] { return deleting->done; }));
    deleting->get();
    // After Yes the script leaves the current chart, the catalogue, storage and the table, while
    // chart 1's context stays.
    EXPECT_FALSE(f.contextOn(0, *mine));
    EXPECT_TRUE(f.contextOn(1, *mine)) << "other charts keep theirs";
    EXPECT_FALSE(f.named("Mine"));
    EXPECT_FALSE(f.local.findObjects().contains("user-1"));
    EXPECT_FALSE(f.shownNames().contains("Mine"));
}

TEST(IndicatorsPanel, IsTheTargetOfTheToursLastStepAndTheIndicatorsDockingItem) {
    IndicatorViewsFixture f;
    f.showPanel();
    auto* target = f.panel->findChild<Showcase*>();
    ASSERT_TRUE(target);
    // The panel wraps its table in a showcase keyed to the tour's indicators step, with its
    // tooltip placed above.
    EXPECT_EQ(target->key(), f.tour.keyOf(FeaturesTourServiceStep::indicators));
    EXPECT_EQ(target->options().tooltipPosition, TooltipPosition::top);
    EXPECT_TRUE(target->isAncestorOf(f.panel->table()));

    std::unique_ptr<QWidget> item(buildIndicatorsDockingItem(QStringLiteral("indicators"), f.services));
    EXPECT_TRUE(dynamic_cast<IndicatorsPanel*>(item.get()));
    // The builder returns a panel only for the indicators id; another id gives null.
    EXPECT_EQ(buildIndicatorsDockingItem(QStringLiteral("watch_list"), f.services), nullptr);
}

// The panel for review, in both looks and in French.
TEST(IndicatorsPanelScreenshot, DarkLightAndFrench) {
    struct Look {
        bool dark;
        const AppLocalizations& texts;
        const char* file;
    };
    for (const Look& look : {Look{true, AppLocalizations::english(), "indicators_panel_dark.png"},
                             Look{false, AppLocalizations::english(), "indicators_panel_light.png"},
                             Look{true, AppLocalizations::french(), "indicators_panel_dark_fr.png"}}) {
        // RSI and the script are placed on the current chart and SMA is made a favourite, so the
        // image shows placed, favourite and plain rows together.
        IndicatorViewsFixture f(look.dark, look.texts, QSize(1000, 420));
        f.addUserScript(QStringLiteral("user-1"), QStringLiteral("My trend"), {"technical", "volatility"});
        f.place(0, f.named(kRsi));
        f.place(0, f.named("My trend"));
        f.section->indicatorFavoritesContext.favoritesIndicators.push_back(f.named(kSma)->key);
        f.showPanel();
        // Switching favorites twice turns the filter on and back off, leaving the whole catalogue
        // shown.
        f.panel->switchFavorites();
        f.panel->switchFavorites();
        QApplication::processEvents();
        EXPECT_TRUE(f.window.root()->grab().save(test::screenshotFolder() + '/' + look.file));
    }
}

}  // namespace
}  // namespace zt
