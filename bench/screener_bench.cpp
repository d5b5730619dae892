// The screener and the ticker selector's filter over 100,000 instruments against a QTableView
// over a QSortFilterProxyModel (dynamic sorting and filtering) on the same data: sorting by
// "CHGP", 10,000 statistics updates of the rows on screen (ours coalesces the re-sort, Qt's
// proxy re-sorts each changed row), 50 pages scrolled, and the selector's symbol filter typed
// letter by letter. Each side runs in a process of its own (this program started again with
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

constexpr int instrumentCount = 100'000;
constexpr int updates = 10'000;
constexpr int updatedRows = 20;
constexpr int pages = 50;
constexpr int width = 1100;
constexpr int height = 600;
const char* const filterSteps[] = {"a", "ab", "abc", "ab", "a", ""};

// The same instruments on both sides: a fixed seed.
std::vector<InstrumentPtr> makeInstruments() {
    std::mt19937 random(20241215);
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<InstrumentPtr> out;
    out.reserve(instrumentCount);
    for (int i = 0; i < instrumentCount; ++i) {
        Ticker ticker;
        ticker.brokerId = QStringLiteral("Bench");
        for (int c = 0; c < 6; ++c) ticker.symbol += QChar(letter(random));
        ticker.symbol += QString::number(i);
        ticker.exchange = QStringLiteral("X");
        ticker.market = TickerMarket::crypto;
        ticker.fullName = ticker.symbol + QStringLiteral(" Coin");
        auto instrument = std::make_shared<Instrument>(ticker);
        instrument->stats.current.close = std::round(unit(random) * 1e6) / 100;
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
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return instruments[a]->stats.priceChangeRatio < instruments[b]->stats.priceChangeRatio;
    });
    order.resize(updatedRows);
    return order;
}

// The value of update number i (the same on both sides).
double updatedRatio(int i) { return ((i * 7919) % 2001 - 1000) / 100000.0; }

template <typename F>
double timeMs(F&& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double peakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct Figures {
    double sort = 0, update = 0, scroll = 0, filter = 0, memory = 0;
};

void print(const Figures& f) {
    std::printf("RESULT %.3f %.3f %.3f %.3f %.1f\n", f.sort, f.update, f.scroll, f.filter, f.memory);
}

// ---- ours ----

// A broker that is connected and hands out the bench's instruments.
class BenchConnector final : public BasicBrokerConnector {
public:
    BenchConnector() : BasicBrokerConnector(QStringLiteral("Bench")) {}
    bool connected = false;
    bool isConnected() const override { return connected; }
    QCoro::Task<bool> connect() override {
        connected = true;
        co_return true;
    }
    QCoro::Task<InstrumentListPtr> initialize() override { co_return connected ? instruments() : InstrumentListPtr{}; }
};

void waitFor(QCoro::Task<> task) {
    bool done = false;
    auto wrapper = [](QCoro::Task<> t, bool& flag) -> QCoro::Task<> {
        co_await std::move(t);
        flag = true;
    };
    auto running = wrapper(std::move(task), done);
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void settle() {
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
    const ExtDataColumn* chgp = nullptr;
    for (const auto& c : grid->controller().columns())
        if (c->id == QLatin1String("CHGP")) chgp = c.get();

    Figures f;
    f.sort = timeMs([&] {
        table->headerTapped(*chgp);
        list->repaint();
    });
    settle();
    list->flushVisibility();
    const std::vector<std::size_t> updated = updatedIndices(instruments);
    f.update = timeMs([&] {
        for (int i = 0; i < updates; ++i) {
            const InstrumentPtr& instrument = instruments[updated[static_cast<std::size_t>(i) % updated.size()]];
            instrument->stats.priceChangeRatio = updatedRatio(i);
            bench->tickerStats().notify(instrument);
            QApplication::processEvents();
        }
        grid->controller().sort();  // where the coalesced re-sort would land
        list->repaint();
    });
    f.scroll = timeMs([&] {
        for (int page = 0; page < pages; ++page) {
            list->scrollBy(list->height());
            list->repaint();
            list->flushVisibility();  // the rows leaving and entering change their subscriptions
        }
    });
    // The selector takes the grid's place; the scope deletes the grid.

    auto* selector = new TickerSelectorPanel(true, {}, bench, brokers);
    scope.setContent(selector);
    while (!selector->table()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    ExtDataColumn& symbol = *selector->controller().columns()[0];
    f.filter = timeMs([&] {
        for (const char* step : filterSteps) {
            symbol.filterController->setText(QString::fromLatin1(step));
            selector->table()->rowList()->repaint();
        }
    });
    f.memory = peakMemoryMb();
    return f;
}

// ---- Qt's ----

Figures runQt() {
    const std::vector<InstrumentPtr> instruments = makeInstruments();
    auto number = [](double value) { return QVariant(value); };
    std::vector<TableColumn<InstrumentPtr>> columns;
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
    proxy.setSortRole(Qt::UserRole);
    proxy.setDynamicSortFilter(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterKeyColumn(0);
    proxy.setSourceModel(&model);
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(26);
    view.setModel(&proxy);
    view.resize(width, height);
    view.show();
    settle();

    Figures f;
    f.sort = timeMs([&] {
        proxy.sort(3, Qt::AscendingOrder);
        view.viewport()->repaint();
    });
    settle();
    const std::vector<std::size_t> updated = updatedIndices(instruments);
    f.update = timeMs([&] {
        for (int i = 0; i < updates; ++i) {
            const std::size_t index = updated[static_cast<std::size_t>(i) % updated.size()];
            instruments[index]->stats.priceChangeRatio = updatedRatio(i);
            model.refreshItems(static_cast<int>(index), 1);
            QApplication::processEvents();
        }
        view.viewport()->repaint();
    });
    QScrollBar* bar = view.verticalScrollBar();
    f.scroll = timeMs([&] {
        for (int page = 0; page < pages; ++page) {
            bar->setValue(bar->value() + bar->pageStep());
            view.viewport()->repaint();
        }
    });
    proxy.sort(0, Qt::AscendingOrder);
    settle();
    f.filter = timeMs([&] {
        for (const char* step : filterSteps) {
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
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--side=") + side});
    if (!child.waitForFinished(900'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s side failed\n", qPrintable(side));
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT ")) continue;
        const QList<QByteArray> v = line.mid(7).split(' ');
        if (v.size() < 5) break;
        out = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble()};
        return true;
    }
    std::fprintf(stderr, "the %s side printed no result\n", qPrintable(side));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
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
    if (!runSide(QCoreApplication::applicationFilePath(), QStringLiteral("ours"), ours)) return 1;
    if (!runSide(QCoreApplication::applicationFilePath(), QStringLiteral("qt"), qt)) return 1;
    std::printf("%d instruments, %d updates of %d rows on screen, %d pages scrolled\n", instrumentCount, updates,
                updatedRows, pages);
    std::printf("%-26s %12s %12s %8s  %s\n", "", "ours (ms)", "Qt (ms)", "ratio", "target");
    auto line = [](const char* name, double a, double b, const char* target) {
        std::printf("%-26s %12.2f %12.2f %7.2fx  %s\n", name, a, b, b > 0 ? a / b : 0.0, target);
    };
    line("sort by CHGP", ours.sort, qt.sort, "<= 1.0x");
    line("statistics updates", ours.update, qt.update, "<= 2x");
    line("scroll 50 pages", ours.scroll, qt.scroll, "<= 2x");
    line("selector symbol filter", ours.filter, qt.filter, "<= 1.0x");
    std::printf("%-26s %10.1f MB %9.1f MB %7.2fx\n", "peak memory", ours.memory, qt.memory,
                qt.memory > 0 ? ours.memory / qt.memory : 0.0);
    return 0;
}
