// The docking layout at its cap of 10,000 areas: reading and writing the layout text, and
// 1,000 random moves and removals. Prints microseconds per area (budget: read and write at
// most 2 µs per area) and the time of one change (budget: at most 5 ms).
// Then the views: a 100-panel layout shown offscreen, 100 random moves each followed by the
// rebuild from text and the redraw of the docking container. Prints microseconds per area of
// one redraw (budget: at most 50 µs), the panel widgets made (budget: 100, none anew) and the
// views made (views are kept by area id across rebuilds).
//   docking_bench [seed]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <set>

#include "presentation/widgets/docking/internal/widgets/DockingContainer.h"
#include "presentation/widgets/docking/layout/DockingController.h"
#include "presentation/widgets/docking/layout/DockingErrors.h"

using namespace zt;

namespace {

class Host : public LayoutParserMixin, public AreaBuilderMixin {};

// A row of 40 columns of 62 tabs areas of 3 items: 9,961 areas.
DockingAreaPtr capTree() {
    std::vector<DockingAreaPtr> columns;
    int n = 0;
    for (int c = 0; c < 40; ++c) {
        std::vector<DockingAreaPtr> cells;
        for (int t = 0; t < 62; ++t) {
            std::vector<DockingItemPtr> items;
            for (int i = 0; i < 3; ++i)
                items.push_back(DockingItem::create(nullptr, {.id = QStringLiteral("charting_view_%1").arg(n++), .min = 100}));
            cells.push_back(DockingTabs::create(items, {.id = QStringLiteral("tabs_%1_%2").arg(c).arg(t), .selectedIndex = 1, .flex = 1.0 / 3}));
        }
        columns.push_back(DockingColumn::create(cells, {.size = 300, .min = 50}));
    }
    return DockingRow::create(columns);
}

double perArea(qint64 ns, size_t areas, int runs) { return ns / 1000.0 / static_cast<double>(areas) / runs; }

// Items by id with one panel handle each, the same handle whenever the id comes back.
class PanelHost : public LayoutParserMixin, public AreaBuilderMixin {
public:
    std::map<QString, DockingHandle> handles;
    DockingItemPtr buildDockingItem(const AreaValues& v, bool maximized) override {
        const QString id = v.id ? v.id->toString() : QString();
        DockingHandle& handle = handles[id];
        if (!handle) handle = std::make_shared<QString>(id);
        return DockingItem::create(handle, {.id = v.id, .name = id, .maximized = maximized, .flex = v.pane.flex, .size = v.pane.size,
                                            .min = v.pane.min, .max = v.pane.max});
    }
};

// A row of 10 columns of 5 tabs areas of 2 panels: 100 panels, 161 areas.
DockingAreaPtr panelTree(PanelHost& host) {
    std::vector<DockingAreaPtr> columns;
    int n = 0;
    for (int c = 0; c < 10; ++c) {
        std::vector<DockingAreaPtr> cells;
        for (int t = 0; t < 5; ++t) {
            std::vector<DockingItemPtr> items;
            for (int i = 0; i < 2; ++i) items.push_back(host.buildDockingItem({DockingId(QStringLiteral("panel_%1").arg(n++)), {}}, false));
            cells.push_back(DockingTabs::create(items));
        }
        columns.push_back(DockingColumn::create(cells));
    }
    return DockingRow::create(columns);
}

void viewPass(quint32 seed) {
    PanelHost host;
    DockingController controller;
    controller.buildFromRoot(panelTree(host));
    // The charting section rebuilds the tree from its text after every change.
    controller.addListener([&] { controller.buildFromLayout(host, controller.stringify(host), host); });
    int made = 0, madeAnew = 0;
    std::set<const void*> seen;
    DockingContainer container;
    container.setPanelBuilder([&](const DockingHandle& handle) {
        ++made;
        if (!seen.insert(handle.get()).second) ++madeAnew;
        return new QLabel(*std::static_pointer_cast<QString>(handle));
    });
    container.setController(&controller);
    container.resize(1600, 1000);
    container.show();
    container.redraw();
    QCoreApplication::processEvents();

    QRandomGenerator random(seed);
    QElapsedTimer timer;
    qint64 redrawNs = 0, changeNs = 0;
    size_t areas = 0;
    int refused = 0;
    for (int move = 0; move < 100; ++move) {
        std::vector<DockingItemPtr> items;
        std::vector<std::shared_ptr<DropArea>> targets;
        for (const auto& area : controller.layoutAreas()) {
            if (area->kind() == DockingAreaKind::item) items.push_back(std::static_pointer_cast<DockingItem>(area));
            if (auto target = dropAreaOf(area)) targets.push_back(target);
        }
        auto item = items[random.bounded(static_cast<quint32>(items.size()))];
        auto target = targets[random.bounded(static_cast<quint32>(targets.size()))];
        timer.restart();
        try {
            if (random.bounded(2u)) controller.moveItem(item, target, std::nullopt, static_cast<DropPosition>(random.bounded(4u)));
            else controller.moveItem(item, target, 0, std::nullopt);
        } catch (const DockingError&) {
            ++refused;
        }
        changeNs += timer.nsecsElapsed();
        areas += controller.layoutAreas().size();
        timer.restart();
        container.redraw();
        redrawNs += timer.nsecsElapsed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("views: 100 panels, %.1f areas on average, %d of 100 moves refused\n", static_cast<double>(areas) / 100, refused);
    std::printf("view redraw %.3f us per area (budget 50); change and text rebuild %.3f ms per move\n",
                redrawNs / 1000.0 / static_cast<double>(areas), changeNs / 1e6 / 100);
    std::printf("panel widgets made: %d, of them made anew for a panel already made: %d (budget 100, none anew)\n", made, madeAnew);
    std::printf("item and tabs views made over the run: %d (kept by area id across rebuilds)\n", container.viewsMade());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const quint32 seed = argc > 1 ? static_cast<quint32>(std::atoi(argv[1])) : 46;
    Host host;
    DockingController controller;
    controller.buildFromRoot(capTree());
    const size_t areas = controller.layoutAreas().size();
    const QString text = controller.stringify(host);

    constexpr int runs = 20;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) controller.buildFromLayout(host, text, host);
    const qint64 readNs = timer.nsecsElapsed();
    timer.restart();
    qsizetype written = 0;
    for (int i = 0; i < runs; ++i) written += controller.stringify(host).size();
    const qint64 writeNs = timer.nsecsElapsed();

    QRandomGenerator random(seed);
    std::vector<double> changeMs;
    int refused = 0;
    for (int change = 0; change < 1000; ++change) {
        const auto all = controller.layoutAreas();
        std::vector<DockingItemPtr> items;
        std::vector<std::shared_ptr<DropArea>> targets;
        for (const auto& area : all) {
            if (area->kind() == DockingAreaKind::item) items.push_back(std::static_pointer_cast<DockingItem>(area));
            if (auto target = dropAreaOf(area)) targets.push_back(target);
        }
        auto item = items[random.bounded(static_cast<quint32>(items.size()))];
        auto target = targets[random.bounded(static_cast<quint32>(targets.size()))];
        const quint32 kind = random.bounded(3u);
        timer.restart();
        try {
            if (kind == 0) controller.removeItem(item);
            else if (kind == 1) controller.moveItem(item, target, std::nullopt, static_cast<DropPosition>(random.bounded(4u)));
            else controller.moveItem(item, target, static_cast<int>(random.bounded(2u)), std::nullopt);
        } catch (const DockingError&) {
            ++refused;  // an item on itself or inside tabs as target: refused, timed all the same
        }
        changeMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(changeMs.begin(), changeMs.end());
    double total = 0;
    for (double ms : changeMs) total += ms;

    std::printf("docking_bench: %zu areas, text of %lld characters, seed %u\n", areas, static_cast<long long>(text.size()), seed);
    std::printf("read   %.3f us per area (budget 2)\n", perArea(readNs, areas, runs));
    std::printf("write  %.3f us per area (budget 2)\n", perArea(writeNs, areas, runs));
    std::printf("change mean %.3f ms, median %.3f ms, p99 %.3f ms, max %.3f ms over 1000 (%d refused; budget 5 ms)\n",
                total / changeMs.size(), changeMs[changeMs.size() / 2], changeMs[changeMs.size() * 99 / 100], changeMs.back(), refused);
    std::printf("after the changes: %zu areas\n", controller.layoutAreas().size());
    viewPass(seed);
    return written > 0 ? 0 : 1;
}
