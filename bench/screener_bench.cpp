// The screener and the ticker selector's filter over 100,000 instruments against a QTableView
// over a QSortFilterProxyModel (dynamic sorting and filtering) on the same data: six header
// taps (numbers and texts, both directions), 10,000 statistics updates of the rows on screen
// (ours coalesces the re-sort, Qt's proxy re-sorts each changed row), 50 pages scrolled, and
// the selector's symbol filter typed letter by letter. A tap's time runs until the sorted rows
// are painted; the longest interface hold is the longest the event loop went without a turn
// during the taps. Each side runs in a process of its own (this program started again with
// --side=ours or --side=qt); the parent prints both sides' times, the ratios (ours over Qt's)
// and the peak memory of both.
#include "core/collection/CompositeObservableList.h"
#include "pages/workspace/screener/ScreenerGrid.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/datatable/ExtFilterTextController.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/ticker_selector/TickerSelectorPanel.h"
#include "services/brokers/BasicBrokerConnector.h"
#include "services/brokers/BrokersService.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>

using namespace zt;

namespace {

// One hundred thousand rows on each side; the shown-row lists below reserve this many entries so
// the checks after each tap do not reallocate.
constexpr int instrumentCount = 100'000;
// The 10,000 updates cycle over the 20 updated rows, so each of them changes 500 times.
constexpr int updates = 10'000;
constexpr int updatedRows = 20;
constexpr int pages = 50;
constexpr int width = 1100;
constexpr int height = 600;
// The filter is typed up to three letters and erased again. The last, empty step clears the
// filter, so the timing covers both narrowing and widening the rows.
const char* const filterSteps[] = {"a", "ab", "abc", "ab", "a", ""};

// The header taps, in order: a tap on the sorted column turns its direction, a tap on another
// column keeps the direction. The last leaves "CHGP" ascending for the updates.
struct Tap {
    // The column's id: our side looks the column up by it, and sortedByTap picks the value to
    // check by it.
    const char* column;
    // The index in the column list built in runQt: SYMBOL 0, FULLNAME 1, LAST 2, CHGP 3, VOL 4. It
    // must follow that order.
    int qtColumn;
    bool ascending;
};
const Tap taps[] = {{"CHGP", 3, true},  {"CHGP", 3, false},  {"VOL", 4, false},
                    {"SYMBOL", 0, false}, {"SYMBOL", 0, true}, {"CHGP", 3, true}};

// The same instruments on both sides: a fixed seed.
std::vector<InstrumentPtr> makeInstruments() {
    // Both child processes seed the same generator, so they build identical instruments and pick
    // the same rows to update.
    std::mt19937 random(20241215);
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<InstrumentPtr> out;
    out.reserve(instrumentCount);
    for (int i = 0; i < instrumentCount; ++i) {
        Ticker ticker;
        ticker.brokerId = QStringLiteral("Bench");
        // Six random capital letters, then the index, which keeps every symbol unique: index 42
        // gives six letters followed by "42".
        for (int c = 0; c < 6; ++c) ticker.symbol += QChar(letter(random));
        ticker.symbol += QString::number(i);
        ticker.exchange = QStringLiteral("X");
        ticker.market = TickerMarket::crypto;
        ticker.fullName = ticker.symbol + QStringLiteral(" Coin");
        auto instrument = std::make_shared<Instrument>(ticker);
        // A price from 0 to 10,000 with two decimals: unit 0.123456 gives 123456, and divided by
        // 100 that is 1234.56.
        instrument->stats.current.close = std::round(unit(random) * 1e6) / 100;
        // (unit - 0.5) * 2000 lies in [-1000, 1000]; rounded and divided by 100,000, the ratio
        // lies in [-0.01, 0.01]. Unit 0.75 gives 500, which is 0.005.
        instrument->stats.priceChangeRatio = std::round((unit(random) - 0.5) * 2000) / 100000;
        instrument->stats.priceChange = instrument->stats.priceChangeRatio * instrument->stats.current.close;
        instrument->stats.volume24h = std::round(unit(random) * 1e9);
        out.push_back(std::move(instrument));
    }
    return out;
}

// The instruments whose rows show first when sorted by "CHGP" ascending: the ones updated.
std::vector<std::size_t> updatedIndices(const std::vector<InstrumentPtr>& instruments) {
    std::vector<std::size_t> order(instruments.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps equal ratios in index order, so both sides choose the same 20
    // instruments even where ratios tie.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return instruments[a]->stats.priceChangeRatio < instruments[b]->stats.priceChangeRatio;
    });
    // Only the first 20 indices, the lowest ratios, are kept.
    order.resize(updatedRows);
    return order;
}

// The value of update number i (the same on both sides).
double updatedRatio(int i) { return ((i * 7919) % 2001 - 1000) / 100000.0; }

template <typename F>
double timeMs(F&& action) {
    // The action runs synchronously, so the figure is steady-clock wall time in milliseconds,
    // including any event processing the action does itself.
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// VmHWM is the process's peak resident size in kB. "VmHWM:   204800 kB" is trimmed to "204800",
// and divided by 1024 that gives 200 MB.
double peakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    // Without /proc, or without the line, the figure is 0, and the parent then prints a 0 ratio
    // for memory.
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The longest the event loop went without a turn during the measured stretches: a zero timer
// notes each turn; the bench's own checks between the stretches do not count.
class HoldMeter {
public:
    HoldMeter() {
        // A zero-interval timer fires on each event-loop turn, for as long as the meter lives.
        // Turns outside begin and end are ignored through active_.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
        timer_.start();
    }
    void begin() {
        // Resetting last_ here keeps the gap measured from before this stretch, such as the settle
        // calls, out of the figure.
        active_ = true;
        last_ = std::chrono::steady_clock::now();
    }
    void end() {
        // The gap from the last turn to the end of the stretch counts too. A stretch that never
        // yields is therefore recorded whole as one hold.
        turn();
        active_ = false;
    }
    double longest() const { return longest_; }

private:
    void turn() {
        if (!active_) return;
        const auto now = std::chrono::steady_clock::now();
        // Only the maximum gap is kept, across all stretches of the meter's life.
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }

    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    bool active_ = false;
    double longest_ = 0;
};

// All figures are milliseconds except memory, which is MB; sort is the sum over the six taps.
struct Figures {
    double sort = 0, hold = 0, update = 0, scroll = 0, filter = 0, memory = 0;
};

void print(const Figures& f) {
    // The parent reads this line; the field order must match the parse in runSide.
    std::printf("RESULT %.3f %.3f %.3f %.3f %.3f %.1f\n", f.sort, f.hold, f.update, f.scroll, f.filter, f.memory);
}

// Whether the rows stand in the tap's order by the given value.
template <typename Value>
bool inOrder(const std::vector<InstrumentPtr>& rows, bool ascending, Value value) {
    // Equal neighbours pass, and an empty or one-row list counts as in order.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto a = value(*rows[i - 1]), b = value(*rows[i]);
        if (ascending ? b < a : a < b) return false;
    }
    return true;
}

bool sortedByTap(const std::vector<InstrumentPtr>& rows, const Tap& tap) {
    const QLatin1String column(tap.column);
    if (column == QLatin1String("CHGP"))
        return inOrder(rows, tap.ascending, [](const Instrument& i) { return i.stats.priceChangeRatio; });
    if (column == QLatin1String("VOL"))
        return inOrder(rows, tap.ascending, [](const Instrument& i) { return i.stats.volume24h; });
    // Any column other than CHGP and VOL, which here is only SYMBOL, is checked by symbol text.
    return inOrder(rows, tap.ascending, [](const Instrument& i) { return i.ticker().symbol; });
}

// ---- ours ----

// A broker that is connected and hands out the bench's instruments.
class BenchConnector final : public BasicBrokerConnector {
public:
    // The id "Bench" matches the instruments' brokerId and the connectBroker call in runOurs.
    BenchConnector() : BasicBrokerConnector(QStringLiteral("Bench")) {}
    bool connected = false;
    bool isConnected() const override { return connected; }
    QCoro::Task<bool> connect() override {
        connected = true;
        co_return true;
    }
    // Before connect this yields a null list; after it, the connector's own instruments, which
    // runOurs fills before connecting.
    QCoro::Task<InstrumentListPtr> initialize() override { co_return connected ? instruments() : InstrumentListPtr{}; }
};

void waitFor(QCoro::Task<> task) {
    bool done = false;
    // The wrapper sets the flag only once the task has finished. `running` holds the wrapper until
    // the loop below ends, and the loop pumps events in slices of up to 10 ms.
    auto wrapper = [](QCoro::Task<> t, bool& flag) -> QCoro::Task<> {
        co_await std::move(t);
        flag = true;
    };
    auto running = wrapper(std::move(task), done);
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void settle() {
    // Gives queued work three turns of the event loop between stretches, outside any timing.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

Figures runOurs() {
    ThemeBuilder::setDarkTheme(true);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    ThemeScope scope(ThemeBuilder::root(), &AppLocalizations::english());
    BrokersService brokers({});
    auto connector = std::make_unique<BenchConnector>();
    BenchConnector* bench = connector.get();
    brokers.addConnector(std::move(connector));
    brokers.setup();
    const std::vector<InstrumentPtr> instruments = makeInstruments();
    // The instruments go in before the connect, so initialize hands them all out at once.
    bench->instruments()->insertAll(0, instruments);
    waitFor(brokers.connectBroker(QStringLiteral("Bench")));

    auto* grid = new ScreenerGrid({&brokers, {}, Clock::system()});
    scope.setContent(grid);
    scope.resize(width, height);
    scope.show();
    while (!grid->table()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    ExtendedDataTable* table = grid->table();
    ExtRowListView* list = table->rowList();
    auto column = [&](const char* id) -> const ExtDataColumn& {
        for (const auto& c : grid->controller().columns())
            if (c->id == QLatin1String(id)) return *c;
        // An uncaught throw ends the child without a RESULT line, which the parent reports as a
        // failed side.
        throw std::logic_error("no column");
    };
    auto shownInstruments = [&] {
        std::vector<InstrumentPtr> out;
        out.reserve(instrumentCount);
        for (const auto& row : grid->controller().rows()) out.push_back(row->as<InstrumentPtr>());
        return out;
    };
    Figures f;
    {
        HoldMeter meter;
        for (const Tap& tap : taps) {
            meter.begin();
            f.sort += timeMs([&] {
                table->headerTapped(column(tap.column));
                while (grid->controller().isSortingOffThread()) QApplication::processEvents(QEventLoop::AllEvents);
                list->repaint();
            });
            meter.end();
            // The order check runs after end(), so it counts neither toward the tap's time nor
            // toward the hold.
            if (!sortedByTap(shownInstruments(), tap)) std::fprintf(stderr, "ours: tap on %s left the rows out of order\n", tap.column);
            settle();
        }
        f.hold = meter.longest();
    }
    // Settles which rows are visible after the last tap, before the updates start.
    list->flushVisibility();
    const std::vector<std::size_t> updated = updatedIndices(instruments);
    f.update = timeMs([&] {
        for (int i = 0; i < updates; ++i) {
            // The updated indices are taken in turn: i = 0 and i = 20 both change the row with the
            // lowest ratio.
            const InstrumentPtr& instrument = instruments[updated[static_cast<std::size_t>(i) % updated.size()]];
            instrument->stats.priceChangeRatio = updatedRatio(i);
            bench->tickerStats().notify(instrument);
            // One turn of the event loop per update, as on Qt's side, so queued reactions to each
            // update run inside the timing.
            QApplication::processEvents();
        }
        grid->controller().sort();  // where the coalesced re-sort would land
        list->repaint();
    });
    f.scroll = timeMs([&] {
        for (int page = 0; page < pages; ++page) {
            // One viewport height per page, the counterpart of Qt's pageStep.
            list->scrollBy(list->height());
            list->repaint();
            list->flushVisibility();  // the rows leaving and entering change their subscriptions
        }
    });
    // The selector takes the grid's place; the scope deletes the grid.

    auto* selector = new TickerSelectorPanel(true, {}, bench, brokers);
    // The table and list pointers taken from the grid are not used after this point.
    scope.setContent(selector);
    while (!selector->table()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    // The first column is taken as the symbol column whose filter is typed into.
    ExtDataColumn& symbol = *selector->controller().columns()[0];
    f.filter = timeMs([&] {
        for (const char* step : filterSteps) {
            symbol.filterController->setText(QString::fromLatin1(step));
            selector->table()->rowList()->repaint();
        }
    });
    // The peak covers the whole run of this process: both the grid and the selector.
    f.memory = peakMemoryMb();
    return f;
}

// ---- Qt's ----

Figures runQt() {
    const std::vector<InstrumentPtr> instruments = makeInstruments();
    // Wraps a raw double for the sort role, so numbers sort by value and not as display text.
    auto number = [](double value) { return QVariant(value); };
    std::vector<TableColumn<InstrumentPtr>> columns;
    // Every column answers DisplayRole with text and UserRole with the value sorted on. Their
    // order sets the indices in Tap::qtColumn.
    columns.push_back({"SYMBOL", "Symbol", [](const InstrumentPtr& i, int role) -> QVariant {
                           return role == Qt::DisplayRole || role == Qt::UserRole ? QVariant(i->ticker().symbol) : QVariant();
                       }});
    columns.push_back({"FULLNAME", "Name", [](const InstrumentPtr& i, int role) -> QVariant {
                           return role == Qt::DisplayRole || role == Qt::UserRole ? QVariant(i->ticker().fullName) : QVariant();
                       }});
    columns.push_back({"LAST", "Last", [number](const InstrumentPtr& i, int role) -> QVariant {
                           if (role == Qt::UserRole) return number(i->stats.current.close);
                           return role == Qt::DisplayRole ? QVariant(QString::number(i->stats.current.close, 'f', 2)) : QVariant();
                       }});
    columns.push_back({"CHGP", "Chg %", [number](const InstrumentPtr& i, int role) -> QVariant {
                           if (role == Qt::UserRole) return number(i->stats.priceChangeRatio);
                           return role == Qt::DisplayRole ? QVariant(QString::number(i->stats.priceChangeRatio * 100, 'f', 2))
                                                          : QVariant();
                       }});
    columns.push_back({"VOL", "Vol", [number](const InstrumentPtr& i, int role) -> QVariant {
                           if (role == Qt::UserRole) return number(i->stats.volume24h);
                           return role == Qt::DisplayRole ? QVariant(QString::number(i->stats.volume24h, 'f', 0)) : QVariant();
                       }});
    ListTableModel<InstrumentPtr> model(columns);
    model.setItems(instruments);
    QSortFilterProxyModel proxy;
    // Sorting reads UserRole, and dynamic sorting keeps the proxy re-sorting after source changes.
    // The filter compares column 0, the symbol, without regard to case.
    proxy.setSortRole(Qt::UserRole);
    proxy.setDynamicSortFilter(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterKeyColumn(0);
    proxy.setSourceModel(&model);
    QTableView view;
    // Fixed 26-pixel rows, so the header need not measure each of the 100,000 rows.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(26);
    view.setModel(&proxy);
    view.resize(width, height);
    view.show();
    settle();

    auto shownInstruments = [&] {
        std::vector<InstrumentPtr> out;
        out.reserve(instrumentCount);
        for (int r = 0; r < proxy.rowCount(); ++r)
            out.push_back(instruments[static_cast<std::size_t>(proxy.mapToSource(proxy.index(r, 0)).row())]);
        return out;
    };
    Figures f;
    {
        HoldMeter meter;
        for (const Tap& tap : taps) {
            meter.begin();
            f.sort += timeMs([&] {
                // The proxy sorts within this call without yielding, so for each tap the meter
                // records the whole call as one hold.
                proxy.sort(tap.qtColumn, tap.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
                view.viewport()->repaint();
            });
            meter.end();
            if (!sortedByTap(shownInstruments(), tap)) std::fprintf(stderr, "Qt: sort by %s left the rows out of order\n", tap.column);
            settle();
        }
        f.hold = meter.longest();
    }
    const std::vector<std::size_t> updated = updatedIndices(instruments);
    f.update = timeMs([&] {
        for (int i = 0; i < updates; ++i) {
            const std::size_t index = updated[static_cast<std::size_t>(i) % updated.size()];
            instruments[index]->stats.priceChangeRatio = updatedRatio(i);
            // The instrument's index is also its source row, for the same reason as in
            // shownInstruments.
            model.refreshItems(static_cast<int>(index), 1);
            QApplication::processEvents();
        }
        view.viewport()->repaint();
    });
    QScrollBar* bar = view.verticalScrollBar();
    f.scroll = timeMs([&] {
        for (int page = 0; page < pages; ++page) {
            // Each step moves one page down the scroll bar.
            bar->setValue(bar->value() + bar->pageStep());
            view.viewport()->repaint();
        }
    });
    // The order by symbol ascending is set before the filter, outside its timing.
    proxy.sort(0, Qt::AscendingOrder);
    settle();
    f.filter = timeMs([&] {
        for (const char* step : filterSteps) {
            // A fixed-string filter keeps rows whose symbol contains the text; the empty final
            // step shows every row again.
            proxy.setFilterFixedString(QString::fromLatin1(step));
            view.viewport()->repaint();
        }
    });
    f.memory = peakMemoryMb();
    return f;
}

// ---- the parent ----

bool runSide(const QString& program, const QString& side, Figures& out) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs on the offscreen platform, and its stderr is forwarded, so its out-of-order
    // messages reach the console.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--side=") + side});
    // A child that runs past 900,000 ms (15 minutes) or exits non-zero counts as a failed side.
    if (!child.waitForFinished(900'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s side failed\n", qPrintable(side));
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT ")) continue;
        const QList<QByteArray> v = line.mid(7).split(' ');
        // A RESULT line with fewer than six fields ends the search, and the side is reported as
        // printing no result.
        if (v.size() < 6) break;
        // The fields come back in print's order: sort, hold, update, scroll, filter, memory.
        out = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(), v[5].toDouble()};
        return true;
    }
    std::fprintf(stderr, "the %s side printed no result\n", qPrintable(side));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // Only the first side argument counts. A child builds the widget application, runs its
        // side and prints one RESULT line.
        if (arg == "--side=ours" || arg == "--side=qt") {
            QApplication app(argc, argv);
            print(arg == "--side=ours" ? runOurs() : runQt());
            return 0;
        }
    }
    // The parent shows no widgets, so a core application is enough to run the children.
    QCoreApplication app(argc, argv);
    Figures ours, qt;
    // The sides run one after the other, never at once, so they do not compete for the processor;
    // Qt's side runs only if ours succeeded.
    if (!runSide(QCoreApplication::applicationFilePath(), QStringLiteral("ours"), ours)) return 1;
    if (!runSide(QCoreApplication::applicationFilePath(), QStringLiteral("qt"), qt)) return 1;
    std::printf("%d instruments, %d updates of %d rows on screen, %d pages scrolled\n", instrumentCount, updates,
                updatedRows, pages);
    std::printf("%-26s %12s %12s %8s  %s\n", "", "ours (ms)", "Qt (ms)", "ratio", "target");
    auto line = [](const char* name, double a, double b, const char* target) {
        // The ratio is ours over Qt's: 120 ms against 80 ms prints 1.50x. A zero Qt figure prints
        // 0 rather than dividing by it.
        std::printf("%-26s %12.2f %12.2f %7.2fx  %s\n", name, a, b, b > 0 ? a / b : 0.0, target);
    };
    line("6 header taps", ours.sort, qt.sort, "<= 1.0x");
    line("longest interface hold", ours.hold, qt.hold, "ours <= 50 ms");
    line("statistics updates", ours.update, qt.update, "<= 2x");
    line("scroll 50 pages", ours.scroll, qt.scroll, "<= 2x");
    line("selector symbol filter", ours.filter, qt.filter, "<= 1.0x");
    // The memory ratio likewise falls back to 0 when Qt's side read no peak memory.
    std::printf("%-26s %10.1f MB %9.1f MB %7.2fx\n", "peak memory", ours.memory, qt.memory,
                qt.memory > 0 ? ours.memory / qt.memory : 0.0);
    return 0;
}
