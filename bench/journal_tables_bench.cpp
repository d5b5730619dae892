// The journal entries table over 100,000 spots, sorted by P&L (median of 5 sorts) and scrolled
// 50 pages, against a QTableView over a QSortFilterProxyModel on the same rows; and the
// squarified treemap layout of 5,000 tickers against npm d3-hierarchy under Node, timed inside
// Node. Each side runs in a process of its own (this program started again with --side=...);
// the parent prints the times and the ratios (ours over the peer's).
#include "core/formatters/DurationFormatter.h"
#include "core/formatters/Formatter.h"
#include "presentation/gadgets/AnalysisSpotCellBuilder.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/treemap/TreemapLayout.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace zt;

namespace {

// Run without a side argument, starts this same program three times with --side=ours, --side=qt
// and --side=layout under the offscreen platform, then Node with the d3 script, reads each child's
// RESULT line or JSON and prints the times and ours-over-peer ratios. The two table sides build
// identical spots from a fixed seed and time the fill with first paint, the median of alternating
// P&L sorts, and scrolling page by page with a forced repaint each time. The layout side runs
// untimed warm-ups, then averages the timed runs; the same ticker count and run count go to Node.
constexpr int spotCount = 100'000;
constexpr int pages = 50;
constexpr int sortRuns = 5;
constexpr int tickerCount = 5'000;
constexpr int layoutRuns = 50;

template <typename F>
double timeMs(F&& action) {
    // steady_clock is monotonic, so clock adjustments cannot skew a measure.
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Taken by value so the caller's order is kept; with five runs index 2 is the third smallest, and
// an even count takes the upper middle. The vector must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

OrderPtr benchOrder(const QString& symbol, OrderSide side, qint64 timeMs, double qty, double price) {
    OrderData data;
    data.ticker.brokerId = QStringLiteral("bench");
    data.ticker.symbol = symbol;
    data.side = side;
    data.status = OrderStatus::filled;
    // Quantity and price are rounded to 3 and 2 decimals as text before parsing, e.g. 3.14159
    // becomes "3.142".
    data.filledBaseQty = BigFloat::parse(QString::number(qty, 'f', 3).toStdString());
    data.filledAvgPrice = BigFloat::parse(QString::number(price, 'f', 2).toStdString());
    data.createdTime = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC);
    data.updatedTime = data.createdTime;
    return std::make_shared<const Order>(std::move(data));
}

// The same spots on both sides: nine in ten trades, the rest fees, deposits and dividends.
std::vector<AnalysisSpot> makeSpots() {
    // A fixed seed and the same order of draws give both child processes the same spots.
    std::mt19937 random(61);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<AnalysisSpot> spots;
    spots.reserve(spotCount);
    for (int i = 0; i < spotCount; ++i) {
        AnalysisSpot spot;
        spot.index = i + 1;
        // One spot per minute, 60,000 ms apart, rising with the index.
        const qint64 time = 1'600'000'000'000 + static_cast<qint64>(i) * 60'000;
        spot.time = QDateTime::fromMSecsSinceEpoch(time, Qt::UTC);
        // Kinds 0 to 8 are trades; kind 9 is a fee only when i is a multiple of 3, otherwise a
        // deposit or dividend, so about 3 in 100 are fees and 7 in 100 transfers.
        const int kind = static_cast<int>(random() % 10);
        if (kind < 9) {
            spot.type = AnalysisSpotType::trade;
            // Symbols run over 400 values, T0USDT to T399USDT.
            const QString symbol = QStringLiteral("T%1USDT").arg(random() % 400);
            const OrderSide side = random() % 2 ? OrderSide::buy : OrderSide::sell;
            const double price = 1 + unit(random) * 1000;
            // The entry order is 3,600,000 ms before the spot and the exit order at it, on the
            // opposite side, at 0.9 to 1.1 times the entry price.
            spot.orders = {benchOrder(symbol, side, time - 3'600'000, 1 + unit(random) * 10, price),
                           benchOrder(symbol, side == OrderSide::buy ? OrderSide::sell : OrderSide::buy, time,
                                      1 + unit(random) * 10, price * (0.9 + unit(random) * 0.2))};
            // Rounded to cents over [-450, 550), so wins outnumber losses; u = 0.5 gives 5000 /
            // 100 = 50.00.
            spot.PnL = std::round((unit(random) - 0.45) * 100000) / 100;
        } else if (kind == 9 && i % 3 == 0) {
            spot.type = AnalysisSpotType::feeOrCommission;
            spot.feeOrCommission = std::round(unit(random) * 1000) / 100;
            spot.notes = QStringLiteral("maker fee");
        } else {
            // Odd indexes are deposits and even ones dividends; both amount fields hold the same
            // value, so either type has an amount.
            spot.type = i % 2 ? AnalysisSpotType::deposit : AnalysisSpotType::dividend;
            spot.transferAmount = std::round(unit(random) * 100000) / 100;
            spot.dividend = spot.transferAmount;
        }
        spots.push_back(std::move(spot));
    }
    return spots;
}

struct TableFigures {
    // All in milliseconds; sort holds the median of the sort runs.
    double fill = 0, sort = 0, scroll = 0;
};

TableFigures runOurs() {
    // The theme is built before any widget is created.
    ThemeBuilder::setDarkTheme(true);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    ThemeScope scope(ThemeBuilder::root(), &AppLocalizations::english());
    auto summary = std::make_shared<AnalysisSummary>();
    summary->currency.symbol = QStringLiteral("$");
    auto controller = std::make_shared<ExtendedDataTableController>(QStringLiteral("DATE"), false,
                                                                    &AnalysisSpotCellBuilder::compare);
    controller->setSortKeyBuilder(&AnalysisSpotCellBuilder::sortKey);
    controller->setColumns(AnalysisSpotCellBuilder::columns());
    // Each row is keyed by its spot index as text.
    auto* table = new ExtendedDataTable(std::make_shared<AnalysisSpotCellBuilder>(QStringLiteral("$")), controller,
                                        [](const ExtDataRow& r) { return QString::number(r.as<AnalysisSpotRow>().spot().index); });
    scope.setContent(table);
    scope.resize(1200, 600);
    scope.show();
    // Lets the first show and layout finish before anything is timed.
    QApplication::processEvents();
    ExtRowListView* list = table->rowList();

    TableFigures f;
    std::vector<AnalysisSpot> spots = makeSpots();
    f.fill = timeMs([&] {
        // The spots are moved into the rows, leaving the local vector empty.
        controller->setRows(AnalysisSpotRows::rowsOf(std::move(spots)));
        QApplication::processEvents();
        // A forced repaint makes the timing include the first paint, not only the model update.
        list->repaint();
    });
    std::vector<double> sorts;
    for (int run = 0; run < sortRuns; ++run) {
        sorts.push_back(timeMs([&] {
            controller->setSortColumnId(QStringLiteral("PNL"));
            // Direction alternates, ascending on even runs, so each run after the first reverses
            // the previous order.
            controller->setAscending(run % 2 == 0);
            controller->update();
            QApplication::processEvents();
            list->repaint();
        }));
    }
    f.sort = median(sorts);
    f.scroll = timeMs([&] {
        for (int page = 0; page < pages; ++page) {
            // Scrolls one viewport height per step; repaint paints now instead of waiting for the
            // event loop.
            list->scrollBy(list->height());
            list->repaint();
        }
    });
    return f;
}

// The texts and sort values of the Qt side: the same columns and keys as the entries table.
QVariant qtSpotData(const AnalysisSpot& s, int column, int role, const QString& currency) {
    const bool trade = s.type == AnalysisSpotType::trade;
    // Sort keys exist only for time (column 1) and P&L (column 5); non-trades get +infinity, so
    // they come last ascending and first descending.
    if (role == Qt::UserRole) {
        switch (column) {
        case 1: return s.time.toMSecsSinceEpoch();
        case 5: return trade ? s.PnL : std::numeric_limits<double>::infinity();
        default: return {};
        }
    }
    // Any other role gets an empty value.
    if (role != Qt::DisplayRole) return {};
    Formatter::PriceOptions money;
    money.removeLeadingZero = true;
    money.symbol = currency;
    switch (column) {
    case 0: return QString::fromStdString(enumName(s.type));
    case 1: return Formatter::formatDateTime(s.time);
    case 2: return trade ? s.symbol() : QString();
    case 3: return trade ? (s.PnL >= 0 ? QStringLiteral("WIN") : QStringLiteral("LOSS")) : QString();
    // Transfers show their amount; trades leave this cell empty.
    case 4: return trade ? QString() : Formatter::formatPrice(s.transferAmount, money);
    case 5: return trade ? Formatter::formatPrice(s.PnL, money) : QString();
    case 6: return trade ? (s.side() == OrderSide::buy ? QStringLiteral("Buy") : QStringLiteral("Sell")) : QString();
    case 7: return trade ? Formatter::formatQuantity(s.quantity().toDouble()) : QString();
    case 8: return trade ? Formatter::formatPrice(s.entryPrice().toDouble()) : QString();
    case 9: return trade ? Formatter::formatPrice(s.exitPrice().toDouble()) : QString();
    case 10: return trade ? Formatter::formatPrice(s.entryPriceTotal().toDouble()) : QString();
    case 11: return trade ? Formatter::formatPrice(s.exitPriceTotal().toDouble()) : QString();
    case 12: return trade ? DurationFormatter::durationText(s.holdMs()) : QString();
    // Column 13 and any higher index show the notes.
    default: return s.notes;
    }
}

TableFigures runQt() {
    std::vector<TableColumn<AnalysisSpot>> columns;
    const auto ours = AnalysisSpotCellBuilder::columns();
    // Fourteen columns take their ids from the entries table's own column list, each reading
    // through qtSpotData with its index.
    for (int c = 0; c < 14; ++c)
        columns.push_back({ours[static_cast<std::size_t>(c)]->id, ours[static_cast<std::size_t>(c)]->id,
                           [c](const AnalysisSpot& s, int role) { return qtSpotData(s, c, role, QStringLiteral("$")); }});
    ListTableModel<AnalysisSpot> model(columns);
    QSortFilterProxyModel proxy;
    // The proxy sorts on the UserRole keys, not on the displayed text.
    proxy.setSortRole(Qt::UserRole);
    proxy.setSourceModel(&model);
    QTableView view;
    // Fixed 26-pixel rows spare the view from measuring each row.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(26);
    for (int c = 0; c < 14; ++c) view.setColumnWidth(c, static_cast<int>(ours[static_cast<std::size_t>(c)]->width));
    view.setModel(&proxy);
    view.resize(1200, 600);
    view.show();
    QApplication::processEvents();

    TableFigures f;
    std::vector<AnalysisSpot> spots = makeSpots();
    f.fill = timeMs([&] {
        model.setItems(std::move(spots));
        // The fill also includes an initial sort by time descending.
        proxy.sort(1, Qt::DescendingOrder);
        QApplication::processEvents();
        view.viewport()->repaint();
    });
    std::vector<double> sorts;
    for (int run = 0; run < sortRuns; ++run) {
        sorts.push_back(timeMs([&] {
            // Alternates like our side: ascending on even runs.
            proxy.sort(5, run % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
            QApplication::processEvents();
            view.viewport()->repaint();
        }));
    }
    f.sort = median(sorts);
    QScrollBar* bar = view.verticalScrollBar();
    f.scroll = timeMs([&] {
        for (int page = 0; page < pages; ++page) {
            // One page step per iteration, then a forced repaint.
            bar->setValue(bar->value() + bar->pageStep());
            view.viewport()->repaint();
        }
    });
    return f;
}

std::vector<double> tickerValues() {
    // The same generator as the Node side: a Park-Miller sequence from 7.
    std::vector<double> values;
    // A 64-bit seed keeps seed * 16807 from overflowing before the modulo; from 7 the first value
    // is 117649, giving 1 + 117649 / 2147483647 * 1000, about 1.0548.
    std::uint64_t seed = 7;
    for (int i = 0; i < tickerCount; ++i) {
        seed = seed * 16807 % 2147483647;
        values.push_back(1 + static_cast<double>(seed) / 2147483647 * 1000);
    }
    return values;
}

double runLayout() {
    const std::vector<double> values = tickerValues();
    // Five untimed warm-up layouts; their results are discarded.
    for (int i = 0; i < 5; ++i) squarifiedTreemapLayout(values, {1200, 800});
    std::vector<double> runs;
    for (int i = 0; i < layoutRuns; ++i) runs.push_back(timeMs([&] { squarifiedTreemapLayout(values, {1200, 800}); }));
    double sum = 0;
    for (double r : runs) sum += r;
    // A mean, not a median as for the table sorts.
    return sum / layoutRuns;
}

QByteArray runChild(const QString& program, const QStringList& arguments) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the widget children run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The child's stderr goes straight to ours; only stdout is captured.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    // Waits at most 900,000 ms; failure returns an empty array, which parseTable rejects.
    if (!child.waitForFinished(900'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(arguments.join(' ')));
        return {};
    }
    return child.readAllStandardOutput();
}

bool parseTable(const QByteArray& output, TableFigures& out) {
    for (const QByteArray& line : output.split('\n')) {
        // Only the first line starting with "RESULT " is read; 7 is that prefix's length.
        if (!line.startsWith("RESULT ")) continue;
        const QList<QByteArray> v = line.mid(7).split(' ');
        if (v.size() < 3) return false;
        // Three fields are needed; text that is not a number reads as 0.
        out = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble()};
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--side=ours" || arg == "--side=qt") {
            // Only the table sides create a widget application; the layout side needs none.
            QApplication app(argc, argv);
            const TableFigures f = arg == "--side=ours" ? runOurs() : runQt();
            std::printf("RESULT %.3f %.3f %.3f\n", f.fill, f.sort, f.scroll);
            return 0;
        }
        if (arg == "--side=layout") {
            std::printf("RESULT %.4f\n", runLayout());
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    TableFigures ours, qt;
    if (!parseTable(runChild(self, {QStringLiteral("--side=ours")}), ours)) return 1;
    if (!parseTable(runChild(self, {QStringLiteral("--side=qt")}), qt)) return 1;
    const QByteArray layoutOut = runChild(self, {QStringLiteral("--side=layout")});
    // There is no failure check here: empty output finds no prefix, mid(6) is empty and the time
    // reads as 0.
    const double oursLayout = layoutOut.mid(layoutOut.indexOf("RESULT ") + 7).trimmed().toDouble();
    const QByteArray nodeOut =
        runChild(QStringLiteral("node"), {QStringLiteral(ZT_SOURCE_DIR "/tests/tools/treemap_oracle.js"),
                                          QStringLiteral(ZT_NPM_DIR), QStringLiteral("bench"),
                                          QString::number(tickerCount), QString::number(layoutRuns)});
    // A missing msPerLayout reads as 0, which makes the printed ratio 0.
    const double d3Layout = QJsonDocument::fromJson(nodeOut).object().value(QStringLiteral("msPerLayout")).toDouble();

    std::printf("entries table: %d spots, 14 columns, %d pages scrolled, sort by P&L: median of %d\n", spotCount, pages,
                sortRuns);
    std::printf("%-24s %12s %12s %8s  %s\n", "", "ours (ms)", "peer (ms)", "ratio", "target");
    auto line = [](const char* name, double a, double b, const char* target) {
        // The ratio is ours over the peer, printed as 0 when the peer time is not positive.
        std::printf("%-24s %12.2f %12.2f %7.2fx  %s\n", name, a, b, b > 0 ? a / b : 0.0, target);
    };
    line("fill and first paint", ours.fill, qt.fill, "-");
    line("sort by P&L", ours.sort, qt.sort, "<= 1.0x (Qt)");
    line("scroll 50 pages", ours.scroll, qt.scroll, "<= 1.0x (Qt)");
    // Sort and scroll are summed on each side before the ratio is taken.
    line("sort + scroll", ours.sort + ours.scroll, qt.sort + qt.scroll, "<= 1.0x (Qt)");
    std::printf("treemap layout: %d tickers, mean of %d runs; d3-hierarchy timed inside Node\n", tickerCount, layoutRuns);
    line("squarified layout", oursLayout, d3Layout, "<= 0.5x (d3)");
    return 0;
}
