// The docking layout text as documents and the backend hand it over. An input is a layout
// text (UTF-8). Reading it into a controller that holds a tree either succeeds or raises a
// docking error that leaves the tree as it was; what reads is written back and reads again to
// the very same text. A few moves and removals chosen by the input then run on the tree read,
// each either applied whole or refused with the tree untouched.
#include "FuzzSupport.h"

#include <functional>

#include "presentation/widgets/docking/layout/DockingController.h"
#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace {

using namespace zt;

class Host : public LayoutParserMixin, public AreaBuilderMixin {};

DockingIdSource counting() {
    auto next = std::make_shared<quint64>(0);
    return [next] { return ++*next; };
}

// Runs the change; a refusal must leave the text as it was.
void checkAtomic(DockingController& controller, const Host& host, const std::function<void()>& change) {
    const QString before = controller.stringify(host);
    try {
        change();
    } catch (const DockingError&) {
        ZT_FUZZ_CHECK(controller.stringify(host) == before, "a refused change altered the tree");
        return;
    }
    const QString after = controller.stringify(host);
    Host again;
    DockingController reread(counting());
    reread.buildFromLayout(again, after, again);
    ZT_FUZZ_CHECK(reread.stringify(again) == after, "a changed tree does not read back");
}

void changeAround(DockingController& controller, Host& host, quint64 seed) {
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>(seed >> 33);
    };
    for (int round = 0; round < 4; ++round) {
        const auto areas = controller.layoutAreas();
        if (areas.empty()) return;
        std::vector<DockingItemPtr> items;
        for (const auto& area : areas)
            if (area->kind() == DockingAreaKind::item) items.push_back(std::static_pointer_cast<DockingItem>(area));
        auto item = items[next() % items.size()];
        auto target = dropAreaOf(areas[next() % areas.size()]);
        const int choice = static_cast<int>(next() % 4);
        checkAtomic(controller, host, [&] {
            if (choice == 0) controller.removeItem(item);
            else if (choice == 1 && target) controller.moveItem(item, target, static_cast<int>(next() % 4) - 1, std::nullopt);
            else if (choice == 2 && target) controller.moveItem(item, target, std::nullopt, static_cast<DropPosition>(next() % 4));
            else controller.removeItemByIds({item->id(), DockingId(QStringLiteral("x"))});
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Host host;
    DockingController controller(counting());
    controller.buildFromRoot(DockingRow::create({DockingItem::create(nullptr, {.id = QStringLiteral("a")}),
                                                 DockingItem::create(nullptr, {.id = QStringLiteral("b")})}));
    const QString before = controller.stringify(host);
    try {
        controller.buildFromLayout(host, text, host);
    } catch (const DockingError&) {
        ZT_FUZZ_CHECK(controller.stringify(host) == before, "a refused text altered the tree");
        return 0;
    }
    const QString written = controller.stringify(host);
    DockingController reread(counting());
    reread.buildFromLayout(host, written, host);
    ZT_FUZZ_CHECK(reread.stringify(host) == written, "a written text does not read back the same");
    changeAround(controller, host, qHash(text));
    return 0;
}
