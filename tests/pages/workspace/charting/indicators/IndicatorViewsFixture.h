/*
 * Shared setup for the indicator view tests: a real indicators service over a temporary folder,
 * one charting view holding two charts, a dialog window, and the services bundle the panels read.
 * Tests place indicators on charts and show the panel. They then query it through helpers that
 * read the table's shown rows, build cells as the table builds them, or find columns by id. The
 * panel helpers need showPanel to have run first, since until then panel is null.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "models/addin/dynamic/PropertyValues.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/IndicatorContext.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/charting/indicators/IndicatorCellBuilder.h"
#include "pages/workspace/charting/indicators/IndicatorsPanel.h"
#include "presentation/widgets/datatable/ExtFilterTextController.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/datatable/ExtendedListRow.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "services/indicators/IndicatorsService.h"
#include "services/local_storage/LocalStorageService.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace zt::test {

// A user's script declaring a length and a colour.
inline IndicatorPtr userScript(const QString& key, const QString& name, QStringList categories = {}) {
    // The code declares Length with default 14 in the range 1 to 200, and Colour with a fixed
    // colour.
    auto indicator = std::make_shared<Indicator>();
    indicator->key = key;
    indicator->name = name;
    indicator->author = QStringLiteral("me");
    indicator->categories = std::move(categories);
    indicator->code = QStringLiteral("const n = Property.int(\"Length\", 14, {min: 1, max: 200});\n"
                                     "const c = Property.color(\"Colour\", {color: rgb(33, 150, 243)});\n");
    return indicator;
}

// The indicators service over a temporary home, a charting section with one view of two charts
// (the first shown), a root window for the dialogs and the views' services.
struct IndicatorViewsFixture {
    explicit IndicatorViewsFixture(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                                   QSize size = QSize(1000, 620))
        : window(dark, texts, size) {
        // The service's initialization is asynchronous, so the constructor pumps events until it
        // finishes and every test starts with the catalogue loaded.
        auto started = startTask(indicators.initialize());
        EXPECT_TRUE(pumpUntil([&] { return started->done; }));
        view = std::make_shared<ChartingView>();
        view->appendChartingContext(ChartingContext::createWithPricePane());
        view->appendChartingContext(ChartingContext::createWithPricePane());
        // The view holds two price-pane charts and becomes the section's current view, so its
        // first chart is the one the panel and dialogs act on.
        section->chartingViews.push_back(view);
        section->setCurrentChartingViewId(view->id());
        services.indicators = &indicators;
        // The lambda holds its own copy of the section pointer, so the services keep the section
        // alive and return that same section on every call.
        services.chartingSection = [section = section] { return section; };
        services.host = &window.host;
        services.tour = &tour;
    }

    // Indexes the current view's charts; the constructor builds only 0 and 1.
    ChartingContextPtr chart(int index) const { return view->chartingContexts().at(size_t(index)); }
    // Linear search of the loaded catalogue by display name: the first match wins and an unknown
    // name gives null.
    IndicatorPtr named(const QString& name) const {
        for (const IndicatorPtr& indicator : indicators.indicators())
            if (indicator->name == name) return indicator;
        return nullptr;
    }
    IndicatorPtr addUserScript(const QString& key, const QString& name, QStringList categories = {}) {
        IndicatorPtr indicator = userScript(key, name, std::move(categories));
        indicators.saveIndicator(indicator);
        return indicator;
    }
    // Null when the indicator is not placed on that chart, which the tests read as being off the
    // chart.
    IndicatorContextPtr contextOn(int chartIndex, const Indicator& indicator) const {
        return indicators.getContext(*chart(chartIndex), indicator);
    }
    // Places a fresh context carrying only the indicator's identity and no property values;
    // needOwnSpace is passed on with it.
    void place(int chartIndex, const IndicatorPtr& indicator) {
        indicators.addContext(*chart(chartIndex),
                              std::make_shared<IndicatorContext>(indicator->key, indicator->author, indicator->name,
                                                                 indicator->version),
                              indicator->needOwnSpace);
    }

    // Builds a panel over the fixture's services, sets it as the window's content, and lets
    // pending events run so its rows exist before tests read them.
    IndicatorsPanel* showPanel() {
        panel = new IndicatorsPanel(services);
        window.window.scope->setContent(panel);
        QApplication::processEvents();
        return panel;
    }
    // The indicators of the rows shown, in order.
    std::vector<IndicatorPtr> shownRows() const {
        // Pending events run first so a filter or switch changed just before is reflected in the
        // rows read.
        QApplication::processEvents();
        std::vector<IndicatorPtr> rows;
        for (const ExtDataRowPtr& row : panel->table()->displayedRows().items()) rows.push_back(row->as<IndicatorPtr>());
        return rows;
    }
    QStringList shownNames() const {
        QStringList names;
        for (const IndicatorPtr& indicator : shownRows()) names.append(indicator->name);
        return names;
    }
    // The cell of a column for the indicator, built as the table builds it.
    ExtCellPtr cellOf(const IndicatorPtr& indicator, const QString& column) const {
        for (const ExtDataColumnPtr& c : panel->controller().columns())
            if (c->id == column)
                return panel->cellBuilder().build(panel->table(), *c, *ExtDataRow::of(indicator), false, Qt::white);
        return nullptr;
    }
    IconData iconOf(const IndicatorPtr& indicator, const QString& column) const {
        ExtCellPtr cell = cellOf(indicator, column);
        auto* button = dynamic_cast<IndicatorButtonCell*>(cell.get());
        // A missing cell or one that is not a button cell gives a default IconData, so a
        // comparison fails instead of dereferencing null.
        return button ? button->icon() : IconData{};
    }
    ExtDataColumn& column(const QString& id) const {
        for (const ExtDataColumnPtr& c : panel->controller().columns())
            if (c->id == id) return *c;
        throw std::logic_error("no such column");
    }

    // Members are built in declaration order: local needs home's path and indicators needs local,
    // so these three must stay in this order.
    TempSupportFolder home;
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path()), std::make_shared<FakeClock>()};
    IndicatorsService indicators{IndicatorsService::Dependencies{local, {}}};
    std::shared_ptr<ChartingSectionContext> section = std::make_shared<ChartingSectionContext>();
    ChartingViewPtr view;
    DialogWindow window;
    FeaturesTourService tour;
    IndicatorViewsServices services;
    // Null until showPanel runs.
    IndicatorsPanel* panel = nullptr;
};

// Answers the dialog open over the root with the button showing the text.
inline void answer(const IndicatorViewsFixture& f, const QString& button) {
    // A failed ASSERT here returns from this function only; the calling test is marked failed but
    // goes on.
    ExtendedDialog* dialog = f.window.openDialog();
    ASSERT_TRUE(dialog);
    ClickableItem* item = buttonWithText(dialog, button);
    ASSERT_TRUE(item) << button.toStdString();
    click(item);
    pumpUntil([&] { return dialog->isClosed(); });
}

}  // namespace zt::test
