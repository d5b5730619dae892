// Fills 100,000 rows of 6 columns, sorts them by a text and by a number column, shows the
// table offscreen and scrolls 50 pages, through our ExtendedDataTable and through a QTableView
// over a QSortFilterProxyModel on the same data. Each side runs in a process of its own (this
// program started again with --side=ours or --side=qt); the parent prints both sides' times,
// the ratios (ours over Qt's) and the peak memory of both.
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

using namespace zt;

namespace {

// Both sides share these sizes, so their times compare directly; the 130-pixel columns and the 900
// by 600 window match on both sides.
constexpr int rowCount = 100'000;
constexpr int pages = 50;
constexpr int sortRuns = 5;
constexpr int width = 900;
constexpr int height = 600;

// Fields are in the order of ids: symbol, name, price, change, volume, time.
struct BenchRow {
    QString symbol;
    QString name;
    double price = 0;
    double change = 0;
    double volume = 0;
    qint64 time = 0;
};

// The same rows on both sides: a fixed seed.
std::vector<BenchRow> makeRows() {
    // Every row draws its values in a fixed order, so adding or reordering a draw changes every
    // row after it, on both sides alike.
    std::mt19937 random(20240615);
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::uniform_real_distribution<double> unit(0, 1);
    static const char* words[] = {"Alpha", "Beta", "Gamma", "Delta", "Omega", "Sigma", "Kappa", "Zeta"};
    std::vector<BenchRow> rows(rowCount);
    for (auto& row : rows) {
        for (int i = 0; i < 6; ++i) row.symbol += QChar(letter(random));
        // Two independent draws from the eight words, so a name may repeat a word, as in "Beta
        // Beta Coin".
        row.name = QString("%1 %2 Coin").arg(words[random() % 8], words[random() % 8]);
        // A price from 0 to 10,000 with two decimals: unit * 1e6 is rounded to a whole number,
        // then divided by 100.
        row.price = std::round(unit(random) * 1e6) / 100;
        // A change from -10 to +10 with two decimals.
        row.change = std::round((unit(random) - 0.5) * 2000) / 100;
        row.volume = std::round(unit(random) * 1e9);
        // Milliseconds from 1.7e12 onward, spread over up to 1e10.
        row.time = 1'700'000'000'000 + static_cast<qint64>(unit(random) * 1e10);
    }
    return rows;
}

// Any column past 4 falls to the time, the sixth column.
QString text(const BenchRow& row, int column) {
    switch (column) {
        case 0: return row.symbol;
        case 1: return row.name;
        case 2: return QString::number(row.price, 'f', 2);
        case 3: return QString::number(row.change, 'f', 2);
        case 4: return QString::number(row.volume, 'f', 0);
        default: return QString::number(row.time);
    }
}

// Typed values let the proxy sort price, change, volume and time as numbers rather than as text.
QVariant sortValue(const BenchRow& row, int column) {
    switch (column) {
        case 0: return row.symbol;
        case 1: return row.name;
        case 2: return row.price;
        case 3: return row.change;
        case 4: return row.volume;
        default: return row.time;
    }
}

// Index in this array is the column number on both sides; textColumn and numberColumn pick SYMBOL
// and PRICE.
const char* ids[] = {"SYMBOL", "NAME", "PRICE", "CHANGE", "VOLUME", "TIME"};
constexpr int textColumn = 0;
constexpr int numberColumn = 2;

template <typename F>
double timeMs(F&& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes its values by copy, so the caller's order is untouched. With sortRuns = 5 it returns the
// element at index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads the Linux peak resident size, given in kB. A line "VmHWM:   123456 kB" gives 123456 / 1024
// ≈ 120.6 MB. It returns 0 where the file cannot be opened or holds no such line.
double peakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // mid(6) drops the "VmHWM:" prefix, and value(0) takes the number before " kB".
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct Figures {
    // Times are in milliseconds and memory in megabytes.
    double fill = 0, sortText = 0, sortNumber = 0, show = 0, scroll = 0, memory = 0;
};

void print(const Figures& f) {
    // runSide parses this line by position, so the field order here must match its brace
    // initialiser.
    std::printf("RESULT %.3f %.3f %.3f %.3f %.3f %.1f\n", f.fill, f.sortText, f.sortNumber, f.show, f.scroll, f.memory);
}

// ---- our table ----

class BenchCellBuilder : public ExtCellBuilder {
public:
    ExtCellPtr build(const QWidget*, const ExtDataColumn& column, const ExtDataRow& row, bool, const QColor& color) override {
        // The search stops at index 5, so any id that matches none of the first five is treated as
        // TIME.
        int index = 0;
        while (index < 5 && column.id != QLatin1String(ids[index])) ++index;
        TextStyle style = ThemeManager::defaultTextStyle().withColor(Color::fromQColor(color));
        return std::make_unique<ExtTextCell>(text(row.as<BenchRow>(), index), style,
                                             index >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
};

// Returns a negative, zero or positive result. The order lambda uses only <, and text columns use
// QString::compare. The unnamed bool is ignored.
int compareRows(bool, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b) {
    const BenchRow& x = a.as<BenchRow>();
    const BenchRow& y = b.as<BenchRow>();
    auto order = [](auto p, auto q) { return p < q ? -1 : (q < p ? 1 : 0); };
    const QString& id = column.id;
    if (id == QLatin1String("SYMBOL")) return x.symbol.compare(y.symbol);
    if (id == QLatin1String("NAME")) return x.name.compare(y.name);
    if (id == QLatin1String("PRICE")) return order(x.price, y.price);
    if (id == QLatin1String("CHANGE")) return order(x.change, y.change);
    if (id == QLatin1String("VOLUME")) return order(x.volume, y.volume);
    return order(x.time, y.time);
}

Figures runOurs() {
    // Builds a dark purple theme and wraps the table in a scope that gives it this theme and
    // English texts.
    ThemeBuilder::setDarkTheme(true);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    ThemeScope scope(ThemeBuilder::root(), &AppLocalizations::english());
    auto controller = std::make_shared<ExtendedDataTableController>(QString(), true, compareRows);
    std::vector<ExtDataColumnPtr> columns;
    // Six columns, each 130 wide, like the Qt side's default section size.
    for (const char* id : ids) columns.push_back(ExtDataColumn::make(id, id, 130, true));
    controller->setColumns(columns);
    auto* table = new ExtendedDataTable(std::make_shared<BenchCellBuilder>(), controller,
                                        [](const ExtDataRow& r) { return r.as<BenchRow>().symbol; });
    scope.setContent(table);
    scope.resize(width, height);
    ExtRowListView* list = table->rowList();

    Figures f;
    std::vector<BenchRow> data = makeRows();
    // Fill time includes wrapping each BenchRow, moved out of data; data's entries are left
    // moved-from afterwards.
    f.fill = timeMs([&] {
        std::vector<ExtDataRowPtr> rows;
        rows.reserve(data.size());
        for (auto& row : data) rows.push_back(ExtDataRow::of(std::move(row)));
        controller->setRows(std::move(rows));
    });
    // Flushes work posted during fill, so it is not counted in the show time.
    QApplication::processEvents();
    f.show = timeMs([&] {
        scope.show();
        QApplication::processEvents();
        list->repaint();
    });
    std::vector<double> text, number;
    for (int run = 0; run < sortRuns; ++run) {
        // Even runs sort ascending and odd runs descending, so each timed sort reorders rows that
        // the previous sort left in another order. Each timing includes a forced repaint.
        const bool ascending = run % 2 == 0;
        text.push_back(timeMs([&] {
            controller->setSortColumnId(ids[textColumn]);
            controller->setAscending(ascending);
            controller->sort();
            list->repaint();
        }));
        // Queued events are drained between timings, so one sort's leftovers are not billed to the
        // next.
        QApplication::processEvents();
        number.push_back(timeMs([&] {
            controller->setSortColumnId(ids[numberColumn]);
            controller->setAscending(ascending);
            controller->sort();
            list->repaint();
        }));
        QApplication::processEvents();
    }
    f.sortText = median(text);
    f.sortNumber = median(number);
    f.scroll = timeMs([&] {
        for (int page = 0; page < pages; ++page) {
            // Each step scrolls one viewport height, about one page of rows.
            list->scrollBy(list->height());
            list->repaint();
        }
    });
    // The peak covers the whole life of the process, generated data included.
    f.memory = peakMemoryMb();
    return f;
}

// ---- Qt's table ----

Figures runQt() {
    // Each column answers by role: DisplayRole gives the text, UserRole the typed sort value, and
    // alignment only for numeric columns. c is captured by value, so each lambda keeps its own
    // column.
    std::vector<TableColumn<BenchRow>> columns;
    for (int c = 0; c < 6; ++c) {
        columns.push_back({ids[c], ids[c], [c](const BenchRow& row, int role) -> QVariant {
                               if (role == Qt::DisplayRole) return text(row, c);
                               if (role == Qt::UserRole) return sortValue(row, c);
                               if (role == Qt::TextAlignmentRole && c >= 2) return int(Qt::AlignRight | Qt::AlignVCenter);
                               return {};
                           }});
    }
    ListTableModel<BenchRow> model(columns);
    QSortFilterProxyModel proxy;
    // Sorting by UserRole compares the typed values from sortValue rather than the display
    // strings.
    proxy.setSortRole(Qt::UserRole);
    proxy.setSourceModel(&model);
    QTableView view;
    // A fixed 26-pixel row height spares the view from measuring each row.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(26);
    view.horizontalHeader()->setDefaultSectionSize(130);
    view.setModel(&proxy);
    view.resize(width, height);

    Figures f;
    std::vector<BenchRow> data = makeRows();
    // The rows move into the model, leaving data moved-from.
    f.fill = timeMs([&] { model.setItems(std::move(data)); });
    QApplication::processEvents();
    f.show = timeMs([&] {
        view.show();
        QApplication::processEvents();
        view.viewport()->repaint();
    });
    std::vector<double> text, number;
    for (int run = 0; run < sortRuns; ++run) {
        const auto order = run % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
        text.push_back(timeMs([&] {
            proxy.sort(textColumn, order);
            view.viewport()->repaint();
        }));
        QApplication::processEvents();
        number.push_back(timeMs([&] {
            proxy.sort(numberColumn, order);
            view.viewport()->repaint();
        }));
        QApplication::processEvents();
    }
    f.sortText = median(text);
    f.sortNumber = median(number);
    QScrollBar* bar = view.verticalScrollBar();
    f.scroll = timeMs([&] {
        for (int page = 0; page < pages; ++page) {
            // pageStep is one viewport of rows, matching our side's scroll by list height.
            bar->setValue(bar->value() + bar->pageStep());
            view.viewport()->repaint();
        }
    });
    f.memory = peakMemoryMb();
    return f;
}

// ---- the parent ----

bool runSide(const QString& program, const QString& side, Figures& out) {
    // Runs this same program with --side=... under the offscreen platform. Its stderr is forwarded
    // and its stdout captured.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--side=") + side});
    // Waits at most 600,000 ms (10 minutes). A timeout, a crash or a non-zero exit counts as
    // failure.
    if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s side failed\n", qPrintable(side));
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT ")) continue;
        // Only the first RESULT line is used; one with fewer than six fields ends the search and
        // is reported as no result.
        const QList<QByteArray> v = line.mid(7).split(' ');
        if (v.size() < 6) break;
        out = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(), v[5].toDouble()};
        return true;
    }
    std::fprintf(stderr, "the %s side printed no result\n", qPrintable(side));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A child is recognised by its --side argument anywhere on the command line. Only children
    // create a QApplication, since only they build widgets.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--side=ours" || arg == "--side=qt") {
            QApplication app(argc, argv);
            print(arg == "--side=ours" ? runOurs() : runQt());
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    Figures ours, qt;
    // The sides run one after the other in separate processes, so neither's memory peak or caches
    // affect the other's figures. A failed first side skips the second.
    if (!runSide(QCoreApplication::applicationFilePath(), QStringLiteral("ours"), ours)) return 1;
    if (!runSide(QCoreApplication::applicationFilePath(), QStringLiteral("qt"), qt)) return 1;
    std::printf("%d rows x 6 columns, %d pages scrolled, sorts: median of %d\n", rowCount, pages, sortRuns);
    std::printf("%-22s %12s %12s %8s  %s\n", "", "ours (ms)", "Qt (ms)", "ratio", "target");
    auto line = [](const char* name, double a, double b, const char* target) {
        // The ratio is printed as 0 when the Qt time is 0, avoiding a division by zero.
        std::printf("%-22s %12.2f %12.2f %7.2fx  %s\n", name, a, b, b > 0 ? a / b : 0.0, target);
    };
    line("fill", ours.fill, qt.fill, "-");
    line("sort by text column", ours.sortText, qt.sortText, "<= 1.0x");
    line("sort by number column", ours.sortNumber, qt.sortNumber, "<= 1.0x");
    line("show (first paint)", ours.show, qt.show, "<= 2x");
    line("scroll 50 pages", ours.scroll, qt.scroll, "<= 2x");
    // The memory ratio is guarded the same way against a zero Qt figure.
    std::printf("%-22s %10.1f MB %9.1f MB %7.2fx\n", "peak memory", ours.memory, qt.memory,
                qt.memory > 0 ? ours.memory / qt.memory : 0.0);
    return 0;
}
