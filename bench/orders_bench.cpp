// The orders and positions panels against a QTableView over a QSortFilterProxyModel.
//
// Orders: 100,000 orders shown sorted by creation time, then a reload of the same list with
// 1 % of the orders changed (status, fill and update time); ours applies it by order id, the
// peer resets its source with the new rows and the proxy sorts again. Positions: 10,000
// positions, each then ticks once in price; ours redraws the rows of the moved ticker, the
// peer resets its source once per frame of 100 ticks. Each side runs in a process of its own
// (this program started again with --side=ours or --side=qt); the parent prints the times and
// the ratios (ours over Qt's).
#include "pages/workspace/charting/trading/OrdersPanel.h"
#include "pages/workspace/charting/trading/PositionsPanel.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/datatable/ListTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <random>

using namespace zt;

namespace {

constexpr int orderCount = 100'000;
// One changed order every 100 indices, which is 1000 of 100,000.
constexpr int changedEvery = 100;  // 1 %
constexpr int positionCount = 10'000;
// After every 100 ticks a frame processes events and repaints, so 10,000 ticks make 100 frames on
// each side.
constexpr int ticksPerFrame = 100;
constexpr int width = 1200;
constexpr int height = 600;

Ticker benchTicker(int index) {
    Ticker t;
    t.brokerId = QStringLiteral("Bench");
    t.symbol = QStringLiteral("SYM%1USD").arg(index);
    t.baseAsset = QStringLiteral("SYM%1").arg(index);
    return t;
}

OrderPtr benchOrder(int index, bool changed) {
    OrderData d;
    // index % 500 spreads the orders over 500 tickers.
    d.ticker = benchTicker(index % 500);
    d.orderId = QString::number(index);
    d.orderType = OrderType::limit;
    d.limitPrice = BigFloat::num(100 + index % 97);
    d.origBaseQty = BigFloat::num(1 + index % 7);
    d.side = index % 2 ? OrderSide::buy : OrderSide::sell;
    d.status = changed ? OrderStatus::filled : OrderStatus::working;
    // A changed order is filled in full: its filled quantity equals the original quantity.
    d.filledBaseQty = changed ? d.origBaseQty : BigFloat::zero();
    // Creation times spread without order, so the sort has work to do.
    d.createdTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + static_cast<qint64>((index * 7919) % orderCount) * 1000);
    // Changed orders are updated one minute after creation; unchanged ones carry their creation
    // time.
    d.updatedTime = d.createdTime.addSecs(changed ? 60 : 0);
    return std::make_shared<const Order>(d);
}

std::vector<OrderPtr> benchOrders(bool reload) {
    std::vector<OrderPtr> orders;
    orders.reserve(orderCount);
    // Without reload every order is working. With reload, indices 0, 100, 200 and so on are
    // filled. Ids stay the same in both lists.
    for (int i = 0; i < orderCount; ++i) orders.push_back(benchOrder(i, reload && i % changedEvery == 0));
    return orders;
}

std::vector<PositionPtr> benchPositions() {
    std::vector<PositionPtr> positions;
    for (int i = 0; i < positionCount; ++i) {
        auto p = std::make_shared<Position>();
        p->id = QString::number(i);
        // Each position has its own ticker, so one price change concerns exactly one row.
        p->ticker = benchTicker(i);
        p->qty = BigFloat::num(1 + i % 5);
        p->avgEntryPrice = BigFloat::num(100);
        p->currentPrice = BigFloat::num(100 + i % 13);
        positions.push_back(p);
    }
    return positions;
}

template <typename F>
double timeMs(F&& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    // Milliseconds for the first fill, the reload and all ticks. The child prints them in this
    // order.
    double fill = 0, reload = 0, ticks = 0;
};

// ---- ours: the panels themselves ----

Figures runOurs() {
    // The theme is built once, before either scope.
    ThemeBuilder::setDarkTheme(true);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    Figures f;
    {
        ThemeScope scope(ThemeBuilder::root(), &AppLocalizations::english());
        auto* panel = new OrdersPanel(TradingPanelsServices{});
        scope.setContent(panel);
        scope.resize(width, height);
        scope.show();
        QApplication::processEvents();
        // Both lists are made before timing, so only applying them, event processing and the row
        // repaint are measured.
        const std::vector<OrderPtr> first = benchOrders(false), second = benchOrders(true);
        f.fill = timeMs([&] {
            panel->applyOrders(first);
            QApplication::processEvents();
            panel->table()->rowList()->repaint();
        });
        f.reload = timeMs([&] {
            panel->applyOrders(second);
            QApplication::processEvents();
            panel->table()->rowList()->repaint();
        });
    }
    {
        ThemeScope scope(ThemeBuilder::root(), &AppLocalizations::english());
        auto* panel = new PositionsPanel(TradingPanelsServices{});
        scope.setContent(panel);
        scope.resize(width, height);
        scope.show();
        QApplication::processEvents();
        const std::vector<PositionPtr> positions = benchPositions();
        // The initial positions are applied outside the timing.
        panel->applyPositions(positions);
        QApplication::processEvents();
        f.ticks = timeMs([&] {
            for (int i = 0; i < positionCount; ++i) {
                // The price changes through the shared pointer, and then the panel is told which
                // ticker moved.
                positions[static_cast<std::size_t>(i)]->currentPrice = BigFloat::num(120 + i % 11);
                panel->onPriceChanged(positions[static_cast<std::size_t>(i)]->ticker);
                if ((i + 1) % ticksPerFrame == 0) {
                    QApplication::processEvents();
                    panel->table()->rowList()->repaint();
                }
            }
        });
    }
    return f;
}

// ---- Qt's table ----

template <typename T>
struct QtSide {
    // Declared before proxy and view, so the model is built first and destroyed last, after the
    // proxy and view that refer to it.
    ListTableModel<T> model;
    QSortFilterProxyModel proxy;
    QTableView view;

    explicit QtSide(std::vector<TableColumn<T>> columns, int sortColumn) : model(std::move(columns)) {
        // Sorting uses the UserRole keys, such as milliseconds for times, instead of the display
        // strings.
        proxy.setSortRole(Qt::UserRole);
        proxy.setSourceModel(&model);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // A fixed row height of 26 means the view does not measure each row.
        view.verticalHeader()->setDefaultSectionSize(26);
        view.setModel(&proxy);
        view.resize(width, height);
        // A negative column leaves the proxy unsorted. Orders pass column 3, CREATED_TIME, sorted
        // newest first.
        if (sortColumn >= 0) proxy.sort(sortColumn, Qt::DescendingOrder);
        view.show();
        QApplication::processEvents();
    }
    void paint() {
        QApplication::processEvents();
        view.viewport()->repaint();
    }
};

std::vector<TableColumn<OrderPtr>> qtOrderColumns() {
    auto column = [](const char* id, std::function<QVariant(const Order&)> text, std::function<QVariant(const Order&)> key) {
        // DisplayRole returns the text, UserRole the sort key, and any other role an empty
        // QVariant.
        return TableColumn<OrderPtr>{id, id, [text, key](const OrderPtr& o, int role) -> QVariant {
                                         if (role == Qt::DisplayRole) return text(*o);
                                         if (role == Qt::UserRole) return key(*o);
                                         return {};
                                     }};
    };
    return {column("SYMBOL", [](const Order& o) { return o.ticker().symbol; }, [](const Order& o) { return o.ticker().symbol; }),
            column("STATUS", [](const Order& o) { return QString::fromStdString(enumName(o.status())); },
                   [](const Order& o) { return static_cast<int>(o.status()); }),
            column("QUANTITY", [](const Order& o) { return QString::fromStdString(o.displayQuantity().toString()); },
                   [](const Order& o) { return o.filledBaseQty().toDouble(); }),
            column("CREATED_TIME", [](const Order& o) { return o.createdTime().toString(Qt::ISODate); },
                   [](const Order& o) { return o.createdTime().toMSecsSinceEpoch(); }),
            column("UPDATED_TIME", [](const Order& o) { return o.updatedTime().toString(Qt::ISODate); },
                   [](const Order& o) { return o.updatedTime().toMSecsSinceEpoch(); })};
}

std::vector<TableColumn<PositionPtr>> qtPositionColumns() {
    auto column = [](const char* id, std::function<QString(const Position&)> text) {
        return TableColumn<PositionPtr>{id, id, [text](const PositionPtr& p, int role) -> QVariant {
                                            // Positions answer display and sort roles with the
                                            // same string. Their side passes no sort column.
                                            if (role == Qt::DisplayRole || role == Qt::UserRole) return text(*p);
                                            return {};
                                        }};
    };
    // An absent amount shows as an empty string.
    auto amount = [](const std::optional<BigFloat>& v) { return v ? QString::number(v->toDouble()) : QString(); };
    return {column("SYMBOL", [](const Position& p) { return p.ticker.symbol; }),
            column("PNL", [amount](const Position& p) { return amount(p.PnL()); }),
            column("LAST_PRICE", [amount](const Position& p) { return amount(p.currentPrice); }),
            column("MARKET_VALUE", [amount](const Position& p) { return amount(p.marketValue()); })};
}

Figures runQt() {
    Figures f;
    {
        QtSide<OrderPtr> side(qtOrderColumns(), 3);
        std::vector<OrderPtr> first = benchOrders(false), second = benchOrders(true);
        f.fill = timeMs([&] {
            // Moves the vector into the model, and the proxy sorts the new rows again.
            side.model.setItems(std::move(first));
            side.paint();
        });
        f.reload = timeMs([&] {
            // The reload replaces all rows, not only the 1000 changed ones, so the proxy sorts
            // 100,000 rows again.
            side.model.setItems(std::move(second));
            side.paint();
        });
    }
    {
        QtSide<PositionPtr> side(qtPositionColumns(), -1);
        const std::vector<PositionPtr> positions = benchPositions();
        side.model.setItems(positions);
        side.paint();
        f.ticks = timeMs([&] {
            for (int i = 0; i < positionCount; ++i) {
                positions[static_cast<std::size_t>(i)]->currentPrice = BigFloat::num(120 + i % 11);
                if ((i + 1) % ticksPerFrame == 0) {
                    // Every 100 ticks the whole list is set again, resetting 10,000 rows. The rows
                    // read the shared positions, so the new prices show.
                    side.model.setItems(positions);
                    side.paint();
                }
            }
        });
    }
    return f;
}

// ---- the parent ----

bool runSide(const QString& program, const QString& side, Figures& out) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets each child paint without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The child's stderr passes through to this process, while its stdout is read for the result.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--side=") + side});
    // Waits up to 900,000 ms, which is fifteen minutes. A timeout or a non-zero exit counts as
    // failure.
    if (!child.waitForFinished(900'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s side failed\n", qPrintable(side));
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT ")) continue;
        // Skips the 7 characters of "RESULT ". For example, "RESULT 812.000 95.500 40.250" gives
        // fill 812, reload 95.5 and ticks 40.25.
        const QList<QByteArray> v = line.mid(7).split(' ');
        // A result line with fewer than three figures stops the search and counts as no result.
        if (v.size() < 3) break;
        out = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble()};
        return true;
    }
    std::fprintf(stderr, "the %s side printed no result\n", qPrintable(side));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // Any argument naming a side turns this process into that child. Only a child makes a
        // QApplication, since only the children build widgets.
        if (arg == "--side=ours" || arg == "--side=qt") {
            QApplication app(argc, argv);
            const Figures f = arg == "--side=ours" ? runOurs() : runQt();
            std::printf("RESULT %.3f %.3f %.3f\n", f.fill, f.reload, f.ticks);
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    Figures ours, qt;
    // The sides run one after the other, each in a new process, so the widgets and allocations of
    // one never share a process with the other.
    if (!runSide(QCoreApplication::applicationFilePath(), QStringLiteral("ours"), ours)) return 1;
    if (!runSide(QCoreApplication::applicationFilePath(), QStringLiteral("qt"), qt)) return 1;
    std::printf("%d orders (reload: 1 %% changed, sorted by CREATED_TIME); %d positions, one price tick each, "
                "a frame every %d ticks\n",
                orderCount, positionCount, ticksPerFrame);
    std::printf("%-28s %12s %12s %8s  %s\n", "", "ours (ms)", "Qt (ms)", "ratio", "target");
    auto line = [](const char* name, double a, double b, const char* target) {
        // A Qt time of zero or less prints a ratio of 0 instead of dividing.
        std::printf("%-28s %12.2f %12.2f %7.2fx  %s\n", name, a, b, b > 0 ? a / b : 0.0, target);
    };
    line("orders: first fill", ours.fill, qt.fill, "-");
    line("orders: reload, 1 % changed", ours.reload, qt.reload, "<= 1.0x");
    line("positions: 10,000 ticks", ours.ticks, qt.ticks, "<= 1.0x");
    // Targets are printed, not checked. The parent exits 0 once both sides have reported.
    return 0;
}
