// The editable grid with 2,000 items against the same grid with 20: adding the items one by one
// (the time of one addItem as the grid fills), then a scroll sweep of the shown grid, offscreen,
// in normal and in edit mode. Prints the times and the ratios (2,000 over 20). Budgets: one
// addItem at most 1 ms at 2,000 items; a scroll frame at 2,000 items at most 1.5 times its time
// at 20 (only the window around the view is laid out). Each side's least time over five turns
// counts.
//   grid_bench [seed]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

#include "presentation/widgets/editable_layout/EditableLayout.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"

using namespace zt;

namespace {

struct AddTimes {
    double meanUs;     // over the last tenth of the items
    double maxUs;      // over the last tenth of the items
    double lastUs;     // the last addItem
};

EditableLayoutItemPtr benchItem(QRandomGenerator& random) {
    static const int sizes[][2] = {{4, 3}, {2, 2}, {6, 4}, {5, 2}, {10, 6}, {3, 1}};
    const auto& size = sizes[random.bounded(6u)];
    auto item = std::make_shared<EditableLayoutItem>();
    item->type = QStringLiteral("bench");
    item->width = size[0];
    item->height = size[1];
    return item;
}

AddTimes fill(std::vector<EditableLayoutItemPtr>& list, int count, quint32 seed) {
    QRandomGenerator random(seed);
    EditableLayoutController controller(list);
    std::vector<double> us;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        auto item = benchItem(random);
        timer.start();
        controller.addItem(item);
        us.push_back(timer.nsecsElapsed() / 1000.0);
    }
    const size_t from = us.size() - std::max<size_t>(1, us.size() / 10);
    double total = 0, worst = 0;
    for (size_t i = from; i < us.size(); ++i) {
        total += us[i];
        worst = std::max(worst, us[i]);
    }
    return {total / static_cast<double>(us.size() - from), worst, us.back()};
}

// Mean time of one scroll step with its repaint, over the given number of frames; the sweep goes
// down and right by 3 cells a frame and starts again at the top when it reaches the end.
double sweepMs(std::vector<EditableLayoutItemPtr>& list, bool editing, int frames, bool views = true) {
    EditableLayoutController controller(list);
    EditableLayout layout(
        controller,
        [views](QWidget*, const EditableLayoutItemPtr& item) -> QWidget* {
            if (!views) return nullptr;
            return new QLabel(QStringLiteral("%1 × %2").arg(item->width).arg(item->height));
        },
        [](QWidget*, const EditableLayoutItemPtr&) {
            return EditableItemDecoration([](QPainter& painter, const QRectF& rect) {
                painter.fillRect(rect, QColor(0x30, 0x30, 0x38));
            });
        });
    layout.resize(1200, 800);
    layout.show();
    controller.setEditing(editing);
    QApplication::processEvents();
    QScrollBar* v = layout.verticalScrollBar();
    QScrollBar* h = layout.horizontalScrollBar();
    QElapsedTimer timer;
    timer.start();
    for (int frame = 0; frame < frames; ++frame) {
        const int step = 132 * (frame + 1);
        v->setValue(v->maximum() > 0 ? step % (v->maximum() + 1) : 0);
        h->setValue(h->maximum() > 0 ? (step / 2) % (h->maximum() + 1) : 0);
        layout.viewport()->repaint();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return timer.nsecsElapsed() / 1e6 / frames;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const quint32 seed = argc > 1 ? static_cast<quint32>(std::atoi(argv[1])) : 50;

    std::vector<EditableLayoutItemPtr> small;
    std::vector<EditableLayoutItemPtr> large;
    const AddTimes few = fill(small, 20, seed);
    const AddTimes many = fill(large, 2000, seed);
    int maxX = 0, maxY = 0;
    for (const auto& item : large) {
        maxX = std::max(maxX, item->right());
        maxY = std::max(maxY, item->bottom());
    }
    std::printf("grid_bench: seed %u; 2,000 items span %d x %d cells\n", seed, maxX, maxY);
    std::printf("addItem at    20 items: mean %.1f us, max %.1f us (last tenth)\n", few.meanUs, few.maxUs);
    std::printf("addItem at 2,000 items: mean %.1f us, max %.1f us, last %.1f us (budget 1000 us); ratio %.1f\n",
                many.meanUs, many.maxUs, many.lastUs, many.meanUs / few.meanUs);

    // The two sides run in turns, five times; the least time of each side counts, which keeps
    // out the pauses of a loaded machine.
    constexpr int frames = 150;
    constexpr int rounds = 5;
    const auto report = [&](const char* what, bool editing, bool views) {
        double fewMs = 1e9, manyMs = 1e9;
        sweepMs(small, editing, 20, views);  // warm-up
        for (int round = 0; round < rounds; ++round) {
            fewMs = std::min(fewMs, sweepMs(small, editing, frames, views));
            manyMs = std::min(manyMs, sweepMs(large, editing, frames, views));
        }
        std::printf("scroll frame, %s: %.3f ms at 20 items, %.3f ms at 2,000 items; ratio %.2f (budget 1.5)\n", what,
                    fewMs, manyMs, manyMs / fewMs);
    };
    report("normal mode", false, true);
    report("edit mode", true, true);
    report("boxes without views", false, false);
    return 0;
}
