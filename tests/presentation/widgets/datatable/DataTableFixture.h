/*
 * Shared fixture for the extended data table tests, built on rows that wrap a Quote value.
 * QuoteCellBuilder renders and filters cells per column while counting its calls, compareQuotes
 * orders rows by column, and quoteColumns gives five columns with optional text filters.
 * TesterFailures captures warnings that contain "FAIL" for as long as it lives. TableHarness
 * builds a controller and a table inside a themed, shown window, records every row callback, and
 * offers helpers to read the row order and find points on rows. settle gives posted events four
 * rounds to run before the tests assert.
 */
#pragma once

#include "presentation/PresentationFakes.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/datatable/ExtDataTableHeader.h"
#include "presentation/widgets/datatable/ExtFilterTextController.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"

#include <QCoreApplication>
#include <QtMessageHandler>
#include <QStringList>

namespace zt::test {

// The object behind a fixture row.
struct Quote {
    QString symbol;
    QString name;
    double price = 0;
};

// An empty name becomes the symbol plus " name", so quote("A") is named "A name".
inline ExtDataRowPtr quote(const QString& symbol, const QString& name = {}, double price = 0) {
    return ExtDataRow::of(Quote{symbol, name.isEmpty() ? symbol + " name" : name, price});
}

inline std::vector<ExtDataRowPtr> quotes(const QStringList& symbols) {
    std::vector<ExtDataRowPtr> rows;
    double price = 1;
    // Prices count up from 1 in the order given, so {"A", "B", "C"} gives A=1, B=2, C=3.
    for (const QString& s : symbols) rows.push_back(quote(s, {}, price++));
    return rows;
}

// Text cells for SYMBOL, NAME and PRICE, a filler for EXPAND, an icon button for ACTION.
// Text columns match their filter text as a case-insensitive part of the value, trimmed.
class QuoteCellBuilder : public ExtCellBuilder {
public:
    // Counts cell builds, so tests can check when the table rebuilds cells.
    int buildCalls = 0;
    int columnFilterCalls = 0;
    // When set, filterIncludeRow rejects every row.
    bool hideEverything = false;
    int actionTaps = 0;
    // The filter text seen by the most recent column-filter call.
    QString lastFilterText;

    // The colour argument goes into both the text style and the icon. A column id not handled here
    // gets a null cell.
    ExtCellPtr build(const QWidget*, const ExtDataColumn& column, const ExtDataRow& row, bool, const QColor& color) override {
        ++buildCalls;
        const Quote& q = row.as<Quote>();
        const TextStyle style = ThemeManager::defaultTextStyle().withColor(Color::fromQColor(color));
        if (column.id == "SYMBOL") return std::make_unique<ExtTextCell>(q.symbol, style);
        if (column.id == "NAME") return std::make_unique<ExtTextCell>(q.name, style);
        if (column.id == "PRICE")
            return std::make_unique<ExtTextCell>(QString::number(q.price, 'f', 2), style, Qt::AlignRight | Qt::AlignVCenter);
        if (column.id == "EXPAND") return std::make_unique<ExtFillerCell>();
        if (column.id == "ACTION")
            return std::make_unique<ExtIconCell>(Icons::close, color, 16, [this] { ++actionTaps; });
        return nullptr;
    }

    bool filterIncludeColumn(const ExtDataColumn& column, const ExtDataRow& row) override {
        ++columnFilterCalls;
        lastFilterText = column.filterText();
        const Quote& q = row.as<Quote>();
        // Any column other than SYMBOL is matched against the name.
        const QString value = column.id == "SYMBOL" ? q.symbol : q.name;
        // The filter is trimmed before matching, so " ab " matches "xAbc". A filter that is blank
        // after trimming matches every value, because contains("") is true.
        return value.contains(column.filterText().trimmed(), Qt::CaseInsensitive);
    }

    bool filterIncludeRow(const ExtDataRow&) override { return !hideEverything; }
};

// The direction flag is ignored, so the comparison is always ascending. Unknown columns compare
// equal.
inline int compareQuotes(bool, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b) {
    const Quote& x = a.as<Quote>();
    const Quote& y = b.as<Quote>();
    if (column.id == "SYMBOL") return QString::compare(x.symbol, y.symbol);
    if (column.id == "NAME") return QString::compare(x.name, y.name);
    // A NaN price fails both tests and so compares equal to any price.
    if (column.id == "PRICE") return x.price < y.price ? -1 : (x.price > y.price ? 1 : 0);
    return 0;
}

inline std::vector<ExtDataColumnPtr> quoteColumns(bool withFilters = false) {
    // Even with filters on, only SYMBOL and NAME get the text filter.
    const auto filter = withFilters ? ExtDataFilterType::text : ExtDataFilterType::none;
    return {ExtDataColumn::make("SYMBOL", "Symbol", 90, true, filter),
            ExtDataColumn::make("NAME", "Name", 120, true, filter),
            ExtDataColumn::make("PRICE", "Price", 70, true),
            ExtDataColumn::make("EXPAND", "", -1),
            ExtDataColumn::make("ACTION", "", -1)};
}

// Collects the model tester's complaints (it reports them as warnings starting with "FAIL").
struct TesterFailures {
    // Static because the handler below is a capture-less function and cannot reach an instance.
    // Each constructor clears the list.
    static inline QStringList messages;
    QtMessageHandler previous;
    TesterFailures() {
        messages.clear();
        // Messages without "FAIL" are dropped rather than passed on to the previous handler.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(QLatin1String("FAIL"))) messages << text;
        });
    }
    // Puts back whatever handler was installed before this object.
    ~TesterFailures() { qInstallMessageHandler(previous); }
};

inline void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// A shown table of quotes in a themed window, with its callbacks recorded.
struct TableHarness {
    ScopedWindow window;
    // Shared with the table, so tests can read the builder's counters after interacting with the
    // table.
    std::shared_ptr<QuoteCellBuilder> builder = std::make_shared<QuoteCellBuilder>();
    std::shared_ptr<ExtendedDataTableController> controller;
    ExtendedDataTable* table = nullptr;
    std::vector<std::pair<int, int>> reorders;
    std::vector<std::pair<int, QString>> selections;
    std::vector<std::pair<int, QString>> doubleTaps;
    QStringList hovers, leaves;

    // Without the comparator the controller is built with no comparator. The defaults are the dark
    // theme and English texts.
    explicit TableHarness(bool withComparator, std::vector<ExtDataColumnPtr> columns = quoteColumns(),
                          std::vector<ExtDataRowPtr> rows = {}, ExtendedDataTableOptions options = {},
                          bool dark = true, const AppLocalizations& texts = AppLocalizations::english())
        : window(dark, texts) {
        controller = withComparator ? std::make_shared<ExtendedDataTableController>("SYMBOL", true, compareQuotes)
                                    : std::make_shared<ExtendedDataTableController>("SYMBOL", true);
        controller->setColumns(std::move(columns));
        controller->setRows(std::move(rows));
        // These callbacks replace any that the caller put into options.
        options.onReorder = [this](int from, int to) { reorders.emplace_back(from, to); };
        options.onRowSelected = [this](int i, const ExtDataRowPtr& r) { selections.emplace_back(i, r->as<Quote>().symbol); };
        options.onRowDoubleTap = [this](int i, const ExtDataRowPtr& r) { doubleTaps.emplace_back(i, r->as<Quote>().symbol); };
        options.onMouseHoverRow = [this](const ExtDataRowPtr& r) { hovers << r->as<Quote>().symbol; };
        options.onMouseLeaveRow = [this](const ExtDataRowPtr& r) { leaves << r->as<Quote>().symbol; };
        // The third argument gives each row the text "Bench_" plus its symbol.
        table = new ExtendedDataTable(builder, controller,
                                      [](const ExtDataRow& r) { return QStringLiteral("Bench_") + r.as<Quote>().symbol; },
                                      std::move(options));
        auto* panel = new PanelTheme(PanelThemeLevel::level1, table);  // the panel a table stands in
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
        window.scope->resize(520, 320);
        window.show();
        // With no tap delay, taps register without the tests having to wait.
        list()->setTapDelayMs(0);
        settle();
    }

    ExtRowListView* list() const { return table->rowList(); }
    ExtDataTableHeader* header() const { return table->header(); }

    // The rows the table displays, which can differ from the controller's rows below when filters
    // apply.
    QStringList shown() const {
        QStringList out;
        for (const auto& row : table->displayedRows().items()) out << row->as<Quote>().symbol;
        return out;
    }
    QStringList rows() const {
        QStringList out;
        for (const auto& row : controller->rows()) out << row->as<Quote>().symbol;
        return out;
    }
    QStringList columnIds() const {
        QStringList out;
        for (const auto& c : controller->columns()) out << c->id;
        return out;
    }
    // The centre of the row box at that position in the list.
    QPoint rowCenter(int position) const { return list()->boxRect(position).center().toPoint(); }
    // A point on the drag handle of the row at the position.
    QPoint handlePoint(int position) const {
        const QRectF box = list()->boxRect(position);
        // The point sits 8 pixels past the row box's padding from its left edge, at its vertical
        // centre.
        return QPointF(box.left() + ExtendedListRow::boxPadding + 8, box.center().y()).toPoint();
    }
};

}  // namespace zt::test
